#include "orvane-fx/smoother.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane_fx::smoother::Smoother;

TEST(Smoother, CoefficientFollowsTimeConstant) {
  EXPECT_NEAR(Smoother::coefficient_for(0.01f, 48000.0f), 1.0 - std::exp(-1.0 / 480.0), 1e-9);
  // Time constants below one sample (and NaN) count as one sample.
  const float one = static_cast<float>(1.0 - std::exp(-1.0));
  EXPECT_FLOAT_EQ(Smoother::coefficient_for(0.0f, 48000.0f), one);
  EXPECT_FLOAT_EQ(Smoother::coefficient_for(NAN, 48000.0f), one);
}

// Targets whose last steps round to nothing in single precision must still be
// reached exactly, or a mix of 1 never becomes 1.
TEST(Smoother, ReachesEveryTargetExactly) {
  const float coeffs[] = {Smoother::coefficient_for(0.03f, 96000.0f),
                          Smoother::coefficient_for(0.005f, 44100.0f),
                          Smoother::coefficient_for(1.0f, 192000.0f)};
  const float targets[] = {1.0f, 0.931f, -60.0f, 1000.0f, 1e-7f, 0.0f};
  for (float c : coeffs) {
    for (float t : targets) {
      Smoother s(0.5f, c);
      s.target = t;
      int steps = 0;
      while (!s.settled() && steps < 10'000'000) {
        const float before = s.current;
        s.step();
        // Monotonic toward the target, never past it.
        ASSERT_LE(std::fabs(t - s.current), std::fabs(t - before));
        ++steps;
      }
      EXPECT_EQ(s.current, t) << "coefficient " << c << " target " << t;
    }
  }
}

TEST(Smoother, GlidesThenSnapsWithinTolerance) {
  Smoother s(0.0f, 0.5f);
  s.target = 1.0f;
  EXPECT_EQ(s.step(), 0.5f);
  EXPECT_EQ(s.step(), 0.75f);
  s.current = 1.0f - 1.5e-6f;  // a step lands within 1e-6: snap
  EXPECT_EQ(s.step(), 1.0f);
  EXPECT_TRUE(s.settled());
  float out[3];
  s.target = 0.0f;
  s.run(out);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[2], 0.125f);
}
