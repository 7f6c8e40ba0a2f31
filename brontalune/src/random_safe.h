// Safety limits and the loudness estimate applied to a random sound after its
// recipe. Neither draws from the generator.
#pragma once

#include <span>

#include "brontalune/src/random_curve.h"

namespace brontalune::random {

// Limiter on, dynamics off, harsh or overwhelming settings capped, and curves
// whose used heights span too little stretched to full height. FX sounds keep
// their wider pitch, vibrato and drift ranges.
void safe(std::span<float> values, bool is_fx);

// RMS about its mean of the compiled cycle of curves a and b with n inner
// points at morph position m, from 512 evenly spaced phases.
float curve_rms(const Curve& a, const Curve& b, int n, float m);

// Estimated RMS of the two oscillators from their curves and levels.
float sound_rms(std::span<const float> values);

}  // namespace brontalune::random
