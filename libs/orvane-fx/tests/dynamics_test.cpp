#include "orvane-fx/dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "orvane-fx/chain.h"
#include "orvane-fx/local_os.h"

using orvane_fx::chain::TailParams;
using orvane_fx::dynamics::DynamicsBlock;
using orvane_fx::smoother::Smoother;

namespace {

TailParams dyn(float threshold, float ratio, float drive = 0.0f, float mix = 1.0f) {
  TailParams p;
  p.dyn_on = true;
  p.dyn_threshold = threshold;
  p.dyn_ratio = ratio;
  p.dyn_drive = drive;
  p.dyn_mix = mix;
  return p;
}

float sine(int n, float amp = 0.5f, double hz = 220.0, double sr = 48000.0) {
  return amp * static_cast<float>(std::sin(2.0 * M_PI * hz * n / sr));
}

}  // namespace

TEST(Dynamics, StaticCurveHasSixDbSoftKnee) {
  struct Case {
    float over, slope, gr;
  };
  const Case cases[] = {
      {0.0f, 0.75f, -0.5625f},  // at the threshold: 0.75 * 9 / 12
      {2.0f, 0.75f, -1.5625f},  // inside the knee: 0.75 * 25 / 12
      {6.0f, 0.75f, -4.5f},     // above it
      {3.0f, 0.75f, -2.25f},    // the knee meets the slope
      {-3.0f, 0.75f, 0.0f},     // the knee starts
      {-20.0f, 0.95f, 0.0f},
      {10.0f, 0.0f, 0.0f},  // ratio 1
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DynamicsBlock::gain_reduction_db(c.over, c.slope), c.gr) << c.over;
}

TEST(Dynamics, SettingsAreClampedToTheirRanges) {
  struct Case {
    float makeup, drive, attack, release;
    float makeup_gain, drive_d, attack_s, release_s;
  };
  const Case cases[] = {
      {30.0f, 40.0f, 0.05f, 2000.0f, 15.8489332f, std::pow(10.0f, 36.0f / 20.0f) - 1.0f, 0.0001f, 1.0f},
      {-5.0f, -3.0f, 500.0f, 1.0f, 1.0f, 0.0f, 0.2f, 0.005f},
      {6.0f, 12.0f, 10.0f, 100.0f, std::pow(10.0f, 6.0f / 20.0f), std::pow(10.0f, 12.0f / 20.0f) - 1.0f, 0.01f,
       0.1f},
  };
  for (const Case& c : cases) {
    DynamicsBlock d(48000.0f);
    TailParams p = dyn(-12.0f, 4.0f, c.drive);
    p.dyn_makeup = c.makeup;
    p.dyn_attack = c.attack;
    p.dyn_release = c.release;
    d.set_from(p);
    EXPECT_NEAR(d.makeup.target, c.makeup_gain, 1e-4f * c.makeup_gain);
    EXPECT_NEAR(d.drive.target, c.drive_d, 1e-4f * (1.0f + c.drive_d));
    EXPECT_FLOAT_EQ(d.attack_coefficient, Smoother::coefficient_for(c.attack_s, 48000.0f));
    EXPECT_FLOAT_EQ(d.release_coefficient, Smoother::coefficient_for(c.release_s, 48000.0f));
  }
  DynamicsBlock d(48000.0f);
  TailParams p = dyn(-90.0f, 50.0f, 0.0f, 3.0f);
  d.set_from(p);
  EXPECT_EQ(d.threshold.current, -60.0f);  // first application snaps
  EXPECT_FLOAT_EQ(d.slope.current, 0.95f);
  EXPECT_EQ(d.mix.current, 1.0f);
  p.dyn_ratio = 0.5f;
  p.dyn_on = false;
  d.set_from(p);
  EXPECT_EQ(d.slope.target, 0.0f);
  EXPECT_EQ(d.mix.target, 0.0f);  // off: the mix glides out
  EXPECT_EQ(d.mix.current, 1.0f);
}

TEST(Dynamics, OffWithMixAtZeroPassesInputBitForBit) {
  DynamicsBlock d(48000.0f);
  TailParams p = dyn(-40.0f, 20.0f, 24.0f, 0.0f);
  p.dyn_on = false;
  d.set_from(p);
  const float odd[] = {0.3f, -1e-39f, 7.5f, -0.0f, 1e30f};
  for (float x : odd) {
    const auto y = d.process(x, -x);
    EXPECT_EQ(std::signbit(y.left), std::signbit(x));
    EXPECT_EQ(y.left, x);
    EXPECT_EQ(y.right, -x);
  }
  EXPECT_FALSE(d.running);
}

// A steady tone settles to the static curve: -6.02 dBFS peaks with threshold
// -12 and ratio 4 lie 5.98 dB over, above the knee: 4.49 dB of reduction.
// The full mix must carry no trace of the dry signal.
TEST(Dynamics, SteadyLevelSettlesOnTheCurveWithoutDryLeak) {
  DynamicsBlock d(48000.0f);
  TailParams p = dyn(-12.0f, 4.0f);
  p.dyn_attack = 1.0f;
  p.dyn_release = 1000.0f;  // the detector rides the peaks
  p.dyn_mix = 0.2f;
  d.set_from(p);
  p.dyn_mix = 1.0f;
  d.set_from(p);  // glide 0.2 -> 1
  double peak = 0.0;
  for (int n = 0; n < 96000; ++n) {
    const auto y = d.process(0.5f, -0.5f);
    if (n > 90000) peak = std::fmax(peak, std::fabs(y.left));
  }
  EXPECT_EQ(d.mix.current, 1.0f);
  const double over = 20.0 * std::log10(0.5) + 12.0;
  EXPECT_NEAR(20.0 * std::log10(peak), 20.0 * std::log10(0.5) - 0.75 * over, 0.01);
}

// Full-scale stays at full scale through the drive (the saturator is
// normalised), smaller levels are lifted and everything stays bounded.
TEST(Dynamics, DriveIsNormalisedAndBounded) {
  for (float drive_db : {6.0f, 18.0f, 36.0f}) {
    DynamicsBlock d(96000.0f);
    d.set_from(dyn(0.0f, 1.0f, drive_db));
    float y_full = 0.0f;
    for (int n = 0; n < 2000; ++n) y_full = d.process(1.0f, 1.0f).left;
    EXPECT_NEAR(y_full, 1.0f, 1e-3f) << drive_db;
    float worst = 0.0f, y_small = 0.0f;
    for (int n = 0; n < 4000; ++n) {
      const auto y = d.process(sine(n, 1.0f, 1000.0, 96000.0), 0.1f);
      worst = std::fmax(worst, std::fabs(y.left));
      y_small = y.right;
    }
    EXPECT_LE(worst, 1.0f + 1e-5f) << drive_db;
    EXPECT_GT(y_small, 0.1f) << drive_db;
  }
}

TEST(Dynamics, DriveSwitchedOffEndsAtTheCompressedSignal) {
  DynamicsBlock d(48000.0f);
  d.set_from(dyn(0.0f, 1.0f, 12.0f));
  for (int n = 0; n < 100; ++n) d.process(sine(n), 0.0f);
  d.set_from(dyn(0.0f, 1.0f, 0.0f));
  std::vector<float> out;
  for (int n = 100; n < 20000; ++n) out.push_back(d.process(sine(n), 0.0f).left);
  // Once the drive has glided to 0 and its fade is done, input passes unchanged.
  EXPECT_EQ(d.drive_fade, 0.0f);
  EXPECT_EQ(d.drive.current, 0.0f);
  for (int n = 19900; n < 20000; ++n) ASSERT_EQ(out[n - 100], sine(n)) << n;
}

TEST(Dynamics, QuiescentOnceSettledAndSilent) {
  DynamicsBlock d(48000.0f);
  d.set_from(dyn(-12.0f, 4.0f));
  d.process(0.5f, 0.5f);
  EXPECT_FALSE(d.quiescent());  // stash holds the last sample
  d.process(0.0f, 0.0f);
  EXPECT_TRUE(d.quiescent());
  d.set_from(dyn(-20.0f, 4.0f));
  EXPECT_FALSE(d.quiescent());  // threshold gliding
  // The skip steps the level detector exactly as silent samples do.
  DynamicsBlock ran = d;
  for (int n = 0; n < 10; ++n) ran.process(0.0f, 0.0f);
  d.skip(10);
  EXPECT_EQ(d.envelope, ran.envelope);
  EXPECT_GT(d.envelope, 0.0f);
  // A drive fading in or out is not at rest either.
  DynamicsBlock driven(48000.0f);
  driven.set_from(dyn(-12.0f, 4.0f));
  driven.process(0.0f, 0.0f);
  EXPECT_TRUE(driven.quiescent());
  driven.set_from(dyn(-12.0f, 4.0f, 6.0f));
  driven.drive.current = driven.drive.target;
  EXPECT_FALSE(driven.quiescent());
  d.reset();
  EXPECT_FALSE(d.on);
  EXPECT_FALSE(d.params_set);
  EXPECT_EQ(d.mix.current, 0.0f);
}

// Through the oversampling wrapper, a drive request moves the block to the
// doubled rate without a level jump: the 2x kernel takes over the detector,
// smoothers and stash of the base kernel.
TEST(Dynamics, OversampledPathMatchesBaseRateLevel) {
  orvane_fx::local_os::Local2x<DynamicsBlock> os(48000.0f);
  DynamicsBlock reference(48000.0f);
  const TailParams p = dyn(-18.0f, 4.0f, 6.0f);
  os.each([&](DynamicsBlock& k) { k.set_from(p); });
  reference.set_from(p);
  double level_1x = 0.0, level_os = 0.0;
  for (int n = 0; n < 9600; ++n) {
    if (n == 2000) os.want_2x = true;
    const float x = sine(n, 0.8f, 200.0);
    const auto y = os.step(x, x);
    const auto r = reference.process(x, x);
    if (n < 2000) {
      ASSERT_EQ(y, r) << n;
    }
    if (n > 4800) {
      level_os = std::fmax(level_os, std::fabs(y.left));
      level_1x = std::fmax(level_1x, std::fabs(r.left));
    }
  }
  EXPECT_EQ(os.mix, 1.0f);
  EXPECT_NEAR(20.0 * std::log10(level_os / level_1x), 0.0, 0.1);
  EXPECT_GT(os.kernel_2x.envelope, 0.0f);
}
