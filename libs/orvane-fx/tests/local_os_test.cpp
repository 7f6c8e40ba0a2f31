/*
 * Tests Local2x, which holds a base-rate kernel (kernel_1x) and an oversampled one (kernel_2x) and
 * cross-fades between them when want_2x changes. A 2 kHz one-pole low-pass serves as the kernel,
 * so the two rates give different outputs and a missing state hand-over shows. The tests trace the
 * switch sequence: a warm-up where the 2x kernel follows the base one while the output stays
 * base-rate, then a linear mix fade, then the reverse fade. They also check when the pair may skip
 * work over silence, what reset keeps, and the fade back when the 2x kernel turns itself off.
 */
#include "orvane-fx/local_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orvane-fx/null_test.h"
#include "orvane-fx/smoother.h"

namespace {

using orvane_fx::fx::Stereo;
using orvane_fx::local_os::Local2x;
using orvane_fx::test_util::worst_d4;

// A rate-dependent kernel: a one-pole low-pass at 2 kHz, so the two rates give
// (slightly) different outputs and a missing hand-over would show.
struct LowpassKernel {
  float rate;
  // g is the one-pole coefficient 1 - exp(-2π·2000 / rate): about 0.23 at 48 kHz.
  float g;
  float sl = 0.0f, sr = 0.0f;
  // on and mix are the fields the stopped-kernel test changes to make Local2x fade back; follow
  // copies them.
  bool on = true;
  orvane_fx::smoother::Smoother mix{1.0f, 1.0f};
  // processed and follows count calls so tests can see when each kernel runs or is synced.
  int processed = 0;
  int follows = 0;

  explicit LowpassKernel(float rate_hz)
      : rate(rate_hz), g(1.0f - std::exp(-2.0f * 3.14159265f * 2000.0f / rate_hz)) {}
  Stereo process(float l, float r) {
    ++processed;
    sl += (l - sl) * g;
    sr += (r - sr) * g;
    return {sl, sr};
  }
  void reset() { sl = sr = 0.0f; }
  void skip(std::uint32_t) {}
  // follow copies filter state plus the on and mix settings, which is how Local2x hands state
  // between the two kernels.
  void follow(const LowpassKernel& o) {
    ++follows;
    sl = o.sl;
    sr = o.sr;
    on = o.on;
    mix = o.mix;
  }
  // Quiescent only when both filter states are exactly zero.
  bool quiescent() const { return sl == 0.0f && sr == 0.0f; }
};
// Compilation fails if this test kernel stops meeting the Kernel concept Local2x requires.
static_assert(orvane_fx::local_os::Kernel<LowpassKernel>);

float tone(int n) { return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * n / 48000.0)); }


}  // namespace

TEST(Local2x, SwitchOnWarmsUpThenFadesOverTenMilliseconds) {
  Local2x<LowpassKernel> os(48000.0f);
  LowpassKernel reference(48000.0f);
  int n = 0;
  // The reference kernel gets the same input, so its output is what the base path alone would
  // give.
  for (; n < 200; ++n) os.step(tone(n), tone(n)), reference.process(tone(n), tone(n));

  os.want_2x = true;
  // The switch-on sample and 42 more: the base-rate output exactly.
  for (int i = 0; i < 43; ++i, ++n) {
    // The right channel is negated to check that both channels carry through unchanged.
    const Stereo y = os.step(tone(n), -tone(n));
    const Stereo r = reference.process(tone(n), -tone(n));
    ASSERT_EQ(y, r) << i;
    ASSERT_EQ(os.mix, 0.0f);
    ASSERT_TRUE(os.active_2x);
  }
  // The 2x kernel is synced from the base one exactly once, at switch-on.
  EXPECT_EQ(os.kernel_2x.follows, 1);
  // Then the mix rises by 1/480 per sample.
  int fade = 0;
  // 480 steps of 1/480 take 10 ms at 48 kHz; the cap of 500 stops the loop if the mix never
  // reaches 1.
  while (os.mix < 1.0f) {
    const float before = os.mix;
    os.step(tone(n), tone(n));
    ++n;
    ++fade;
    ASSERT_NEAR(os.mix - before, 1.0f / 480.0f, 1e-5f);
    ASSERT_LT(fade, 500);
  }
  EXPECT_NEAR(fade, 480, 1);
  // Fully oversampled: the base kernel stands still.
  const int base_runs = os.kernel_1x.processed;
  for (int i = 0; i < 10; ++i, ++n) os.step(tone(n), tone(n));
  EXPECT_EQ(os.kernel_1x.processed, base_runs);

  // Dropping the request: the base kernel follows as the mix leaves 1, and
  // the 2x path stops once the mix is back at 0.
  os.want_2x = false;
  os.step(tone(n), tone(n));
  ++n;
  // The base kernel takes over the 2x state on the first sample of the fade back.
  EXPECT_EQ(os.kernel_1x.follows, 1);
  // 490 samples cover the 480-sample fade plus a margin.
  for (int i = 0; i < 490; ++i, ++n) os.step(tone(n), tone(n));
  EXPECT_EQ(os.mix, 0.0f);
  EXPECT_FALSE(os.active_2x);
}

TEST(Local2x, SwitchOverInBothDirectionsHasNoClick) {
  Local2x<LowpassKernel> os(48000.0f);
  std::vector<float> out;
  const int on_at = 1000, off_at = 3000, total = 5000;
  for (int n = 0; n < total; ++n) {
    if (n == on_at) os.want_2x = true;
    if (n == off_at) os.want_2x = false;
    out.push_back(os.step(tone(n), tone(n)).left);
  }
  // worst_d4 is the largest fourth difference, which stays small on a smooth tone and jumps at a
  // discontinuity. The steady windows start 700 samples after a switch so the fade is left out.
  const double steady = std::fmax(worst_d4(out, 200, on_at), worst_d4(out, off_at + 700, total));
  const double steady_2x = worst_d4(out, on_at + 700, off_at);
  const double across_on = worst_d4(out, on_at - 10, on_at + 600);
  const double across_off = worst_d4(out, off_at - 10, off_at + 600);
  // A crossing may reach at most twice the worst steady value, with a tiny floor for when both are
  // near zero.
  const double limit = 2.0 * std::fmax(steady, steady_2x) + 1e-6;
  EXPECT_LT(across_on, limit);
  EXPECT_LT(across_off, limit);

  // The same hand-over without the fade clicks far above that.
  Local2x<LowpassKernel> hard(48000.0f);
  // A mix step of 1 jumps the mix from 0 to 1 at once, the unfaded hand-over used for contrast.
  hard.mix_step = 1.0f;
  std::vector<float> hard_out;
  for (int n = 0; n < on_at + 600; ++n) {
    if (n == on_at) hard.want_2x = true;
    hard_out.push_back(hard.step(tone(n), tone(n)).left);
  }
  EXPECT_GT(worst_d4(hard_out, on_at - 10, on_at + 600), 10.0 * limit);
}

TEST(Local2x, SkipRulesFollowTheFadeState) {
  Local2x<LowpassKernel> os(48000.0f);
  for (int i = 0; i < 200; ++i) os.step(0.0f, 0.0f);
  EXPECT_TRUE(os.can_skip());  // base rate, silent, quiescent

  os.want_2x = true;
  os.step(0.0f, 0.0f);
  EXPECT_FALSE(os.can_skip()) << "warm-up pending";
  // 42 warm-up samples plus 100 into the fade leave the mix strictly between 0 and 1.
  for (int i = 0; i < 42 + 100; ++i) os.step(0.0f, 0.0f);
  ASSERT_GT(os.mix, 0.0f);
  ASSERT_LT(os.mix, 1.0f);
  EXPECT_FALSE(os.can_skip()) << "partly faded";
  for (int i = 0; i < 400; ++i) os.step(0.0f, 0.0f);
  ASSERT_EQ(os.mix, 1.0f);
  EXPECT_TRUE(os.can_skip());
  os.step(1.0f, 0.0f);
  EXPECT_FALSE(os.can_skip()) << "silent run broken";
}

TEST(Local2x, ResetKeepsTheRequestAndRestartsSwitchOn) {
  Local2x<LowpassKernel> os(48000.0f);
  os.want_2x = true;
  for (int i = 0; i < 1000; ++i) os.step(tone(i), tone(i));
  ASSERT_EQ(os.mix, 1.0f);
  os.reset();
  EXPECT_TRUE(os.want_2x);
  EXPECT_EQ(os.mix, 0.0f);
  EXPECT_FALSE(os.active_2x);
  os.step(0.1f, 0.1f);
  EXPECT_TRUE(os.active_2x);
  // After the first step, warmup is back at 42, and the 2x kernel has followed twice, once per
  // switch-on.
  EXPECT_EQ(os.warmup, 42u);
  EXPECT_EQ(os.kernel_2x.follows, 2);
}

TEST(Local2x, StoppedKernelFadesThePathBack) {
  Local2x<LowpassKernel> os(48000.0f);
  os.want_2x = true;
  for (int i = 0; i < 1000; ++i) os.step(tone(i), tone(i));
  ASSERT_EQ(os.mix, 1.0f);
  // Turning the 2x kernel off with its own mix at 0 makes Local2x fade back to the base path and
  // deactivate within 600 samples.
  os.kernel_2x.on = false;
  os.kernel_2x.mix.snap(0.0f);
  for (int i = 0; i < 600; ++i) os.step(tone(i), tone(i));
  EXPECT_EQ(os.mix, 0.0f);
  EXPECT_FALSE(os.active_2x);
}
