#include "orvane-dsp/saturator.h"

namespace orvane_dsp::fx::adaa {

namespace {

// log1p(exp(-2|u|)); |u| + this is log(2 cosh u).
float log_term(float u) { return std::log1p(std::exp(-2.0f * std::fabs(u))); }

}  // namespace

float AdaaTanh::process(float x) {
  constexpr float kEmpty = std::numeric_limits<float>::quiet_NaN();
  const float prev = x1;
  x1 = x;
  if (std::fabs(x) < 0.5f && std::fabs(prev) < 0.5f) {
    // Divided difference of the series of log cosh (1/2, -1/12, 1/45,
    // -17/2520, 31/14175), with h_n the complete homogeneous sums of (x, prev).
    f1 = kEmpty;
    const float s = x + prev;
    const float p = x * prev;
    const float h1 = s;
    const float h2 = s * s - p;
    const float h3 = s * h2 - p * h1;
    const float h4 = s * h3 - p * h2;
    const float h5 = s * h4 - p * h3;
    const float h6 = s * h5 - p * h4;
    const float h7 = s * h6 - p * h5;
    const float h8 = s * h7 - p * h6;
    const float h9 = s * h8 - p * h7;
    return 0.5f * h1 - 0.0833333358f * h3 + 0.0222222228f * h5 - 0.00674603181f * h7 + 0.0021869489f * h9;
  }
  if (std::fabs(x - prev) < 0.001f) {
    f1 = kEmpty;
    return std::tanh((x + prev) * 0.5f);
  }
  const float lx = log_term(x);
  const float lprev = std::isnan(f1) ? log_term(prev) : f1;
  f1 = lx;
  return ((std::fabs(x) - std::fabs(prev)) + (lx - lprev)) / (x - prev);
}

}  // namespace orvane_dsp::fx::adaa
