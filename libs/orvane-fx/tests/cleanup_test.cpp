#include "orvane-fx/cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace orvane_fx::cleanup {
namespace {

float coefficient_for(float f, float sr) {
  const float t = std::tan(std::numbers::pi_v<float> * f / sr);
  return t / (1.0f + t);
}

TEST(CleanupFilter, CutoffIsClampedTo20HzAndToTheNyquistMargin) {
  CleanupFilter hp(48000.0f);
  EXPECT_EQ(hp.g_left, coefficient_for(20.0f, 48000.0f));
  struct Case {
    float cutoff, behaves_as;
  };
  for (const Case c : {Case{5.0f, 20.0f}, Case{1000.0f, 1000.0f}, Case{30000.0f, 21600.0f},
                       Case{NAN, 20.0f}}) {
    hp.set_cutoff(c.cutoff);
    EXPECT_EQ(hp.g_left, coefficient_for(c.behaves_as, 48000.0f)) << c.cutoff;
    EXPECT_EQ(hp.g_right, hp.g_left);
  }
}

TEST(CleanupFilter, StopsWhenTheCutoffRangeWouldBeEmpty) {
  EXPECT_DEATH(CleanupFilter(44.0f), "high-pass needs 0.45 x sample rate of at least 20 Hz");
  CleanupFilter lowest(44.5f);
  EXPECT_LE(lowest.g_left, 0.999f);
}

TEST(CleanupFilter, RemovesDcAndPassesHighs) {
  CleanupFilter hp(48000.0f);
  std::vector<float> dc(48000, 1.0f), tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = std::sin(2.0f * std::numbers::pi_v<float> * 5000.0f * static_cast<float>(i) / 48000.0f);
  hp.process_block(dc, tone);
  EXPECT_LT(std::fabs(dc.back()), 1e-3f);
  float peak = 0.0f;
  for (std::size_t i = 47000; i < tone.size(); ++i) peak = std::fmax(peak, std::fabs(tone[i]));
  EXPECT_NEAR(peak, 1.0f, 1e-3f);
}

TEST(CleanupFilter, SilenceOnSettledStatesZeroesThemAndLeavesTheInput) {
  CleanupFilter hp(48000.0f);
  hp.s_left = 5e-8f;
  hp.s_right = -5e-8f;
  std::vector<float> left(64, 0.0f), right(64, 0.0f);
  hp.process_block(left, right);
  EXPECT_EQ(hp.s_left, 0.0f);
  EXPECT_EQ(hp.s_right, 0.0f);
  for (float v : left) EXPECT_EQ(v, 0.0f);

  // A state above the threshold keeps ringing out through silence.
  hp.s_left = 1e-3f;
  hp.process_block(left, right);
  EXPECT_NE(left[0], 0.0f);
  EXPECT_NE(hp.s_left, 0.0f);
}

}  // namespace
}  // namespace orvane_fx::cleanup
