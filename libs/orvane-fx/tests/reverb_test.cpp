/*
 * Tests the eight-line feedback delay network reverb. The tests cover ring and line sizes, and how
 * size, decay and damp map to a length factor, loop gain and damping coefficient. They also cover
 * the Hadamard mixing, the glide-or-snap rule for size, the route of a left impulse through the
 * matrix to the right output, and exact identity at mix 0. The last tests check boundedness at the
 * longest decay, freezing when off, and bit-equality of the vector and plain paths. Two helpers
 * re-derive each line's modulated delay so the impulse test can predict the call on which a sample
 * first arrives.
 */
#include "orvane-fx/reverb.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "orvane-dsp/sine_fade.h"
#include "orvane-dsp/vector.h"
#include "orvane-fx/chain.h"
#include "orvane-fx/null_test.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::reverb {
namespace {

using chain::TailParams;
using test_util::assert_null_test;

constexpr float kRate = 48000.0f;

// Reverb on at full wet; every other setting keeps the TailParams default.
TailParams wet_only() {
  TailParams p;
  p.reverb_on = true;
  p.reverb_mix = 1.0f;
  return p;
}

// Resetting before set_params makes the parameters snap instead of glide, as the size glide test
// below shows.
FdnReverb snapped(const TailParams& p) {
  FdnReverb r(kRate);
  r.reset();
  r.set_params(p);
  return r;
}

TEST(FdnReverb, RingAndLinesAtSizeFactorOne) {
  const FdnReverb r(kRate);
  // The ring stores 8192 frames of 8 interleaved lines; the longest usable delay is two frames
  // short of that.
  EXPECT_EQ(r.ring.frames, 8192u);
  EXPECT_EQ(r.ring.buffer.size(), 8192u * 8u);
  EXPECT_EQ(r.max_delay, 8190.0f);
  const float expected[] = {1425.6f, 1780.8f, 1972.8f, 2097.6f, 2558.4f, 2865.6f, 3220.8f, 3806.4f};
  for (std::size_t i = 0; i < kLines; ++i) {
    EXPECT_NEAR(r.lengths[i], expected[i], 1e-3f) << i;
    // Modulation phases start evenly spread, line i at i / 8.
    EXPECT_EQ(r.phases[i], static_cast<float>(i) / 8.0f);
  }
  EXPECT_NEAR(r.loop_gain, 0.83865f, 1e-5f);
}

TEST(FdnReverb, SizeDecayAndDampMapToFactorLoopGainAndCutoff) {
  struct Case {
    float size, decay, factor, loop_gain;
  };
  // The factor is 0.2 + 1.8 × size (0.55 gives 1.19). Loop gain rises with decay and is capped at
  // 0.999.
  for (const Case c : {Case{0.55f, 2.4f, 1.19f, 0.83865f}, Case{1.0f, 20.0f, 2.0f, 0.96513f},
                       Case{0.0f, 0.05f, 0.2f, 0.49176f}, Case{1.0f, 1e6f, 2.0f, 0.999f}}) {
    TailParams p = wet_only();
    p.reverb_size = c.size;
    p.reverb_decay = c.decay;
    const FdnReverb r = snapped(p);
    EXPECT_FLOAT_EQ(r.size.current, c.factor) << c.size;
    EXPECT_NEAR(r.loop_gain, c.loop_gain, 1e-5f) << c.size << ", " << c.decay;
  }
  struct Damp {
    float damp, hz;
  };
  // Damp moves the cutoff geometrically, 20000 × 0.025^damp (0.5 gives 3162.3 Hz), clamped to 20
  // kHz and 500 Hz outside [0, 1].
  for (const Damp d : {Damp{0.0f, 20000.0f}, Damp{0.5f, 3162.3f}, Damp{1.0f, 500.0f}, Damp{3.0f, 500.0f},
                       Damp{-1.0f, 20000.0f}}) {
    TailParams p = wet_only();
    p.reverb_damp = d.damp;
    const FdnReverb r = snapped(p);
    // damping is the one-pole coefficient exp(-2π·fc / rate) for that cutoff.
    EXPECT_NEAR(r.damping, std::exp(-2.0 * std::numbers::pi * d.hz / kRate), 1e-5) << d.damp;
  }
}

TEST(FdnReverb, ButterfliesGiveTheNaturalOrderHadamardMatrix) {
  for (std::size_t k = 0; k < kLines; ++k) {
    std::array<float, kLines> v{};
    v[k] = 1.0f;
    hadamard(v);
    for (std::size_t j = 0; j < kLines; ++j) {
      // Entry (j, k) is -1 when j and k share an odd number of set bits; the butterflies leave
      // entries unscaled at ±1.
      const float expected = (std::popcount(j & k) % 2 == 0) ? 1.0f : -1.0f;
      EXPECT_EQ(v[j], expected) << j << ", " << k;
    }
  }
}

TEST(FdnReverb, SizeGlidesBeforeTheFirstResetAndSnapsAfter) {
  TailParams p = wet_only();
  p.reverb_size = 1.0f;
  FdnReverb r(kRate);
  r.set_params(p);
  // Without a prior reset, the new size only becomes the target, and current stays at 1.19.
  EXPECT_FLOAT_EQ(r.size.current, 1.19f);
  EXPECT_FLOAT_EQ(r.size.target, 2.0f);
  r.reset();
  r.set_params(p);
  EXPECT_FLOAT_EQ(r.size.current, 2.0f);
}

// The delay of line i at call n, as the network computes it: the size is
// constant after a reset, and the phases advance by the increment each call.
float line_delay(const FdnReverb& r, std::size_t i, float phase) {
  namespace num = quillframe_base::num;
  // The modulation term is twice parabolic_sine of the line's phase, added to the scaled length.
  const float m = 2.0f * orvane_dsp::sine_fade::parabolic_sine(phase);
  // The delay is clamped to [1, max_delay].
  return num::min(num::max(r.lengths[i] * r.size.current + m, 1.0f), r.max_delay);
}

// First call at which a value written at call `written` reaches line i's read
// (a read of ages k and k + 1 sees it once k + 1 reaches the age with a weight).
std::size_t first_arrival(const FdnReverb& r, std::size_t i, std::size_t written) {
  float phase = r.phases[i];
  for (std::size_t n = 0;; ++n) {
    const float d = line_delay(r, i, phase);
    // k is the whole part and t the fraction of the interpolated read.
    const auto k = static_cast<std::size_t>(d);
    const float t = d - static_cast<float>(k);
    if (n > written) {
      const std::size_t age = n - 1 - written;
      // With t = 0 the read weights age k only, so age k + 1 counts only when t is positive.
      if (age == k || (age == k + 1 && t > 0.0f)) return n;
    }
    // The phase advances by modulation_increment each call and wraps at 1, the same as in the
    // network.
    phase += r.modulation_increment;
    if (phase >= 1.0f) phase -= 1.0f;
  }
}

TEST(FdnReverb, LeftImpulseReachesTheRightOutputThroughTheMatrix) {
  const FdnReverb fresh = snapped(wet_only());
  std::size_t left_first = SIZE_MAX;
  for (std::size_t i = 0; i < 4; ++i) left_first = std::min(left_first, first_arrival(fresh, i, 0));
  std::size_t right_first = SIZE_MAX;
  // A right line sees the impulse only after a left line's output has passed through the matrix
  // and been written at call left_first.
  for (std::size_t i = 4; i < 8; ++i) right_first = std::min(right_first, first_arrival(fresh, i, left_first));

  FdnReverb r = fresh;
  std::vector<float> out_l, out_r;
  for (std::size_t n = 0; n <= right_first; ++n) {
    const fx::Stereo y = r.process(n == 0 ? 1.0f : 0.0f, 0.0f);
    out_l.push_back(y.left);
    out_r.push_back(y.right);
  }
  // Line 1 is fed inverted, lines 0, 2 and 3 upright, and the right lines not at all.
  FdnReverb probe = fresh;
  probe.process(1.0f, 0.0f);
  // After one call, the frame at write holds what that call fed into each line.
  const float* frame = &probe.ring.buffer[probe.ring.write * kLines];
  const float fed[] = {1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (std::size_t j = 0; j < kLines; ++j) EXPECT_EQ(frame[j], fed[j]) << j;

  // Nothing reaches the right output before the predicted call, and the left stays silent from
  // call 1 until its own first arrival.
  for (std::size_t n = 0; n < right_first; ++n) ASSERT_EQ(out_r[n], 0.0f) << n;
  EXPECT_NE(out_r[right_first], 0.0f);
  for (std::size_t n = 1; n < left_first; ++n) ASSERT_EQ(out_l[n], 0.0f) << n;
  EXPECT_NE(out_l[left_first], 0.0f);
}

TEST(FdnReverb, MixZeroIsAnExactIdentityWhileTheNetworkRuns) {
  TailParams p = wet_only();
  p.reverb_mix = 0.0f;
  FdnReverb r = snapped(p);
  std::vector<float> in(3000), out(3000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.05f * static_cast<float>(i));
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = r.run(in[i], -in[i]).left;
  // A limit of minus infinity passes only on exact equality.
  assert_null_test(out, in, -std::numeric_limits<double>::infinity());
  float energy = 0.0f;
  // Non-zero ring contents show the network kept running at mix 0.
  for (float v : r.ring.buffer) energy += std::fabs(v);
  EXPECT_GT(energy, 0.0f);
}

TEST(FdnReverb, LongestDecayStaysBoundedAndSwitchingOffFreezes) {
  TailParams p = wet_only();
  p.reverb_size = 1.0f;
  // An enormous decay hits the loop-gain cap, and 2000 samples of DC then test that the loop stays
  // bounded.
  p.reverb_decay = 1e9f;
  p.reverb_damp = 0.0f;
  FdnReverb r = snapped(p);
  float peak = 0.0f;
  for (int n = 0; n < 24000; ++n) {
    const float x = n < 2000 ? 1.0f : 0.0f;
    const fx::Stereo y = r.run(x, x);
    peak = std::fmax(peak, std::fmax(std::fabs(y.left), std::fabs(y.right)));
  }
  EXPECT_TRUE(std::isfinite(peak));
  EXPECT_LT(peak, 100.0f);

  p.reverb_on = false;
  r.set_params(p);
  // 30000 samples give the mix glide time to reach exactly 0.
  for (int n = 0; n < 30000; ++n) r.run(0.0f, 0.0f);
  EXPECT_EQ(r.mix.current, 0.0f);
  const std::vector<float> frozen = r.ring.buffer;
  const fx::Stereo y = r.run(0.25f, -0.5f);
  EXPECT_EQ(y.left, 0.25f);
  EXPECT_EQ(y.right, -0.5f);
  // Off with the mix at 0, input passes dry and the ring is no longer written.
  EXPECT_EQ(r.ring.buffer, frozen);
}

// The vector path gives the plain path's bits and state, through a size glide
// (lengths moving across whole samples), a long wet tail, and size at both
// ends of its range (delays clamped).
TEST(FdnReverb, VectorPathEqualsPlainPath) {
  for (const float size : {0.0f, 0.55f, 1.0f}) {
    TailParams p = wet_only();
    p.reverb_decay = 8.0f;
    FdnReverb vec = snapped(p), plain = snapped(p);
    // Size is set after the snap so it glides, moving line lengths across whole samples during the
    // run.
    p.reverb_size = size;
    vec.set_params(p);
    plain.set_params(p);
    std::uint32_t seed = 11;
    for (int n = 0; n < 30000; ++n) {
      // A linear congruential generator gives the same input each run.
      seed = seed * 1664525u + 1013904223u;
      // seed >> 8 keeps 24 bits, which divided by 2^23 and shifted by -1 land in [-1, 1).
      const float x = n < 2000 ? static_cast<float>(seed >> 8) / 8388608.0f - 1.0f : 0.0f;
      const fx::Stereo a = vec.process(x, n % 3 == 0 ? -x : 0.25f * x);
      fx::Stereo b;
      {
        // The Scoped guard switches the vector path off for the plain call only.
        const orvane_dsp::vector::Scoped off(false);
        b = plain.process(x, n % 3 == 0 ? -x : 0.25f * x);
      }
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.left), std::bit_cast<std::uint32_t>(b.left)) << size << " " << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.right), std::bit_cast<std::uint32_t>(b.right)) << size << " " << n;
    }
    EXPECT_EQ(vec.ring.buffer, plain.ring.buffer);
    EXPECT_EQ(vec.phases, plain.phases);
    EXPECT_EQ(vec.damping_states, plain.damping_states);
  }
}

}  // namespace
}  // namespace orvane_fx::reverb
