// The equal-power dry/wet gains of the delay and the reverb.
#pragma once

#include <cmath>

namespace orvane_fx::mix_gains {

// Dry and wet gains sqrt(1 - m) and sqrt(m) of an equal-power mix,
// recomputed only when the mix moves.
struct MixGains {
  float m = 0.0f;
  float dry = 1.0f;
  float wet = 0.0f;

  void update(float mix) {
    if (mix != m) {
      m = mix;
      dry = std::sqrt(1.0f - mix);
      wet = std::sqrt(mix);
    }
  }
};

}  // namespace orvane_fx::mix_gains
