/*
 * Checks the render-comparison helpers. The tests cover the peak difference of two renders in
 * dBFS, the assertion that aborts and names the worst sample when a limit is exceeded, and refusal
 * of unequal or empty renders. They also cover the fourth-difference click detector worst_d4 and
 * its single-position form join_d4.
 */
#include "orvane-fx/null_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvane_fx::test_util {
namespace {

TEST(NullTest, PeakDifferenceInDbfs) {
  const std::vector<float> a{0.0f, 0.5f, -0.25f, 1.0f};
  // Identical renders have no difference, which gives minus infinity dBFS.
  EXPECT_EQ(null_test_peak_dbfs(a, a), -std::numeric_limits<double>::infinity());

  std::vector<float> b = a;
  b[2] += 0.1f;
  // A peak difference of 0.1 is 20·log10(0.1) = -20 dBFS.
  EXPECT_NEAR(null_test_peak_dbfs(a, b), -20.0, 1e-5);

  b[1] = std::numeric_limits<float>::quiet_NaN();
  // A NaN anywhere counts as infinitely loud, so it can never pass a limit.
  EXPECT_EQ(null_test_peak_dbfs(a, b), std::numeric_limits<double>::infinity());
}

TEST(NullTest, AssertPassesWithinLimitAndNamesTheWorstSample) {
  const std::vector<float> a{0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<float> b{0.0f, 1e-7f, 0.0f, 1e-3f};
  assert_null_test(a, a, -120.0);
  // The worst difference, 1e-3, is -60 dBFS: it passes a -59 limit and fails -120, and the message
  // names sample 3 of 4.
  assert_null_test(a, b, -59.0);
  EXPECT_DEATH(assert_null_test(a, b, -120.0),
               "null test failed: peak difference -60.00 dBFS exceeds the -120.00 dBFS limit .* "
               "1.000e-03 linear at sample 3 of 4");
}

TEST(NullTest, RefusesRendersOfDifferentLengthsOrNone) {
  const std::vector<float> a{0.0f, 1.0f, 2.0f};
  const std::vector<float> b{0.0f, 1.0f};
  EXPECT_DEATH(null_test_peak_dbfs(a, b), "null test needs two renders of the same length, got 3 and 2");
  EXPECT_DEATH(assert_null_test({}, {}, 0.0), "null test needs a render, got two empty slices");
}

TEST(ClickDetector, FourthDifferenceFindsAStepAndStaysInsideTheSlice) {
  // A straight line and a parabola have no fourth difference; a step does.
  std::vector<float> x(32);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.01f * static_cast<float>(i);
  EXPECT_NEAR(worst_d4(x, 0, x.size()), 0.0, 1e-6);
  x[20] += 1.0f;
  // A unit step meets the fourth-difference stencil 1, -4, 6, -4, 1; its largest weight gives 6.
  EXPECT_NEAR(worst_d4(x, 0, x.size()), 6.0, 1e-5);
  EXPECT_NEAR(join_d4(x, 20), 6.0, 1e-5);
  // The stencils that see the step lie in [20, 25); outside it nothing shows.
  EXPECT_NEAR(worst_d4(x, 0, 20), 0.0, 1e-6);
  EXPECT_NEAR(worst_d4(x, 25, 1000), 0.0, 1e-6);
  // The stencil at position 20 spans samples 16 to 20, so it sees the step with weight 1.
  EXPECT_NEAR(worst_d4(x, 20, 21), 1.0, 1e-5);
  // Ranges past either end are cut to the slice.
  EXPECT_EQ(worst_d4(x, 40, 50), 0.0);
  // Three samples are too few for a five-sample stencil, so the result is 0.
  EXPECT_EQ(worst_d4(std::span<const float>(x).first(3), 0, 3), 0.0);
  // join_d4 gives 0 where no full stencil fits, and also for an index far past the end.
  EXPECT_NEAR(join_d4(x, 1), 0.0, 1e-6);
  EXPECT_EQ(join_d4(x, std::numeric_limits<std::size_t>::max()), 0.0);
}

}  // namespace
}  // namespace orvane_fx::test_util
