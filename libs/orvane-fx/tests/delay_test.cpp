#include "orvane-fx/delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "orvane-fx/chain.h"
#include "orvane-fx/null_test.h"

namespace orvane_fx::delay {
namespace {

using chain::TailParams;
using test_util::assert_null_test;

constexpr float kRate = 48000.0f;
constexpr double kBitExact = -std::numeric_limits<double>::infinity();

TailParams wet_only() {
  TailParams p;
  p.delay_on = true;
  p.delay_mix = 1.0f;
  p.delay_feedback = 0.0f;
  p.delay_sync = false;
  return p;
}

// A delay that takes `p` at once, as after a reset.
StereoDelay snapped(const TailParams& p) {
  StereoDelay d(kRate);
  d.reset();
  d.set_params(p);
  return d;
}

struct Render {
  std::vector<float> left, right;
};

Render render(StereoDelay& d, const std::vector<float>& in_l, const std::vector<float>& in_r) {
  Render out{std::vector<float>(in_l.size()), std::vector<float>(in_l.size())};
  for (std::size_t i = 0; i < in_l.size(); ++i) {
    const fx::Stereo y = d.run(in_l[i], in_r[i]);
    out.left[i] = y.left;
    out.right[i] = y.right;
  }
  return out;
}

std::vector<float> noise(std::size_t n, std::uint32_t seed) {
  std::vector<float> x(n);
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return x;
}

TEST(StereoDelay, RingsHoldFourSecondsAsAPowerOfTwo) {
  const StereoDelay d(kRate);
  EXPECT_EQ(d.left.buffer.size(), 262144u);
  EXPECT_EQ(d.right.buffer.size(), 262144u);
  EXPECT_EQ(d.max_delay, 262140.0f);
  EXPECT_EQ(d.time.current, 18000.0f);
  EXPECT_EQ(StereoDelay(1.0f).left.buffer.size(), 4u);
}

TEST(StereoDelay, SettingsAreClampedToTheirLimits) {
  struct Case {
    const char* what;
    bool sync;
    std::uint64_t division;
    float time_ms, feedback;
    float samples, feedback_used;
  };
  const Case cases[] = {
      {"0.5 ms acts as 1 ms", false, 0, 0.5f, 0.5f, 48.0f, 0.5f},
      {"9000 ms acts as 4000 ms", false, 0, 9000.0f, 0.5f, 192000.0f, 0.5f},
      {"NaN time acts as 1 ms", false, 0, NAN, 0.5f, 48.0f, 0.5f},
      {"feedback 1.2 acts as 0.95", false, 0, 100.0f, 1.2f, 4800.0f, 0.95f},
      {"1/4 at 120 bpm is half a second", true, 6, 1.0f, -1.0f, 24000.0f, 0.0f},
      {"a division past the table acts as 1/32T", true, 99, 1.0f, 0.0f, 2000.0f, 0.0f},
  };
  for (const Case& c : cases) {
    TailParams p = wet_only();
    p.delay_sync = c.sync;
    p.delay_division = c.division;
    p.delay_time = c.time_ms;
    p.delay_feedback = c.feedback;
    const StereoDelay d = snapped(p);
    EXPECT_FLOAT_EQ(d.time.current, c.samples) << c.what;
    EXPECT_EQ(d.time.target, d.time.current) << c.what;
    EXPECT_EQ(d.feedback, c.feedback_used) << c.what;
  }
}

TEST(StereoDelay, TempoChangeGlidesTheSyncedTime) {
  TailParams p = wet_only();
  p.delay_sync = true;
  p.delay_division = 6;
  StereoDelay d = snapped(p);
  d.tempo = 60.0f;
  d.set_params(p);
  EXPECT_EQ(d.time.current, 24000.0f);
  EXPECT_EQ(d.time.target, 48000.0f);
  for (int i = 0; i < 4800; ++i) d.run(0.0f, 0.0f);  // one time constant
  EXPECT_NEAR(d.time.current, 24000.0f + 24000.0f * (1.0f - std::exp(-1.0f)), 50.0f);

  // Before the first reset, the first settings glide from the constructed time.
  StereoDelay fresh(kRate);
  fresh.set_params(p);
  EXPECT_EQ(fresh.time.current, 18000.0f);
  EXPECT_EQ(fresh.time.target, 24000.0f);
}

TEST(StereoDelay, SyncedQuarterAt120BpmEchoesAtSample24001) {
  TailParams p = wet_only();
  p.delay_sync = true;
  p.delay_division = 6;
  StereoDelay d = snapped(p);
  std::vector<float> in(24100, 0.0f);
  in[0] = 1.0f;
  const Render out = render(d, in, in);
  std::vector<float> expected(in.size(), 0.0f);
  expected[24001] = 1.0f;
  assert_null_test(out.left, expected, kBitExact);
  assert_null_test(out.right, expected, kBitExact);
  EXPECT_EQ(d.tilt_left, 0.0f);  // colour 0: the tilt is bypassed
}

// With ping-pong the input's mono sum starts on the right, and the repeats
// cross sides: a left-only click and a centred one both bounce.
TEST(StereoDelay, PingPongStartsRightAndAlternatesSides) {
  TailParams p = wet_only();
  p.delay_time = 10.0f;  // 480 samples, echoes every 481
  p.delay_feedback = 0.5f;
  p.delay_ping_pong = true;
  for (const float right_click : {0.0f, 1.0f}) {
    StereoDelay d = snapped(p);
    std::vector<float> in_l(1500, 0.0f), in_r(1500, 0.0f);
    in_l[0] = 1.0f;
    in_r[0] = right_click;
    const Render out = render(d, in_l, in_r);
    // Right first with the mono sum, then left at half of it, then right at a
    // quarter; each side stays silent until its own echo. (10 ms is not a
    // whole number of samples in single precision, so the reads spread by a
    // trace; what is fed back after an echo carries the DC blocker's small tail.)
    const float sum = 0.5f * (1.0f + right_click);
    std::vector<float> expected_l(in_l.size(), 0.0f), expected_r(in_l.size(), 0.0f);
    expected_r[481] = sum;
    expected_l[962] = 0.5f * sum;
    assert_null_test(std::span(out.left).first(962), std::span(expected_l).first(962), -90.0);
    assert_null_test(std::span(out.right).first(1442), std::span(expected_r).first(1442), -90.0);
    EXPECT_NEAR(out.right[481], sum, 1e-6f) << right_click;
    EXPECT_NEAR(out.left[962], 0.5f * sum, 1e-6f) << right_click;
    EXPECT_NEAR(out.right[1443], 0.25f * sum, 1e-3f) << right_click;
  }
}

TEST(StereoDelay, MixZeroPassesInputBitForBitWhileRingsFill) {
  TailParams p = wet_only();
  p.delay_mix = 0.0f;
  p.delay_feedback = 0.9f;
  p.delay_time = 5.0f;
  p.delay_colour = -0.5f;
  StereoDelay d = snapped(p);
  const std::vector<float> in_l = noise(2000, 1), in_r = noise(2000, 2);
  const Render out = render(d, in_l, in_r);
  assert_null_test(out.left, in_l, kBitExact);
  assert_null_test(out.right, in_r, kBitExact);
  EXPECT_NE(d.left.at(0), 0.0f);
}

// The repeats fed back are tilted: colour -1 takes 12 dB off the highs,
// colour +1 off the lows; the first repeat (a raw read) is never coloured.
TEST(StereoDelay, ColourTiltsWhatIsFedBack) {
  struct Case {
    float colour, hz, db_lo, db_hi;
  };
  auto second_echo_peak = [](float colour, float hz) {
    TailParams p = wet_only();
    p.delay_time = 10.0f;
    p.delay_feedback = 0.5f;
    p.delay_colour = colour;
    StereoDelay d = snapped(p);
    for (int i = 0; i < 20000; ++i) d.run(0.0f, 0.0f);  // let the tilt gains settle
    std::vector<float> in(1400, 0.0f);
    for (std::size_t i = 0; i < 400; ++i) in[i] = std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / kRate);
    const Render out = render(d, in, in);
    float peak = 0.0f;
    for (std::size_t i = 962 + 100; i < 962 + 400; ++i) peak = std::fmax(peak, std::fabs(out.left[i]));
    return peak;
  };
  for (const Case c : {Case{-1.0f, 12000.0f, -12.5f, -9.0f}, Case{1.0f, 150.0f, -12.5f, -10.5f},
                       Case{-1.0f, 150.0f, -1.0f, 0.2f}, Case{1.0f, 12000.0f, -1.5f, 0.2f}}) {
    const float db = 20.0f * std::log10(second_echo_peak(c.colour, c.hz) / second_echo_peak(0.0f, c.hz));
    EXPECT_GE(db, c.db_lo) << c.colour << " at " << c.hz;
    EXPECT_LE(db, c.db_hi) << c.colour << " at " << c.hz;
  }
}

TEST(StereoDelay, SwitchingOnAgainNeverBringsBackOldRepeats) {
  TailParams p = wet_only();
  p.delay_time = 10.0f;
  p.delay_feedback = 0.9f;
  StereoDelay d = snapped(p);
  const std::vector<float> burst = noise(480, 3);
  render(d, burst, burst);
  p.delay_on = false;
  d.set_params(p);
  const std::vector<float> silence(30000, 0.0f);
  render(d, silence, silence);  // the mix fades to 0 and the tail stops calling
  EXPECT_EQ(d.mix.current, 0.0f);
  EXPECT_FALSE(d.active);
  p.delay_on = true;
  d.set_params(p);
  const Render out = render(d, silence, silence);
  assert_null_test(out.left, silence, kBitExact);
}

}  // namespace
}  // namespace orvane_fx::delay
