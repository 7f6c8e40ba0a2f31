#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quillframe-core/meter.h"

namespace quillframe_core::telemetry {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Ballistics, FirstUpdateJumpsThenDecaysAndThePeakHoldsThenFalls) {
  MeterStyle style;
  Ballistics b;
  EXPECT_TRUE(b.update(2, {0.5f, 0.5f}, style, 1000.0));
  EXPECT_NEAR(b.shown[0], -6.0206f, 1e-3);
  EXPECT_EQ(b.channels, 2u);

  // Silence 100 ms later: 2.4 dB of decay, the peak held.
  EXPECT_TRUE(b.update(2, {0.0f, 0.0f}, style, 1100.0));
  EXPECT_NEAR(b.shown[0], -8.4206f, 1e-3);
  EXPECT_NEAR(b.peak[0], -6.0206f, 1e-3);

  b.update(2, {0.0f, 0.0f}, style, 2500.0);
  EXPECT_NEAR(b.peak[0], -6.0206f, 1e-3);  // still within the hold
  // 100 ms past the hold: the peak falls 2.4 dB but never below the shown level.
  b.update(2, {0.0f, 0.0f}, style, 2600.0);
  EXPECT_NEAR(b.peak[0], -8.4206f, 1e-3);
  EXPECT_GE(b.peak[0], b.shown[0]);
}

TEST(Ballistics, QuietLevelsShowNothingAndSilenceReportsNoChange) {
  MeterStyle style;
  Ballistics b;
  EXPECT_TRUE(b.update(1, {0.001f, 0.9f}, style, 0.0));  // -60 dB, below -49
  EXPECT_EQ(b.shown[0], -kInf);
  EXPECT_EQ(b.peak[0], -kInf);
  EXPECT_EQ(b.shown[1], -kInf);  // channel 1 is not metered for mono
  EXPECT_FALSE(b.update(1, {0.0f, 0.0f}, style, 16.0));
  EXPECT_FALSE(b.update(1, {NAN, 0.0f}, style, 32.0));
  // Growing to two channels is a change by itself.
  EXPECT_TRUE(b.update(2, {0.0f, 0.0f}, style, 48.0));
  EXPECT_FALSE(b.update(3, {0.0f, 0.0f}, style, 64.0));
  EXPECT_EQ(b.channels, 2u);
}

TEST(Ballistics, ChangesBelowTheVisibleStepAreNotReported) {
  MeterStyle style;
  Ballistics b;
  b.update(1, {0.5f, 0}, style, 0.0);
  EXPECT_FALSE(b.update(1, {0.5f * std::pow(10.0f, 0.04f / 20.0f), 0}, style, 0.0));
  EXPECT_TRUE(b.update(1, {0.5f * std::pow(10.0f, 0.1f / 20.0f), 0}, style, 0.0));
}

TEST(MeterStyle, ColoursBlendBetweenStops) {
  MeterStyle s;
  const auto green = s.stops[0].colour, amber = s.stops[1].colour, red = s.stops[2].colour;
  EXPECT_EQ(s.colour_at(-30), green);
  EXPECT_EQ(s.colour_at(3), red);
  EXPECT_EQ(s.colour_at(NAN), red);
  const Rgba half = s.colour_at(-12);
  EXPECT_FLOAT_EQ(half.r, green.r + 0.5f * (amber.r - green.r));
  EXPECT_FLOAT_EQ(half.g, green.g + 0.5f * (amber.g - green.g));
  const Rgba unlit = s.unlit_at(-30);
  EXPECT_FLOAT_EQ(unlit.g, s.background.g + 0.18f * (green.g - s.background.g));

  // An invalid blend falls back to the first colour of the pair.
  s.stops[1].colour.r = NAN;
  EXPECT_EQ(s.colour_at(-12), green);
}

TEST(ScopeTrigger, StartsAtTheLatestArmedRisingCrossingAndAlwaysLeavesRoom) {
  std::vector<float> ring(4096);
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = std::sin(static_cast<float>(i) * 0.05f);
  const std::size_t t = trigger(ring, 1024, 0.01f);
  EXPECT_LE(t, 3072u);
  EXPECT_LT(ring[t - 1], 0.0f);
  EXPECT_GE(ring[t], 0.0f);
  EXPECT_GT(t, 3072u - 130u);  // the period is about 126 samples

  // A trace that never dips below -level gives the last start.
  for (auto& v : ring) v = 0.5f + 0.4f * v;
  EXPECT_EQ(trigger(ring, 1024, 0.01f), 3072u);
  EXPECT_EQ(trigger(std::vector<float>(1000, -1.0f), 1024, 0.01f), 0u);
  EXPECT_EQ(trigger(std::vector<float>(1024, -1.0f), 1024, 0.01f), 0u);

  // The trace must dip below -level again before the next crossing counts.
  std::vector<float> s = {-0.5f, 0.5f, -0.001f, 0.5f, 0, 0, 0, 0};
  EXPECT_EQ(trigger(s, 4, 0.01f), 1u);
}

}  // namespace
}  // namespace quillframe_core::telemetry
