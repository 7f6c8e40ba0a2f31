// The randomiser's random values, each computed in 32-bit floats exactly as
// written so that a seed always gives the same bits:
//   u            one unit draw in [0, 1)
//   L(lo, hi)    lo + (hi - lo) * u
//   J(p)         p jittered by up to +-0.12, limited to [0, 1]
//   G(p, lo, hi) lo + (hi - lo) * J(p)
//   X(p, lo, hi) lo * (hi / lo)^J(p), an exponential position
// Each call makes exactly one draw.
#pragma once

#include <cmath>

#include "quillframe-base/numeric.h"
#include "quillframe/rng.h"

namespace brontalune::random {

using quillframe::random::Rng;

inline float u(Rng& rng) { return rng.unit(); }

// lo + (hi - lo) * k for an already drawn k.
inline float lerp_of(float k, float lo, float hi) {
  float span = hi - lo;
  return lo + span * k;
}

inline float L(Rng& rng, float lo, float hi) { return lerp_of(rng.unit(), lo, hi); }

inline float J(Rng& rng, float p) {
  namespace num = quillframe_base::num;
  return num::min(num::max(p + L(rng, -0.12f, 0.12f), 0.0f), 1.0f);
}

inline float G(Rng& rng, float p, float lo, float hi) {
  float span = hi - lo;
  return lo + span * J(rng, p);
}

// With J = 1 the result is lo * (hi / lo), which in 32-bit floats is not
// always exactly hi; the literal product is kept.
inline float X(Rng& rng, float p, float lo, float hi) {
  float r = hi / lo;
  float j = J(rng, p);
  float power;
  if (r == 4.0f)
    power = std::exp2(2.0f * j);
  else if (r == 8.0f)
    power = std::exp2(3.0f * j);
  else
    power = std::pow(r, j);
  return lo * power;
}

}  // namespace brontalune::random
