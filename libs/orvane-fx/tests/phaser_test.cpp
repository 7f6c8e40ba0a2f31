/*
 * Tests the stereo phaser, covering first how the LFO phase maps to a centre frequency and then to
 * all-pass coefficients. Further tests cover clamped settings, bit-exact pass-through at mix 0,
 * preserved power at full mix without feedback, the 16-sample coefficient ramp and the stereo
 * spread offset. The rest cover flushing of tiny or non-finite feedback state, skip matching
 * processing of silence, quiescence, follow and reset. Many checks read internal fields (phase,
 * update_counter, stage coefficients, ramp state), so the per-sample order of LFO advance,
 * coefficient update and ramp is pinned by these tests.
 */
#include "orvane-fx/phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <random>

#include "orvane-fx/chain.h"

using orvane_fx::chain::TailParams;
using orvane_fx::phaser::PhaserChannel;
using orvane_fx::phaser::StereoPhaser;

namespace {

// Builds parameters with the phaser on at a 2 Hz rate; only mix, depth, feedback and spread vary
// between tests.
TailParams phaser(float mix, float depth = 0.7f, float feedback = 0.5f, float spread = 1.0f) {
  TailParams p;
  p.phaser_on = true;
  p.phaser_mix = mix;
  p.phaser_depth = depth;
  p.phaser_feedback = feedback;
  p.phaser_spread = spread;
  p.phaser_rate = 2.0f;
  return p;
}

}  // namespace

TEST(Phaser, SweepSpansTwoOctavesAroundSixHundredHertz) {
  StereoPhaser ph(48000.0f);
  ph.set_params(phaser(1.0f, 1.0f));
  // At depth 1 the centre swings two octaves each way from 600 Hz: 150 Hz at phase 0, 600 Hz at
  // 0.25, 2400 Hz at 0.5 and back to 150 Hz at 1.
  EXPECT_FLOAT_EQ(ph.centre_for(0.0f), 150.0f);
  EXPECT_FLOAT_EQ(ph.centre_for(0.5f), 2400.0f);
  EXPECT_FLOAT_EQ(ph.centre_for(0.25f), 600.0f);
  EXPECT_FLOAT_EQ(ph.centre_for(1.0f), 150.0f);
  ph.set_params(phaser(1.0f, 0.0f));
  // Depth 0 holds the centre at 600 Hz whatever the phase.
  for (float p : {0.0f, 0.3f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(ph.centre_for(p), 600.0f);

  const StereoPhaser at44(44100.0f);
  // The centre limit is 0.45 × rate: 0.45 × 44100 = 19845 Hz.
  EXPECT_FLOAT_EQ(at44.centre_limit, 19845.0f);
  // Above 0.49 x SR the stage uses the tangent at 0.49.
  const float t = std::tan(1.5393804f);
  // 1.5393804 is π × 0.49, so a 30 kHz request at 44.1 kHz uses that clamped tangent t and the
  // coefficient (t - 1) / (t + 1).
  EXPECT_FLOAT_EQ(PhaserChannel::coefficient(30000.0f, 44100.0f), (t - 1.0f) / (t + 1.0f));
  EXPECT_FLOAT_EQ(PhaserChannel::coefficient(12000.0f, 48000.0f), 0.0f);  // tan(pi/4) = 1
}

TEST(Phaser, SettingsAreClamped) {
  StereoPhaser ph(48000.0f);
  TailParams p = phaser(2.0f, 3.0f, -1.0f, -1.0f);
  p.phaser_rate = 20.0f;
  ph.set_params(p);
  // Rate 20 clamps to 10 Hz, depth 3 to 1, feedback -1 to -0.9, spread -1 to 0 and mix 2 to 1.
  EXPECT_EQ(ph.lfo_rate, 10.0f);
  EXPECT_EQ(ph.depth, 1.0f);
  EXPECT_FLOAT_EQ(ph.feedback, -0.9f);
  EXPECT_EQ(ph.spread, 0.0f);
  EXPECT_EQ(ph.mix.current, 1.0f);  // first application snaps
  // The increment is the clamped rate divided by the sample rate, in cycles per sample.
  EXPECT_FLOAT_EQ(ph.phase_increment, 10.0f / 48000.0f);
  p.phaser_on = false;
  ph.set_params(p);
  EXPECT_EQ(ph.mix.target, 0.0f);
  EXPECT_EQ(ph.mix.current, 1.0f);  // glides afterwards
}

TEST(Phaser, MixZeroPassesInputBitForBitWhileFiltersRun) {
  StereoPhaser ph(48000.0f);
  ph.set_params(phaser(0.0f));
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n = 0; n < 2000; ++n) {
    // Sample 7 is -0.0, so the sign of zero must survive too; raw bit comparison catches what
    // float equality would miss.
    const float l = n == 7 ? -0.0f : u(rng), r = u(rng);
    const auto y = ph.process(l, r);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(y.left), std::bit_cast<std::uint32_t>(l)) << n;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(y.right), std::bit_cast<std::uint32_t>(r)) << n;
  }
  // At mix 0 the filters and LFO still run, so state and phase move.
  EXPECT_GT(ph.state_abs_max(), 0.0f);
  EXPECT_GT(ph.phase, 0.0f);

  // Off with the mix at 0: passed through and nothing advances.
  StereoPhaser off(48000.0f);
  TailParams p = phaser(1.0f);
  p.phaser_on = false;
  off.set_params(p);
  // Off with the mix at 0, input passes through while the phase and filter states stay at 0.
  EXPECT_EQ(off.process(0.25f, -0.5f), (orvane_fx::fx::Stereo{0.25f, -0.5f}));
  EXPECT_EQ(off.phase, 0.0f);
  EXPECT_EQ(off.state_abs_max(), 0.0f);
}

// Without feedback at Mix 1 the output is the all-pass chain alone: white
// noise keeps its power.
TEST(Phaser, FullMixIsAnAllPass) {
  StereoPhaser ph(48000.0f);
  ph.set_params(phaser(1.0f, 0.8f, 0.0f));
  std::mt19937 rng(9);
  std::normal_distribution<float> g(0.0f, 0.3f);
  double in_power = 0.0, out_power = 0.0;
  for (int n = 0; n < 96000; ++n) {
    const float x = g(rng);
    const auto y = ph.process(x, x);
    // The first 1000 samples are left out so filter start-up does not count; both output channels
    // are compared with twice the input power.
    if (n >= 1000) {
      in_power += double(x) * x;
      out_power += double(y.left) * y.left + double(y.right) * y.right;
    }
  }
  EXPECT_NEAR(out_power / (2.0 * in_power), 1.0, 0.02);
}

TEST(Phaser, CoefficientsRampOverSixteenSamples) {
  StereoPhaser ph(48000.0f);
  TailParams p = phaser(1.0f, 1.0f);
  ph.set_params(p);
  // First sample: recomputes for a phase just past 0 (about 150 Hz) and takes
  // the first of 16 steps from the 600 Hz start.
  const float start = ph.left.stages[0].a;
  ph.process(0.0f, 0.0f);
  // After one sample 15 ramp steps remain and the update counter reads 1; after 16 samples both
  // are back at 0.
  EXPECT_EQ(ph.left.ramp_left, 15u);
  EXPECT_EQ(ph.update_counter, 1u);
  const float target = PhaserChannel::coefficient(ph.centre_for(ph.phase) * StereoPhaser::kLeftFactors[0], 48000.0f);
  // Each ramp step adds one sixteenth of the distance from start to target.
  EXPECT_NEAR(ph.left.stages[0].a - start, (target - start) / 16.0f, 1e-6f);
  for (int n = 1; n < 16; ++n) ph.process(0.0f, 0.0f);
  EXPECT_NEAR(ph.left.stages[0].a, target, 1e-5f);
  EXPECT_EQ(ph.update_counter, 0u);
  EXPECT_EQ(ph.left.ramp_left, 0u);
}

TEST(Phaser, SpreadOffsetsTheRightLfo) {
  for (float spread : {0.0f, 0.5f, 1.0f}) {
    StereoPhaser source(48000.0f);
    source.set_params(phaser(1.0f, 1.0f, 0.0f, spread));
    source.phase = 0.1f;
    StereoPhaser ph(48000.0f);
    ph.follow(source);  // coefficients straight for the LFO position
    // The right LFO runs 0.5 × spread cycles ahead, wrapped into [0, 1): at spread 1, a left phase
    // of 0.1 gives 0.6.
    float q = 0.1f + 0.5f * spread;
    q -= std::floor(q);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(ph.left.stages[i].a,
                      PhaserChannel::coefficient(ph.centre_for(0.1f) * StereoPhaser::kLeftFactors[i], 48000.0f));
      EXPECT_FLOAT_EQ(ph.right.stages[i].a,
                      PhaserChannel::coefficient(ph.centre_for(q) * StereoPhaser::kRightFactors[i], 48000.0f));
    }
  }
}

TEST(Phaser, FeedbackStateNeverHoldsDenormalsOrNaN) {
  StereoPhaser ph(48000.0f);
  ph.set_params(phaser(1.0f, 0.5f, 0.9f));
  // 1e-39 is below the smallest normal float, so one process call must flush it to 0.
  ph.left.feedback_state = 1e-39f;
  ph.right.feedback_state = 1e-39f;
  ph.process(0.0f, 0.0f);
  EXPECT_EQ(ph.left.feedback_state, 0.0f);
  EXPECT_EQ(ph.right.feedback_state, 0.0f);
  // A denormal input on the left and infinity on the right still leave both feedback states at 0.
  ph.process(1e-41f, INFINITY);
  EXPECT_EQ(ph.left.feedback_state, 0.0f);
  EXPECT_EQ(ph.right.feedback_state, 0.0f);
  // A decaying tail under strong feedback: every state it leaves is 0 or normal.
  StereoPhaser tail(48000.0f);
  tail.set_params(phaser(1.0f, 0.5f, -0.9f));
  tail.process(1.0f, 1.0f);
  // 200000 silent samples after one impulse under -0.9 feedback.
  for (int n = 0; n < 200000; ++n) {
    tail.process(0.0f, 0.0f);
    ASSERT_TRUE(tail.left.feedback_state == 0.0f || std::isnormal(tail.left.feedback_state)) << n;
  }
}

// A skip over silence is exactly the samples it stands for: the same LFO,
// coefficient updates and ramps, bit for bit, with the states left at 0.
TEST(Phaser, SkipEqualsRunningOnSilence) {
  for (const std::uint32_t n : {1u, 5u, 16u, 37u, 48000u}) {
    StereoPhaser ran(48000.0f);
    ran.set_params(phaser(0.5f));
    // Seven samples in, the 16-sample update and ramp cycle is part-way, so skip must resume
    // mid-cycle.
    for (int i = 0; i < 7; ++i) ran.process(0.0f, 0.0f);  // mid-ramp, mid-update
    StereoPhaser skipped = ran;
    ASSERT_TRUE(ran.quiescent());
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto y = ran.process(0.0f, 0.0f);
      ASSERT_EQ(y.left, 0.0f);
      ASSERT_EQ(y.right, 0.0f);
    }
    skipped.skip(n);
    // Phase is compared bit for bit, so any different rounding in skip would fail.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(skipped.phase), std::bit_cast<std::uint32_t>(ran.phase)) << n;
    EXPECT_EQ(skipped.update_counter, ran.update_counter) << n;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(skipped.left.stages[i].a, ran.left.stages[i].a) << n;
      EXPECT_EQ(skipped.right.stages[i].a, ran.right.stages[i].a) << n;
      EXPECT_EQ(skipped.left.ramp_coefficients[i], ran.left.ramp_coefficients[i]) << n;
    }
    EXPECT_EQ(skipped.left.ramp_left, ran.left.ramp_left) << n;
    EXPECT_EQ(skipped.state_abs_max(), 0.0f);
  }
  // Switched off with its mix at 0 nothing advances, running or skipping.
  StereoPhaser off(48000.0f);
  // A phaser never given parameters keeps its phase at 0 when skipping.
  off.skip(1000);
  EXPECT_EQ(off.phase, 0.0f);
}

TEST(Phaser, QuiescentOnlyWithEveryStateAtZero) {
  StereoPhaser ph(48000.0f);
  ph.set_params(phaser(0.5f));
  for (int n = 0; n < 100; ++n) ph.process(0.1f, 0.1f);
  EXPECT_FALSE(ph.quiescent());  // states ring
  ph.left.clear_states();
  ph.right.clear_states();
  EXPECT_TRUE(ph.quiescent());
  ph.right.stages[3].y1 = 1e-30f;  // too small to hear, but silence would not stay silent
  EXPECT_FALSE(ph.quiescent());

  StereoPhaser twice(96000.0f);
  // follow at 96 kHz copies phase and mix but takes the increment from its own rate: 2 Hz / 96000.
  twice.follow(ph);
  EXPECT_EQ(twice.phase, ph.phase);
  EXPECT_FLOAT_EQ(twice.phase_increment, 2.0f / 96000.0f);
  EXPECT_EQ(twice.mix.current, ph.mix.current);
  EXPECT_TRUE(twice.on);
  EXPECT_EQ(twice.state_abs_max(), 0.0f);
  EXPECT_TRUE(twice.quiescent());

  ph.reset();
  // reset switches the phaser off and marks the mix as never set.
  EXPECT_FALSE(ph.on);
  EXPECT_FALSE(ph.mix_set);
  EXPECT_EQ(ph.phase, 0.0f);
  EXPECT_EQ(ph.state_abs_max(), 0.0f);
  EXPECT_TRUE(ph.quiescent());  // off with its mix at 0
}

TEST(PhaserDeathTest, RateTooLowForTheSweepStops) {
  StereoPhaser ph(80.0f);  // centre limit 36 Hz, below the 40 Hz floor
  ph.set_params(phaser(1.0f));
  EXPECT_DEATH(ph.process(0.1f, 0.1f), "sample rate too low for the sweep");
}
