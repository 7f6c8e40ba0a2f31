// Measurements for tests of the effect chain: how far two renders differ
// (a null test), and a click detector on the fourth difference.
#pragma once

#include <cstddef>
#include <span>

namespace orvane_fx::test_util {

// 20 log10 of the largest absolute difference of two renders of the same
// length, in 64-bit float; -inf for equal renders, +inf when a difference is NaN.
double null_test_peak_dbfs(std::span<const float> a, std::span<const float> b);

// Stops with a message naming the peak, the limit and the sample when the
// renders differ by more than limit_dbfs.
void assert_null_test(std::span<const float> a, std::span<const float> b, double limit_dbfs);

// Largest |x[n] - 4x[n-1] + 6x[n-2] - 4x[n-3] + x[n-4]| for n in [from, to).
// Only n whose whole stencil lies inside the signal are measured (n >= 4 and
// n < size); an empty range gives 0 and a NaN difference +inf.
double worst_d4(std::span<const float> x, std::size_t from, std::size_t to);

// worst_d4 over the seven samples around a join: join - 3 to join + 3.
double join_d4(std::span<const float> x, std::size_t join);

}  // namespace orvane_fx::test_util
