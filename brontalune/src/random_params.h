// Parameter addressing for the sound randomiser: flat ids of the global,
// oscillator and curve parameters, and writing a value through its row's
// clamp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "brontalune/engine/params.h"

namespace brontalune::random {

inline constexpr std::size_t kParamCount = brontalune_engine::params::PARAM_COUNT;

using brontalune_engine::params::CurveField;
using brontalune_engine::params::Global;
using brontalune_engine::params::OscField;
using brontalune_engine::walk::Side;

// Flat index of a global parameter.
std::uint32_t global(Global id);
// Flat index of a scalar of oscillator 0 or 1.
std::uint32_t osc(int oscillator, OscField field);
// Flat index of a curve parameter: segment 0..6 for Weight, Shape, SegWalk;
// point 0..7 (0 Start, 7 End) for Y and YWalk.
std::uint32_t curve(int oscillator, Side side, CurveField field, int index);

// v clamped by the row of the parameter table at index i.
float clamp_param(std::uint32_t i, float v);

// Position of a note-division label in the division list, as a float; an
// unknown label gives 6 ("1/4").
float division(std::string_view label);

}  // namespace brontalune::random
