
/*
 * Checks the tail chain TailFx end to end: that settings reach each block, what reset keeps and
 * what it makes snap, the pass-through case, that block splits and silence skipping change no bit,
 * the limiter's cross-fade, a stored golden render and that a built tail allocates nothing. Most
 * tests build a tail with snapped(), feed it the deterministic programme() signal through render()
 * and compare the result with an independently built reference using assert_null_test. The
 * programme is loud enough to reach the compressor and the limiter.
 */
#include "orvane-fx/chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <vector>

#include "orvane-fx/null_test.h"
#include "quillframe-clap/fpu.h"
#include "test-host/alloc_counter.h"

namespace orvane_fx::chain {
namespace {

using test_util::assert_null_test;

constexpr float kRate = 48000.0f;
// The null-test threshold, in dB, for bit-exact comparisons; the golden test passes -120 instead.
// Minus infinity leaves no room for any difference.
constexpr double kBitExact = -std::numeric_limits<double>::infinity();

// Every effect engaged, drive on (so the dynamics runs at twice the rate).
TailParams everything_on() {
  TailParams p;
  p.hp_cutoff = 40.0f;
  // Drive at 9 dB is what makes both dynamics and phaser ask for the doubled rate; the parameter
  // test sets drive to 0 and expects want_2x to clear.
  p.dyn_on = true;
  p.dyn_threshold = -18.0f;
  p.dyn_ratio = 3.0f;
  p.dyn_attack = 5.0f;
  p.dyn_release = 80.0f;
  p.dyn_makeup = 3.0f;
  p.dyn_drive = 9.0f;
  p.dyn_mix = 0.8f;
  p.phaser_on = true;
  p.phaser_rate = 1.3f;
  p.phaser_depth = 0.7f;
  p.phaser_feedback = 0.4f;
  p.phaser_mix = 0.5f;
  p.delay_on = true;
  p.delay_sync = false;
  p.delay_time = 20.0f;
  p.delay_feedback = 0.5f;
  p.delay_mix = 0.3f;
  p.delay_ping_pong = true;
  p.delay_colour = -0.4f;
  p.reverb_on = true;
  p.reverb_size = 0.3f;
  p.reverb_decay = 1.5f;
  p.reverb_mix = 0.3f;
  p.volume_db = -3.0f;
  p.limiter = true;
  return p;
}

TailParams everything_off() {
  TailParams p;
  // Only the reverb and the volume are set; the pass-through test relies on every other block
  // being off by default.
  p.reverb_on = false;
  p.volume_db = 0.0f;
  return p;
}

// A tail that takes `p` at once, as the engine's holder builds it.
TailFx snapped(const TailParams& p) {
  TailFx t(kRate);
  // Reset first so that the following set_params snaps every setting instead of gliding from the
  // constructed values.
  t.reset();
  t.set_params(p, false);
  // The master gain is snapped separately because set_params only moves its target and reset keeps
  // its current value.
  t.master_gain.snap(TailFx::volume_gain(p.volume_db));
  return t;
}

struct Stereo {
  std::vector<float> left, right;
};

// Deterministic programme material: two tones and a noise burst, loud enough
// to reach the compressor and the limiter.
Stereo programme(std::size_t frames) {
  Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
  // A 32-bit linear congruential generator with a fixed seed, so each run produces the same noise.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits give 0..16777215; dividing by 2^23 gives 0..2, so the noise lies in -1..1.
    const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    // Noise is on for the first 300 samples of every 2000.
    const float burst = (i % 2000) < 300 ? noise : 0.0f;
    s.left[i] = 0.6f * std::sin(2.0f * 3.14159265f * 220.0f * t) + 0.5f * burst;
    // The burst enters with opposite signs on the two sides, so it is not mono.
    s.right[i] = 0.6f * std::sin(2.0f * 3.14159265f * 331.0f * t) - 0.5f * burst;
  }
  return s;
}

// Renders `in` through the tail in blocks whose lengths cycle through `splits`.
Stereo render(TailFx& t, bool limiter_on, Stereo in, const std::vector<std::size_t>& splits) {
  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  std::size_t pos = 0;
  for (std::size_t k = 0; pos < in.left.size(); ++k) {
    // Block lengths cycle through splits, and the last block is cut to what remains; {7, 300} over
    // 6000 frames gives 7, 300, 7, ... and a short final block.
    const std::size_t n = std::min(splits[k % splits.size()], in.left.size() - pos);
    t.run(limiter_on, std::span(in.left).subspan(pos, n), std::span(in.right).subspan(pos, n),
          std::span(out.left).subspan(pos, n), std::span(out.right).subspan(pos, n));
    pos += n;
  }
  return out;
}

TEST(TailFx, VolumeGainIsClampedToMinus60AndPlus6Db) {
  struct Case {
    float db, gain;
  };
  // 12 dB is clamped to +6 dB, 10^(6/20) = 1.99526; -80 dB and NaN both fall to the -60 dB floor,
  // a gain of 0.001.
  for (const Case c : {Case{12.0f, 1.99526238f}, Case{6.0f, 1.99526238f}, Case{-80.0f, 0.001f},
                       Case{-60.0f, 0.001f}, Case{0.0f, 1.0f}, Case{-20.0f, 0.1f}, Case{NAN, 0.001f}}) {
    EXPECT_FLOAT_EQ(TailFx::volume_gain(c.db), c.gain) << c.db;
  }
  // Beyond near equality, the clamped value must be exactly the +6 dB gain.
  EXPECT_EQ(TailFx::volume_gain(12.0f), 1.99526238f);
}

TEST(TailFx, SetParamsReachesEveryBlock) {
  TailFx t(kRate);
  // A freshly constructed tail starts its master gain at 0.1.
  EXPECT_EQ(t.master_gain.current, 0.1f);
  TailParams p = everything_on();
  t.set_params(p, true);
  EXPECT_TRUE(t.dynamics.want_2x);
  EXPECT_TRUE(t.phaser.want_2x);
  EXPECT_TRUE(t.dynamics.kernel_2x.on);
  EXPECT_TRUE(t.phaser.kernel_2x.on);
  EXPECT_TRUE(t.delay.on);
  EXPECT_TRUE(t.reverb.on);
  EXPECT_EQ(t.master_gain.target, TailFx::volume_gain(-3.0f));
  EXPECT_EQ(t.master_gain.current, 0.1f);  // the gain glides
  // A standalone filter set to the same 40 Hz cutoff gives the coefficient the tail's high-pass
  // should hold.
  cleanup::CleanupFilter hp(kRate);
  hp.set_cutoff(40.0f);
  EXPECT_EQ(t.high_pass.g_left, hp.g_left);
  p.dyn_drive = 0.0f;
  t.set_params(p, false);
  EXPECT_FALSE(t.dynamics.want_2x);
  EXPECT_FALSE(t.phaser.want_2x);
}

TEST(TailFx, ResetSnapsTheNextSettingsAndKeepsGainAndCutoff) {
  TailFx t(kRate);
  TailParams p = everything_on();
  t.set_params(p, false);
  const float g_hp = t.high_pass.g_left;
  t.master_gain.snap(0.5f);
  std::vector<float> l(256, 0.3f), r(256, -0.3f), ol(256), orr(256);
  t.run(true, l, r, ol, orr);
  // Reset keeps the master gain and the high-pass coefficient but clears the filter state and the
  // limiter's mix flag.
  t.reset();
  EXPECT_EQ(t.master_gain.current, 0.5f);
  EXPECT_EQ(t.high_pass.g_left, g_hp);
  EXPECT_EQ(t.high_pass.s_left, 0.0f);
  EXPECT_FALSE(t.limiter_mix.set);
  p.delay_time = 30.0f;
  p.reverb_size = 1.0f;
  // After reset these settings snap: the delay time and mix, the dynamics mix, and the reverb
  // size, whose Size of 1 gives the factor 2.
  t.set_params(p, false);
  EXPECT_EQ(t.delay.time.current, t.delay.time.target);
  EXPECT_EQ(t.delay.mix.current, 0.3f);
  EXPECT_EQ(t.reverb.size.current, 2.0f);
  EXPECT_EQ(t.dynamics.kernel_1x.mix.current, 0.8f);
}

TEST(TailFx, StopsWhenTheHighPassRangeWouldBeEmpty) {
  // At 40 Hz, 0.45 x the rate is 18 Hz, below the 20 Hz floor, so construction stops.
  EXPECT_DEATH(TailFx(40.0f), "high-pass needs 0.45 x sample rate of at least 20 Hz");
}

TEST(TailFx, WithEverythingOffTheOutputIsTheHighPassedInputTimesTheGain) {
  TailParams p = everything_off();
  p.volume_db = -6.0f;
  TailFx t = snapped(p);
  const Stereo in = programme(3000);
  const Stereo out = render(t, false, in, {256});
  Stereo expected = in;
  cleanup::CleanupFilter hp(kRate);
  // The expected output is built by hand: a separate high-pass over the input, then the -6 dB
  // gain.
  hp.process_block(expected.left, expected.right);
  const float g = TailFx::volume_gain(-6.0f);
  for (float& v : expected.left) v *= g;
  for (float& v : expected.right) v *= g;
  assert_null_test(out.left, expected.left, kBitExact);
  assert_null_test(out.right, expected.right, kBitExact);
}

TEST(TailFx, AnyBlockSplitGivesTheSameBits) {
  const Stereo in = programme(6000);
  TailFx whole = snapped(everything_on());
  const Stereo reference = render(whole, true, in, {6000});
  for (const std::vector<std::size_t>& splits :
       {std::vector<std::size_t>{256}, {1}, {7, 300, 64, 1, 129}, {1023, 5}}) {
    TailFx t = snapped(everything_on());
    const Stereo out = render(t, true, in, splits);
    assert_null_test(out.left, reference.left, kBitExact);
    assert_null_test(out.right, reference.right, kBitExact);
  }
}

// A skip is exactly what running would do, so skipping silent blocks, in any
// split of them, leaves the sound untouched to the bit. With denormals off, as
// in the plug-in's process, the filter states reach exact zeros and both stages skip.
TEST(TailFx, SkippingSilentBlocksChangesNoBit) {
  // Denormals are flushed for the whole test scope, so filter states can decay to exact zero.
  const quillframe_clap::fpu::DenormalsOff flush;
  TailParams p = everything_on();
  p.volume_db = 0.0f;
  Stereo in = programme(40000);
  // From sample 1500 on the input is silent, except for a click at 30000.
  for (std::size_t i = 1500; i < in.left.size(); ++i) in.left[i] = in.right[i] = 0.0f;
  in.left[30000] = 0.5f;  // a click after the stages have skipped

  TailFx forced = snapped(p);
  // The reference never skips; each skipping render must match it to the bit.
  forced.skip_silence = false;
  const Stereo reference = render(forced, true, in, {256});
  for (const std::vector<std::size_t>& splits : {std::vector<std::size_t>{256}, {1}, {100, 7, 300}}) {
    TailFx skipping = snapped(p);
    const auto part = [&](std::size_t from, std::size_t to) {
      return Stereo{std::vector<float>(in.left.begin() + from, in.left.begin() + to),
                    std::vector<float>(in.right.begin() + from, in.right.begin() + to)};
    };
    // The first 29000 frames end in a long silence; the rest, rendered by the same tail, contains
    // the click.
    Stereo joined = render(skipping, true, part(0, 29000), splits);
    // The silence was long enough for both stages to skip.
    EXPECT_TRUE(skipping.dynamics.can_skip());
    EXPECT_TRUE(skipping.phaser.can_skip());
    const Stereo rest = render(skipping, true, part(29000, in.left.size()), splits);
    joined.left.insert(joined.left.end(), rest.left.begin(), rest.left.end());
    joined.right.insert(joined.right.end(), rest.right.begin(), rest.right.end());
    assert_null_test(joined.left, reference.left, kBitExact);
    assert_null_test(joined.right, reference.right, kBitExact);
  }
}

TEST(TailFx, LimiterCrossFadesInAndOut) {
  TailFx t = snapped(everything_off());
  util::limiter::StereoLimiter alone(kRate);
  std::vector<float> l(480, 1.5f), r(480, -1.5f);
  std::vector<float> el = l, er = r;
  // On from the first call: fully limited at once.
  t.limit(true, l, r);
  alone.process_block(el, er);
  assert_null_test(l, el, kBitExact);
  assert_null_test(r, er, kBitExact);

  // Off: glides out over about 10 ms, then passes the input exactly.
  std::vector<float> steady(256, 0.5f), out = steady, right = steady;
  t.limit(false, out, right);
  EXPECT_NE(out[0], 0.5f);
  EXPECT_GT(t.limiter_mix.level.current, 0.0f);
  EXPECT_LT(t.limiter_mix.level.current, 1.0f);
  // 100 more blocks of 256 samples give the fade-out ample time to reach exactly 0.
  for (int k = 0; k < 100; ++k) {
    out = steady;
    right = steady;
    t.limit(false, out, right);
  }
  EXPECT_EQ(t.limiter_mix.level.current, 0.0f);
  EXPECT_FALSE(t.limiter_mix.active);
  out = steady;
  t.limit(false, out, right);
  assert_null_test(out, steady, kBitExact);

  // On again: a reset limiter, whose look-ahead delay starts empty.
  t.limiter.gain = 0.25f;
  out = steady;
  right = steady;
  t.limit(true, out, right);
  EXPECT_EQ(t.limiter.gain, 1.0f);
  // Until the limiter's output arrives, the first 96 output samples stay below the input level of
  // 0.5.
  for (std::size_t i = 0; i < 96; ++i) ASSERT_LT(out[i], 0.5f) << i;
}

// A short render with fixed settings, stored beside the tests. A change of
// the sound shows here; regenerate with BRONTALUNE_WRITE_GOLDEN=1 only when
// the change is meant.
TEST(TailFx, GoldenRenderIsUnchanged) {
  const std::string path = std::string(BRONTALUNE_SOURCE_DIR) + "/libs/orvane-fx/tests/data/chain_golden.f32";
  constexpr std::size_t kFrames = 4096;
  TailFx t = snapped(everything_on());
  const Stereo out = render(t, true, programme(kFrames), {256});
  std::vector<float> interleaved(2 * kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    interleaved[2 * i] = out.left[i];
    interleaved[2 * i + 1] = out.right[i];
  }
  // With the variable set, the file is rewritten before it is read, so the test then compares the
  // render with itself.
  if (std::getenv("BRONTALUNE_WRITE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()),
               static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
  }
  std::vector<float> golden(2 * kFrames);
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(golden.data()), static_cast<std::streamsize>(golden.size() * sizeof(float))))
      << "missing " << path;
  // The golden comparison allows differences down to -120 dB rather than demanding identical bits.
  assert_null_test(interleaved, golden, -120.0);
}

TEST(TailFx, AllocatesNothingOnceBuilt) {
  TailFx t = snapped(everything_on());
  Stereo in = programme(2048);
  Stereo out = in;
  TailParams p = everything_on();
  long allocations = 0;
  {
    // The counted scope covers runs with the limiter switched on and off, a set_params after each
    // block, a reset and a final set_params.
    const test_host::CountAllocations counting;
    for (int k = 0; k < 8; ++k) {
      t.run(k % 2 == 0, std::span(in.left).first(256), std::span(in.right).first(256), std::span(out.left).first(256),
            std::span(out.right).first(256));
      p.delay_time += 1.0f;
      t.set_params(p, false);
    }
    t.reset();
    t.set_params(p, false);
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace orvane_fx::chain
