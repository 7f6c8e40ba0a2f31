/*
 * Tests of the seeded random walks that modulate curve weights and points, and of the drift walks.
 * Exact bit patterns are checked against a reference model, and the tests check that seeds and
 * slots give repeatable but distinct walks and that an unstarted walk is silent. They also check
 * that rate 0 freezes a walk, that extreme rates stay bounded, and how apply changes a curve
 * within [-1, 1]. kDt is one 64-sample control tick at 48 kHz.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brontalune/engine/walk.h"
#include "quillframe-base/numeric.h"

namespace {

namespace num = quillframe_base::num;
using brontalune_engine::curve::Curve;
using namespace brontalune_engine::walk;

// 64 / 48000 = 1/750 s per tick, the same dt WalkRates holds by default.
constexpr float kDt = 64.0f / 48000.0f;

// Expected bits from an independent single-precision model of the walks.
TEST(Walk, BitsMatchReferenceModel) {
  // Pins the hash mix so that any change to seeding shows up before the walk values do.
  EXPECT_EQ(mix(1, 1), 0xe4d971771b652c20ull);

  WalkRates rates;
  // Seed 1, rate 0.7, one tick of dt; the multipliers only depend on the seed.
  rates.set(1, 0.7f, kDt);
  EXPECT_EQ(num::bits(rates.multipliers[0]), 0x3f848390u);
  EXPECT_EQ(num::bits(rates.multipliers[1]), 0x3f371f68u);
  EXPECT_EQ(num::bits(rates.multipliers[2]), 0x3f3b6729u);
  EXPECT_EQ(num::bits(rates.multipliers[3]), 0x3f9837f0u);

  // Seed 1, slot 0; start must be called before values leave 0.
  VoiceWalks v(1, 0);
  v.start();
  EXPECT_EQ(num::bits(v.values[0]), 0xbf0d829cu);
  EXPECT_EQ(num::bits(v.values[1]), 0xbfbd63e3u);
  EXPECT_EQ(num::bits(v.values[2]), 0xbff7d5acu);
  WalkRates fast = rates;
  // Forty times the rate moves the walk across many knots in 200 ticks, so knot shifting is
  // covered too.
  for (float& r : fast.rates) r *= 40.0f;  // many knot shifts in 200 ticks
  for (int t = 0; t < 200; ++t) v.step(fast);
  EXPECT_EQ(num::bits(v.values[0]), 0x3f027fc0u);
  EXPECT_EQ(num::bits(v.values[1]), 0x3fa9a313u);
  EXPECT_EQ(num::bits(v.values[2]), 0x3f8db743u);
  EXPECT_EQ(num::bits(v.values[29]), 0x40273b58u);

  DriftWalks d(1, 0);
  d.start();
  WalkRates drift = rates;
  // Drift walks are stepped by base alone here, scaled up so that 50 ticks cover ground.
  drift.base *= 100.0f;
  for (int t = 0; t < 50; ++t) d.step(drift);
  EXPECT_EQ(num::bits(d.values[0]), 0x3f8fd7dau);
  EXPECT_EQ(num::bits(d.values[1]), 0xc01b9721u);
}

TEST(Walk, SeedsAndSlotsGiveDistinctRepeatableWalks) {
  // Builds rates and a voice walk from one seed and slot, then returns all values after 300 ticks.
  const auto run = [](std::uint64_t seed, std::uint64_t slot) {
    WalkRates rates;
    rates.set(seed, 3.0f, kDt);
    VoiceWalks v(seed, slot);
    v.start();
    for (int t = 0; t < 300; ++t) v.step(rates);
    return v.values;
  };
  EXPECT_EQ(run(7, 3), run(7, 3));
  EXPECT_NE(run(7, 3), run(7, 4));
  // Changing the seed by kOsc2SeedMask must also give different walks.
  EXPECT_NE(run(7, 3), run(7 ^ kOsc2SeedMask, 3));
  DriftWalks a(7, 0), b(7, 0), c(7, 1);
  a.start();
  b.start();
  c.start();
  EXPECT_EQ(a.values, b.values);
  EXPECT_NE(a.values, c.values);
}

TEST(Walk, IdleWalksAreZeroAndRateZeroFreezes) {
  VoiceWalks v(5, 2);
  WalkRates rates;
  rates.set(5, 1.0f, kDt);
  // A step before start leaves every value at exactly 0.
  v.step(rates);
  for (float x : v.values) EXPECT_EQ(x, 0.0f);

  v.start();
  for (int t = 0; t < 20; ++t) v.step(rates);
  const auto held = v.values;
  // Rate 0 must hold the values bit for bit, not just nearly.
  rates.set(5, 0.0f, kDt);
  for (int t = 0; t < 20; ++t) v.step(rates);
  EXPECT_EQ(v.values, held);
}

TEST(Walk, FastRatesShiftSeveralKnotsAndStayBounded) {
  // A single walk; x is its position between knots and must stay in [0, 1).
  std::uint64_t g = mix(9, 1);
  Walks<1> w;
  std::array<float, 1> v{};
  w.start(0, g);
  for (int t = 0; t < 2000; ++t) {
    w.step(g, {3.7f}, v);
    ASSERT_LT(w.x[0], 1.0f);
    ASSERT_GE(w.x[0], 0.0f);
    // Knots are sums of three uniforms; the Hermite span stays near them.
    ASSERT_LT(std::fabs(v[0]), 6.0f);
  }
  // A non-finite or absurd rate must not hang the audio thread.
  w.step(g, {INFINITY}, v);
  // Each of these steps must return, even with an infinite, huge or NaN rate.
  w.step(g, {1e30f}, v);
  w.step(g, {NAN}, v);
  // After the non-finite rates the output and position are still usable.
  EXPECT_TRUE(std::isfinite(v[0]));
  EXPECT_LT(w.x[0], 1.0f);
}

TEST(Walk, ApplyScalesWeightsAndKeepsPointsInRange) {
  VoiceWalks v(11, 0);
  v.start();
  Curve c;
  // Points close to ±1 test that walked points are clamped into [-1, 1].
  c.ys[3] = 0.99f;
  c.ys[5] = -0.99f;
  c.ys[7] = 0.5f;
  WalkDepths depths;
  depths.segments.fill(1.0f);
  depths.points.fill(0.5f);
  depths.segments[2] = 0.0f;
  depths.points[1] = 0.0f;
  WalkRates rates;
  rates.set(11, 10.0f, kDt);
  for (int t = 0; t < 500; ++t) {
    v.step(rates);
    for (Side side : {Side::A, Side::B}) {
      const Curve out = v.apply(c, depths, side, 6);
      // The test takes side A's weight walks from index 0 and side B's from index 15.
      const std::size_t b = side == Side::A ? 0 : 15;
      for (std::size_t k = 0; k < 8; ++k) {
        ASSERT_GE(out.ys[k], -1.0f);
        ASSERT_LE(out.ys[k], 1.0f);
      }
      // A walked weight is the drawn weight times exp of the walk value, computed exactly this
      // way.
      EXPECT_EQ(out.weights[0], c.weights[0] * std::exp(v.values[b]));
      EXPECT_EQ(out.weights[2], c.weights[2]);  // depth 0: exactly as drawn
      EXPECT_EQ(out.ys[1], c.ys[1]);
      EXPECT_EQ(out.shapes, c.shapes);
    }
  }
  // Depth 0 everywhere returns the curve bit for bit.
  EXPECT_TRUE(v.apply(c, WalkDepths{}, Side::B, 6).eq(c));

  // With one inner point only segments 0 and 1 and the start, point 1 and
  // the end walk (as with all six); the rest stays as drawn.
  for (Side side : {Side::A, Side::B}) {
    const Curve all = v.apply(c, depths, side, 6);
    const Curve used = v.apply(c, depths, side, 1);
    // With one inner point only segments 0 and 1 walk; segments 2 to 6 keep their drawn weights.
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(used.weights[k], k < 2 ? all.weights[k] : c.weights[k]) << k;
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(used.ys[k], k < 2 || k == 7 ? all.ys[k] : c.ys[k]) << k;
    EXPECT_NE(used.ys[7], c.ys[7]);
  }
}

TEST(Walk, RatesRescaleWithoutReshuffleAndReshuffleOnNewSeed) {
  WalkRates r;
  // Default rates: seed 1, rate 1, dt 1/750, spread 1.
  EXPECT_EQ(r.seed, 1u);
  EXPECT_EQ(r.rate, 1.0f);
  EXPECT_EQ(r.dt, 1.0f / 750.0f);
  EXPECT_EQ(r.spread, 1.0f);
  auto sorted = r.multipliers;
  std::sort(sorted.begin(), sorted.end());
  // The multipliers are a shuffle of thirty values spaced evenly in log2 from -0.4833 to +0.4833.
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(sorted[i], static_cast<float>(std::exp2((i + 0.5) / 30.0 - 0.5)));
  }
  const auto order = r.multipliers;
  r.set(1, 4.0f, kDt);
  // Setting only the rate must keep the shuffle order, so walks speed up without jumping to other
  // multipliers.
  EXPECT_EQ(r.multipliers, order);
  // base is rate times dt, and each rate is its multiplier times base.
  EXPECT_EQ(r.base, 4.0f * kDt);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(r.rates[i], order[i] * r.base);
  r.set(2, 4.0f, kDt);
  EXPECT_NE(r.multipliers, order);
  // A NaN rate gives base 0, which freezes the walks instead of spreading NaN.
  r.set(2, NAN, kDt);
  EXPECT_EQ(r.base, 0.0f);
  EXPECT_STREQ(side_text(Side::A), "A");
  EXPECT_STREQ(side_text(Side::B), "B");
}

}  // namespace
