// tanh saturation: a Pade form for static use and its first-order
// anti-derivative anti-aliased form for driven signals.
#pragma once

#include <cmath>
#include <limits>

namespace orvane_dsp::fx::adaa {

// Beyond this the Pade form is clamped to +-1.
inline constexpr float kPadeLimit = 4.3731f;

// T(x) = x (10395 + 1260x^2 + 21x^4) / (10395 + 4725x^2 + 210x^4 + x^6), +-1 beyond +-4.3731.
inline float pade_tanh(float x) {
  if (x >= kPadeLimit) return 1.0f;
  if (x <= -kPadeLimit) return -1.0f;
  const float x2 = x * x;
  const float x4 = x2 * x2;
  return x * (10395.0f + 1260.0f * x2 + 21.0f * x4) / (10395.0f + 4725.0f * x2 + 210.0f * x4 + x4 * x2);
}

// y[n] = (F(x[n]) - F(x[n-1])) / (x[n] - x[n-1]) with F = log cosh, the
// antiderivative of tanh. Adds half a sample of delay; aliases far less than
// tanh applied per sample.
struct AdaaTanh {
  float x1 = 0.0f;                                       // previous input
  float f1 = std::numeric_limits<float>::quiet_NaN();    // log1p(exp(-2|x1|)) when cached; NaN = empty

  void clear() {
    x1 = 0.0f;
    f1 = std::numeric_limits<float>::quiet_NaN();
  }

  float process(float x);
};

}  // namespace orvane_dsp::fx::adaa
