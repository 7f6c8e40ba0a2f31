// Numeric helpers with the semantics the whole code base assumes:
// min/max that ignore NaN, saturating float-to-integer casts (NaN gives 0),
// and rounding halves away from zero. Use these instead of std::min/std::max
// on floats and instead of static_cast from float to an integer type.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace quillframe_base::num {

// The smaller of a and b; when one is NaN the other is returned.
inline float min(float a, float b) { return std::fmin(a, b); }
inline double min(double a, double b) { return std::fmin(a, b); }
// The larger of a and b; when one is NaN the other is returned.
inline float max(float a, float b) { return std::fmax(a, b); }
inline double max(double a, double b) { return std::fmax(a, b); }

// x limited to [lo, hi]; a NaN x stays NaN. Requires lo <= hi.
template <std::floating_point F>
inline F clamp(F x, F lo, F hi) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

// Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline float round(float x) { return std::round(x); }
inline double round(double x) { return std::round(x); }

// Saturating conversion toward zero: NaN gives 0, values beyond the target's
// range give its minimum or maximum.
template <std::integral I, std::floating_point F>
inline I sat_cast(F x) {
  if (std::isnan(x)) return 0;
  constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
  // The largest integer is usually not representable; compare against the
  // first value past it (a power of two, exact in F).
  constexpr F hi_excl = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * F(2);
  if (x <= lo) return std::numeric_limits<I>::min();
  if (x >= hi_excl) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

// The bits of a float, and back.
inline std::uint32_t bits(float x) {
  std::uint32_t u;
  __builtin_memcpy(&u, &x, sizeof u);
  return u;
}
inline float from_bits(std::uint32_t u) {
  float x;
  __builtin_memcpy(&x, &u, sizeof x);
  return x;
}

}  // namespace quillframe_base::num
