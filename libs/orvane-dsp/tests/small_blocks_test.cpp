/*
 * Checks tilt gains against their dB targets, the fast sine and cosine at exact points and across
 * a range, the wrap's handling of phases it cannot place, and BlockRamp's default bit pattern.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "orvane-dsp/block_ramp.h"
#include "orvane-dsp/sine_fade.h"
#include "orvane-dsp/tilt_gains.h"

namespace {

using orvane_dsp::fx::delay::tilt_gains;
using orvane_dsp::sine_fade::cos2pi;
using orvane_dsp::sine_fade::sin2pi;

TEST(TiltGains, ColourTurnsOneSideDownBy12Db) {
  const float down12 = std::pow(10.0f, -12.0f / 20.0f);
  struct Case {
    float colour, low, high;
  };
  // The colour is clamped, so −3 acts as −1 and 2 acts as 1; 0.5 turns the lows down by 6 dB.
  for (const Case c : {Case{0.0f, 1.0f, 1.0f}, Case{-1.0f, 1.0f, down12}, Case{1.0f, down12, 1.0f},
                       Case{-3.0f, 1.0f, down12}, Case{2.0f, down12, 1.0f},
                       Case{0.5f, std::pow(10.0f, -6.0f / 20.0f), 1.0f}}) {
    const auto g = tilt_gains(c.colour);
    EXPECT_FLOAT_EQ(g.low, c.low) << c.colour;
    EXPECT_FLOAT_EQ(g.high, c.high) << c.colour;
  }
  // Exactly 1 at colour 0, so the tilt is bypassed.
  EXPECT_EQ(tilt_gains(0.0f).low, 1.0f);
  EXPECT_EQ(tilt_gains(0.0f).high, 1.0f);
}

TEST(SineFade, FastFormIsExactAtQuartersAndCloseElsewhere) {
  struct Case {
    double x, sin;
  };
  // 1.75 wraps by subtracting floor to 0.75; −0.25 takes the +1 branch to 0.75; 5.25 and −3.75
  // both wrap to 0.25.
  for (const Case c : {Case{0.0, 0.0}, Case{0.25, 1.0}, Case{0.5, 0.0}, Case{0.75, -1.0}, Case{1.75, -1.0},
                       Case{-0.25, -1.0}, Case{5.25, 1.0}, Case{-3.75, 1.0}}) {
    EXPECT_EQ(sin2pi(true, c.x), c.sin) << c.x;
  }
  EXPECT_EQ(cos2pi(true, 0.0), 1.0);
  // cos2pi adds a quarter cycle, so phase 0.5 becomes sine at 0.75, which is −1.
  EXPECT_EQ(cos2pi(true, 0.5), -1.0);
  for (double x = -2.0; x < 2.0; x += 0.01) {
    EXPECT_NEAR(sin2pi(true, x), std::sin(2.0 * M_PI * x), 2e-3) << x;
    EXPECT_NEAR(cos2pi(true, x), std::cos(2.0 * M_PI * x), 2e-3) << x;
  }
  EXPECT_EQ(sin2pi(false, 0.125), std::sin(2.0 * M_PI * 0.125));
  // A phase the wrap cannot place counts as 0.
  EXPECT_EQ(sin2pi(true, std::numeric_limits<double>::quiet_NaN()), 0.0);
  // In the [−1, 0) branch, −1e-30 + 1.0 rounds to 1.0, which fails the `< 1` test and is replaced
  // by 0.
  EXPECT_EQ(sin2pi(true, -1e-30), 0.0);
}

TEST(BlockRamp, DefaultHoldsOneThirtySecondInItsFirstWord) {
  const orvane_dsp::block_ramp::BlockRamp ramp;
  // The first word must hold the bit pattern of the double 0.03125, and the other three must all
  // be zero.
  EXPECT_EQ(std::bit_cast<double>(ramp.words[0]), 0.03125);
  EXPECT_EQ(ramp.words[1] | ramp.words[2] | ramp.words[3], 0u);
}

}  // namespace
