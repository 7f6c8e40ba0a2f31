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

// Global parameter ids used by the randomiser, as plain indices.
enum Id : std::uint32_t {
  AmpAttack = 0, AmpDecay = 1, AmpSustain = 2, AmpRelease = 3, AmpShape = 4, Velocity = 5,
  VelocityCurve = 6, ModEnvAttack = 7, ModEnvDecay = 8, ModEnvSustain = 9, ModEnvRelease = 10,
  ModEnvShape = 11, ModEnvPitch = 12, Lfo1Shape = 13, Lfo1Rate = 14, Lfo1Sync = 15,
  Lfo1Division = 16, Lfo1Delay = 17, Lfo1Fade = 18, Lfo1Free = 19, Lfo1Pitch = 20,
  WheelVibrato = 21, Lfo2Shape = 22, Lfo2Rate = 23, Lfo2Sync = 24, Lfo2Division = 25,
  Width = 26, Mode = 27, Legato = 28, StackDetune = 29, StackPhase = 30, StackPan = 31,
  Drift = 32, HpCutoff = 33, DynOn = 34, PhaserOn = 42, PhaserRate = 43, PhaserDepth = 44,
  PhaserFeedback = 45, PhaserMix = 46, DelayOn = 48, DelayTime = 49, DelaySync = 50,
  DelayDivision = 51, DelayFeedback = 52, DelayMix = 53, DelayPingPong = 54, DelayColour = 55,
  ReverbOn = 56, ReverbSize = 57, ReverbDecay = 58, ReverbDamp = 59, ReverbMix = 60,
  Volume = 61, Limiter = 62, SeedParam = 63,
};

using brontalune_engine::params::CurveField;
using brontalune_engine::params::OscField;
using brontalune_engine::walk::Side;

// Flat index of a global parameter.
std::uint32_t global(std::uint32_t id);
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
