// sin(2 pi x) and cos(2 pi x), exact or by a cheap parabolic form that is
// exact at 0, 1/4, 1/2 and 3/4 of a cycle (error below 0.001 elsewhere).
#pragma once

#include <cmath>

namespace orvane_dsp::sine_fade {

// The parabolic sine of period 1 for a phase p in [0, 1):
// u = p - 1/2, y = 16 u (|u| - 1/2), refined by y + 0.225 y (|y| - 1).
// 0 at p = 0 and 1/2, +1 at 1/4, -1 at 3/4.
template <typename F>
inline F parabolic_sine(F p) {
  const F u = p - F(0.5);
  F y = F(16) * u * (std::fabs(u) - F(0.5));
  y = y + F(0.225) * y * (std::fabs(y) - F(1));
  return y;
}

// x wrapped into [0, 1); anything the wrap cannot bring there (NaN, huge
// values, rounding up to 1) gives 0.
inline double wrap_unit(double x) {
  double w;
  if (x >= 1.0 && x < 2.0) {
    w = x - 1.0;
  } else if (x >= -1.0 && x < 0.0) {
    w = x + 1.0;
  } else {
    w = x - std::floor(x);
  }
  return (w >= 0.0 && w < 1.0) ? w : 0.0;
}

inline double sin2pi(bool fast, double x) {
  if (!fast) return std::sin(2.0 * M_PI * x);
  return parabolic_sine(wrap_unit(x));
}

inline double cos2pi(bool fast, double x) {
  if (!fast) return std::cos(2.0 * M_PI * x);
  return sin2pi(true, x + 0.25);
}

}  // namespace orvane_dsp::sine_fade
