/*
 * Checks CleanupFilter, a high-pass filter on two channels: how the cutoff is clamped, the lowest
 * rate at which it can be built, DC removal with highs passed, states set to exact zeros after
 * silent 256-sample chunks and identical bits for any block split. The helper below recomputes the
 * expected coefficient independently for comparison.
 */
#include "orvane-fx/cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace orvane_fx::cleanup {
namespace {

// Expected coefficient t / (1 + t) with t = tan(pi f / sr); at 20 Hz and 48 kHz, t is about
// 0.00131 and the coefficient about 0.00131.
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
  // 5 Hz and NaN both act as 20 Hz; 30000 Hz acts as 0.45 x 48000 = 21600 Hz.
  for (const Case c : {Case{5.0f, 20.0f}, Case{1000.0f, 1000.0f}, Case{30000.0f, 21600.0f},
                       Case{NAN, 20.0f}}) {
    hp.set_cutoff(c.cutoff);
    EXPECT_EQ(hp.g_left, coefficient_for(c.behaves_as, 48000.0f)) << c.cutoff;
    EXPECT_EQ(hp.g_right, hp.g_left);
  }
}

TEST(CleanupFilter, StopsWhenTheCutoffRangeWouldBeEmpty) {
  // At 44 Hz the top of the range, 0.45 x 44 = 19.8 Hz, is below 20 Hz; at 44.5 Hz it is 20.025
  // Hz, just enough.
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

// At the end of a 256-sample chunk of silent input, settled states become
// exactly 0; the chunk is counted across calls, whatever their lengths.
TEST(CleanupFilter, SilentChunkOnSettledStatesEndsWithZeroStates) {
  CleanupFilter hp(48000.0f);
  hp.s_left = 5e-8f;
  hp.s_right = -5e-8f;
  std::vector<float> left(100, 0.0f), right(100, 0.0f);
  // The first 100 samples of a 256-sample chunk: the states are not yet zeroed.
  hp.process_block(left, right);  // 100 of 256: still ringing out
  EXPECT_NE(hp.s_left, 0.0f);
  EXPECT_NE(left[99], 0.0f);
  left.assign(156, 0.0f);
  right.assign(156, 0.0f);
  // These 156 samples complete the chunk, so the settled states become exactly 0.
  hp.process_block(left, right);
  EXPECT_EQ(hp.s_left, 0.0f);
  EXPECT_EQ(hp.s_right, 0.0f);
  left.assign(300, 0.0f);
  right.assign(300, 0.0f);
  hp.process_block(left, right);
  for (float v : left) ASSERT_EQ(v, 0.0f);

  // A state above the threshold keeps ringing out through silence.
  hp.s_left = 1e-3f;
  hp.process_block(left, right);
  EXPECT_NE(left[0], 0.0f);
  EXPECT_NE(hp.s_left, 0.0f);
  // So does a chunk that was not silent throughout.
  CleanupFilter loud(48000.0f);
  std::vector<float> burst(256, 0.0f), quiet(256, 0.0f);
  // One tiny non-zero sample makes the chunk not silent, so its state is kept.
  burst[0] = 1e-6f;
  loud.process_block(burst, quiet);
  EXPECT_NE(loud.s_left, 0.0f);
}

TEST(CleanupFilter, AnySplitGivesTheSameBits) {
  std::vector<float> in(5000, 0.0f);
  // 600 samples of a sine, then 4400 silent ones in which the tail must settle to zeros.
  for (std::size_t i = 0; i < 600; ++i) in[i] = std::sin(0.05f * static_cast<float>(i));
  const auto run = [&](const std::vector<std::size_t>& splits) {
    CleanupFilter hp(48000.0f);
    std::vector<float> l = in, r = in;
    for (std::size_t pos = 0, k = 0; pos < l.size(); ++k) {
      const std::size_t n = std::min(splits[k % splits.size()], l.size() - pos);
      hp.process_block(std::span(l).subspan(pos, n), std::span(r).subspan(pos, n));
      pos += n;
    }
    return l;
  };
  const std::vector<float> whole = run({5000});
  EXPECT_EQ(whole.back(), 0.0f) << "the tail settled to exact zeros";
  // The splits include lengths that cross the 256-sample chunk boundaries at odd places.
  for (const std::vector<std::size_t>& splits : {std::vector<std::size_t>{1}, {64}, {1000}, {255, 3, 77}})
    EXPECT_EQ(run(splits), whole);
}

}  // namespace
}  // namespace orvane_fx::cleanup
