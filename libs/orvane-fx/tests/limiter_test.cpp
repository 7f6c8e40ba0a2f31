/*
 * Checks a stereo look-ahead limiter and its sliding peak window against worked expectations. The
 * tests cover buffer sizes per sample rate, the window as an exact running maximum, and delayed
 * pass-through of quiet input. They also cover a hard full-scale ceiling, attack and release of
 * the gain, reset, and a fatal check on a too-short delay ring. Several tests read internal fields
 * such as gain, min_gain, lookahead and window counts right after process calls, so they fix
 * per-sample state and not only output.
 */
#include "orvane-fx/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using orvane_fx::util::limiter::PeakWindow;
using orvane_fx::util::limiter::StereoLimiter;

TEST(Limiter, SizesFollowTheSampleRate) {
  struct Case {
    float rate;
    std::uint64_t lookahead, window, capacity, ring;
  };
  // At 48 kHz the look-ahead is 96 samples (96 / 48000 = 2 ms), and in every case shown the peak
  // window is one sample longer. Window storage and the delay ring grow in powers of two with the
  // rate and equal each other.
  for (const Case& c : {Case{48000.0f, 96, 97, 4096, 4096}, Case{44100.0f, 88, 89, 4096, 4096},
                        Case{96000.0f, 192, 193, 8192, 8192}, Case{8000.0f, 16, 17, 512, 512}}) {
    const StereoLimiter lim(c.rate);
    EXPECT_EQ(lim.lookahead, c.lookahead) << c.rate;
    EXPECT_EQ(lim.window.length, c.window) << c.rate;
    EXPECT_EQ(lim.window.levels.size(), c.capacity) << c.rate;
    EXPECT_EQ(lim.delay_left.length, c.ring) << c.rate;
  }
}

TEST(Limiter, PeakWindowIsTheSlidingMaximum) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> level(0.0f, 1.0f);
  // Lengths 1 and 128 test the shortest window and one as long as the 128 given to the
  // constructor.
  for (std::uint64_t len : {1u, 2u, 5u, 97u, 128u}) {
    PeakWindow w(128, len);
    std::vector<float> seen;
    for (int n = 0; n < 2000; ++n) {
      // Runs of falling, rising and equal levels stress the queue.
      const float x = n % 300 < 100 ? level(rng) : n % 300 < 200 ? float(n % 300) / 200.0f : 0.5f;
      seen.push_back(x);
      float expected = 0.0f;
      // The reference is a brute-force maximum over the last len samples, starting from 0, so
      // early outputs cover only the samples seen so far.
      for (std::size_t k = seen.size() > len ? seen.size() - len : 0; k < seen.size(); ++k)
        expected = std::fmax(expected, seen[k]);
      ASSERT_EQ(w.push(x), expected) << "length " << len << " at " << n;
      // The count staying within the length shows the queue drops entries once they leave the
      // window, even through long equal or rising runs.
      ASSERT_LE(w.count, len);
    }
  }
}

TEST(Limiter, QuietInputComesOutDelayedByTheLookahead) {
  StereoLimiter lim(48000.0f);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
  std::vector<float> in_l, in_r;
  for (int n = 0; n < 1000; ++n) {
    in_l.push_back(noise(rng));
    in_r.push_back(n < 500 ? 0.5f : noise(rng));
    const auto y = lim.process(in_l.back(), in_r.back());
    // The first 96 outputs come from the zero-filled delay line. After that, each output is the
    // input from 96 calls earlier, unchanged, since peaks of 0.9 never pull the gain down.
    if (n < 96) {
      ASSERT_EQ(y.left, 0.0f);
      ASSERT_EQ(y.right, 0.0f);
    } else {
      ASSERT_EQ(y.left, in_l[n - 96]) << n;
      ASSERT_EQ(y.right, in_r[n - 96]) << n;
    }
  }
  // take_min_gain returning 1 shows the gain never dipped during the whole run.
  EXPECT_EQ(lim.take_min_gain(), 1.0f);
}

// Whatever goes in, nothing above full scale comes out, also once the loud part
// has left the delay line.
TEST(Limiter, NeverExceedsFullScaleForAnyInput) {
  std::mt19937 rng(3);
  std::normal_distribution<float> gauss(0.0f, 10.0f);  // about +20 dB
  const int n = 20000;
  auto click = [](int i) { return i == 5000 ? 4.0f : 0.0f; };
  auto sine = [](int i) { return 8.0f * static_cast<float>(std::sin(2.0 * M_PI * 997.0 * i / 48000.0)); };
  std::vector<std::vector<float>> inputs(4, std::vector<float>(n));
  for (int i = 0; i < n; ++i) {
    inputs[0][i] = click(i);
    inputs[1][i] = sine(i);
    inputs[2][i] = gauss(rng);
    inputs[3][i] = i % 2000 < 10 ? 50.0f : 0.3f;  // bursts over a quiet bed
  }
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    StereoLimiter lim(48000.0f);
    // 200 extra silent samples drain the delay line, so the ceiling is also checked while the loud
    // tail leaves.
    for (int i = 0; i < n + 200; ++i) {
      const float x = i < n ? inputs[c][i] : 0.0f;
      // The right channel gets the negated input so both polarities are checked; the click case
      // keeps the right silent.
      const auto y = lim.process(x, c == 0 ? 0.0f : -x);
      ASSERT_LE(std::fabs(y.left), 1.0f) << "input " << c << " at " << i;
      ASSERT_LE(std::fabs(y.right), 1.0f) << "input " << c << " at " << i;
    }
  }
}

TEST(Limiter, ClickPullsTheGainDownBeforeItComesOut) {
  StereoLimiter lim(48000.0f);
  for (int i = 0; i < 1000; ++i) {
    const auto y = lim.process(i == 500 ? 4.0f : 0.0f, 0.0f);
    if (i < 500) {
      // The gain stays exactly 1 until the click enters, 96 samples before the click comes out.
      ASSERT_EQ(lim.gain, 1.0f);
    }
    if (i == 500) {
      EXPECT_LT(lim.gain, 1.0f);
    }
    if (i == 596) {
      // About one attack time constant toward 0.931 / 4; the clip takes the rest.
      EXPECT_NEAR(lim.gain, 0.2328f + 0.7672f * std::exp(-97.0f / 96.0f), 0.01f);
      EXPECT_EQ(y.left, 1.0f);
    } else if (i > 500) {
      ASSERT_EQ(y.left, 0.0f);
    }
  }
}

TEST(Limiter, ConstantOverThresholdSettlesAtThreshold) {
  StereoLimiter lim(48000.0f);
  float y = 0.0f;
  for (int i = 0; i < 4800; ++i) y = lim.process(1.862f, 1.862f).left;
  // 1.862 × 0.5 = 0.931, so a constant input at twice the threshold settles at half gain.
  EXPECT_NEAR(y, 0.931f, 1e-5f);
  EXPECT_NEAR(lim.gain, 0.5f, 1e-5f);
  EXPECT_NEAR(lim.take_min_gain(), 0.5f, 1e-5f);
  EXPECT_EQ(lim.min_gain, 1.0f);  // taken: starts over
}

// After limiting, the release must come back to exactly unity, or a quiet
// signal stays attenuated and the meter never returns to 0 dB.
TEST(Limiter, ReleaseReturnsToExactlyUnity) {
  StereoLimiter lim(48000.0f);
  for (int i = 0; i < 100; ++i) lim.process(2.0f, 2.0f);
  ASSERT_LT(lim.gain, 1.0f);
  // Three seconds below the threshold must bring the gain back to exactly 1.0f, not merely close
  // to it.
  for (int i = 0; i < 48000 * 3; ++i) lim.process(0.25f, 0.25f);
  EXPECT_EQ(lim.gain, 1.0f);
  // Discard the minimum recorded during the release so the next read covers one sample at unity.
  lim.take_min_gain();
  EXPECT_EQ(lim.process(0.25f, 0.25f).left, 0.25f);
  EXPECT_EQ(lim.take_min_gain(), 1.0f);
}

TEST(Limiter, ResetSilencesTheLookaheadAndRestoresUnity) {
  StereoLimiter lim(48000.0f);
  for (int i = 0; i < 300; ++i) lim.process(3.0f, 3.0f);
  lim.reset();
  EXPECT_EQ(lim.gain, 1.0f);
  EXPECT_EQ(lim.min_gain, 1.0f);
  // reset clears the delay line, so the 96 outputs after it are silent instead of the 3.0 samples
  // fed before.
  for (int i = 0; i < 96; ++i) ASSERT_EQ(lim.process(0.5f, 0.5f).left, 0.0f) << i;
  EXPECT_EQ(lim.process(0.5f, 0.5f).left, 0.5f);
}

TEST(LimiterDeathTest, RateTooLowForTheDelayRingStops) {
  StereoLimiter lim(30.0f);  // a two-sample ring
  // At 30 Hz the ring holds two samples, and process aborts with this message.
  EXPECT_DEATH(lim.process(0.0f, 0.0f), "delay ring shorter than 3 samples");
}
