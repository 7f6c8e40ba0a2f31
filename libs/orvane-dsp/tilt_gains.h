// The colour control of the delay's repeats: a split at 1 kHz whose low or
// high side is turned down by up to 12 dB.
#pragma once

#include <cmath>

#include "quillframe-base/numeric.h"

namespace orvane_dsp::fx::delay {

struct TiltGains {
  float low = 1.0f;
  float high = 1.0f;
};

// colour -1..1: below 0 the highs fall (darker), above 0 the lows fall
// (brighter), by g = 10^(-12 |c| / 20). At 0 both gains are 1 (no tilt).
inline TiltGains tilt_gains(float colour) {
  namespace num = quillframe_base::num;
  const float c = num::min(num::max(colour, -1.0f), 1.0f);
  const float g = std::pow(10.0f, -12.0f * std::fabs(c) / 20.0f);
  if (c < 0.0f) return {1.0f, g};
  return {g, 1.0f};
}

}  // namespace orvane_dsp::fx::delay
