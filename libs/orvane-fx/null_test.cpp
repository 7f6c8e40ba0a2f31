/*
 * Measures how far two float renders differ and how sharp a signal's fourth difference gets, for
 * tests of the effect chain. Both null-test entry points share peak_difference, which rejects
 * renders of unequal length or empty renders before it scans. The difference is taken in double,
 * so float rounding in the subtraction adds no error of its own. worst_d4 and join_d4 are the
 * click detector; join_d4 only narrows the range that worst_d4 scans.
 */
#include "orvane-fx/null_test.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "quillframe-base/check.h"

namespace orvane_fx::test_util {
namespace {

struct Peak {
  double linear = 0.0;
  std::size_t index = 0;
};

// Returns the first index of the largest difference, because only a strictly larger value replaces
// the peak.
Peak peak_difference(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size()) {
    quillframe_base::fail("null test needs two renders of the same length, got " +
                          std::to_string(a.size()) + " and " + std::to_string(b.size()));
  }
  quillframe_base::check(!a.empty(), "null test needs a render, got two empty slices");
  Peak peak;
  for (std::size_t i = 0; i < a.size(); ++i) {
    double d = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
    // A comparison with NaN is always false, so a NaN difference would never become the peak; as
    // infinity it always does.
    if (std::isnan(d)) d = std::numeric_limits<double>::infinity();
    if (d > peak.linear) {
      peak.linear = d;
      peak.index = i;
    }
  }
  return peak;
}

}  // namespace

double null_test_peak_dbfs(std::span<const float> a, std::span<const float> b) {
  // Identical renders give log10(0), which is -inf dBFS.
  return 20.0 * std::log10(peak_difference(a, b).linear);
}

void assert_null_test(std::span<const float> a, std::span<const float> b, double limit_dbfs) {
  const Peak peak = peak_difference(a, b);
  const double dbfs = 20.0 * std::log10(peak.linear);
  // A peak exactly at the limit passes; only a larger one fails.
  if (!(dbfs > limit_dbfs)) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "null test failed: peak difference %.2f dBFS exceeds the %.2f dBFS limit \xe2\x80\x94 "
                "%.3e linear at sample %zu of %zu",
                dbfs, limit_dbfs, peak.linear, peak.index, a.size());
  quillframe_base::fail(text);
}

double worst_d4(std::span<const float> x, std::size_t from, std::size_t to) {
  // begin is lifted to 4 so that x[n - 4] stays inside the span, and end is cut to the size; when
  // begin >= end the loop does not run and the result is 0.
  const std::size_t begin = from < 4 ? 4 : from;
  const std::size_t end = to < x.size() ? to : x.size();
  double worst = 0.0;
  for (std::size_t n = begin; n < end; ++n) {
    const double d = static_cast<double>(x[n]) - 4.0 * x[n - 1] + 6.0 * x[n - 2] - 4.0 * x[n - 3] +
                     static_cast<double>(x[n - 4]);
    const double m = std::isnan(d) ? std::numeric_limits<double>::infinity() : std::fabs(d);
    if (m > worst) worst = m;
  }
  return worst;
}

double join_d4(std::span<const float> x, std::size_t join) {
  // For join = 10: from = 7 and to = 14, so n runs from 7 to 13. Near the start, worst_d4 lifts
  // from up to 4, and past the end it cuts to back to the size.
  const std::size_t from = join < 3 ? 0 : join - 3;
  const std::size_t to = join < x.size() ? join + 4 : x.size();
  return worst_d4(x, from, to);
}

}  // namespace orvane_fx::test_util
