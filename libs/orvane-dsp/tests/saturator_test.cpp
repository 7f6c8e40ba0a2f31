#include "orvane-dsp/saturator.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane_dsp::fx::adaa::AdaaTanh;
using orvane_dsp::fx::adaa::pade_tanh;

TEST(Saturator, PadeFollowsTanhAndClampsBeyondItsLimit) {
  for (float x = -4.3f; x <= 4.3f; x += 0.01f) ASSERT_NEAR(pade_tanh(x), std::tanh(x), 5e-4f) << x;
  EXPECT_EQ(pade_tanh(4.3731f), 1.0f);
  EXPECT_EQ(pade_tanh(-100.0f), -1.0f);
  EXPECT_EQ(pade_tanh(0.0f), 0.0f);
  // Odd and monotonic.
  for (float x = 0.0f; x < 4.4f; x += 0.05f) {
    ASSERT_EQ(pade_tanh(-x), -pade_tanh(x));
    ASSERT_LE(pade_tanh(x), pade_tanh(x + 0.05f));
  }
}

// The divided difference of log cosh between prev and x, computed in double.
double exact(double prev, double x) {
  if (prev == x) return std::tanh(x);
  return (std::log(std::cosh(x)) - std::log(std::cosh(prev))) / (x - prev);
}

// Every branch (series, near-equal, general with and without the cached
// term) gives the same divided difference, within the cancellation error of
// single precision just above the near-equal cut (about 6e-8 / 0.001).
TEST(Saturator, AdaaBranchesAgreeWithTheExactDividedDifference) {
  struct Case {
    float prev, x;
  };
  const Case cases[] = {{0.3f, 0.3f},   {0.0f, 0.49f},   {-0.49f, 0.49f}, {0.45f, -0.2f}, {0.4995f, 0.5005f},
                        {1.0f, 1.0005f}, {-3.0f, -2.9995f}, {0.49f, 0.51f}, {-2.0f, 3.0f},  {8.0f, 20.0f},
                        {-20.0f, -8.0f}, {0.2f, 1.5f}};
  for (const Case& c : cases) {
    AdaaTanh a;
    a.process(c.prev);
    EXPECT_NEAR(a.process(c.x), exact(c.prev, c.x), 1e-4) << c.prev << " -> " << c.x;
  }
  // A run through the general branch reuses the cached term.
  AdaaTanh a;
  const float xs[] = {0.7f, 1.9f, -1.2f, 3.3f, 0.9f};
  float prev = 0.0f;
  for (float x : xs) {
    ASSERT_NEAR(a.process(x), exact(prev, x), 2e-5) << x;
    prev = x;
  }
  AdaaTanh b;
  b.x1 = 0.3f;
  EXPECT_NEAR(b.process(0.3f), std::tanh(0.3f), 1e-6f);
  EXPECT_TRUE(std::isnan(b.f1));
}
