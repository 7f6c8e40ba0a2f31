/*
 * Checks the curve randomiser through its outputs. draw builds a curve of a given kind with n
 * inner points from an Rng, normalise rescales its used heights, relative blends a fresh draw
 * toward a given curve, and read_curve rebuilds a curve from a flat list of parameter values. A
 * curve keeps eight heights: ys[0] and ys[7] are the ends and ys[1..n] are the inner points, along
 * with seven weights and seven shapes. Entries past n are expected at height 0, weight 1 and
 * Linear. Every test fixes its seeds so that draws repeat exactly.
 */
#include "brontalune/src/random_curve.h"

#include <gtest/gtest.h>

#include <vector>

#include "quillframe-base/numeric.h"

namespace {

using namespace brontalune::random;
using quillframe::random::Rng;

// All five kinds, so each property test below runs once per kind.
constexpr CurveKind kKinds[] = {CurveKind::Wave, CurveKind::Zigzag, CurveKind::Ramp,
                                CurveKind::Pulse, CurveKind::Steps};

TEST(RandomCurve, EveryDrawnCurveSpansTheFullHeight) {
  for (CurveKind kind : kKinds) {
    for (int n = 0; n <= 6; ++n) {
      for (std::uint64_t seed = 0; seed < 40; ++seed) {
        // Mixing n into the seed gives each point count its own streams; seed 3 with n 2 starts
        // from 23.
        Rng rng(seed * 7 + static_cast<std::uint64_t>(n));
        Curve c = draw(rng, kind, n);
        // Starting from the end height ys[7] and widening over ys[0..n] makes the span cover
        // exactly the heights in use, and nothing from the unused slots.
        float lo = c.ys[7], hi = c.ys[7];
        for (int i = 0; i <= n; ++i) {
          lo = quillframe_base::num::min(lo, c.ys[static_cast<std::size_t>(i)]);
          hi = quillframe_base::num::max(hi, c.ys[static_cast<std::size_t>(i)]);
        }
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " n " << n << " seed " << seed);
        // The rounded centre can leave the extremes a step inside +-1.
        EXPECT_GE(lo, -1.0f);
        EXPECT_LE(hi, 1.0f);
        EXPECT_NEAR(lo, -1.0f, 1e-5f);
        EXPECT_NEAR(hi, 1.0f, 1e-5f);
        for (int i = n + 1; i <= 6; ++i) {
          EXPECT_EQ(c.ys[static_cast<std::size_t>(i)], 0.0f);
          EXPECT_EQ(c.weights[static_cast<std::size_t>(i)], 1.0f);
          EXPECT_EQ(c.shapes[static_cast<std::size_t>(i)], Shape::Linear);
        }
        if (n == 0) {
          // Never a flat single segment: a full-height rise or fall.
          EXPECT_EQ(c.ys[0], -c.ys[7]);
        } else {
          // Every kind ends where it starts (a pulse at its high level, which
          // is also its start).
          EXPECT_EQ(c.ys[7], c.ys[0]);
        }
      }
    }
  }
}

// With three inner points, a ramp keeps its first three segments wide, with weights in [0.7, 1),
// and its last one narrow, in [0.12, 0.45), for each of 100 seeds.
TEST(RandomCurve, RampFallsBackInANarrowLastSegment) {
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    Rng rng(seed);
    Curve c = draw(rng, CurveKind::Ramp, 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c.weights[static_cast<std::size_t>(k)], 0.7f);
      EXPECT_LT(c.weights[static_cast<std::size_t>(k)], 1.0f);
    }
    EXPECT_GE(c.weights[3], 0.12f);
    EXPECT_LT(c.weights[3], 0.45f);
  }
}

TEST(RandomCurve, KnownWaveOfSeedSeven) {
  // Seed 7, Wave with two inner points: p, h and e, then four heights, three
  // weights; values from the definitions, worked through in 32-bit floats.
  Rng rng(7);
  Curve c = draw(rng, CurveKind::Wave, 2);
  // Heights and weights are compared as raw float bits, so any change in rounding fails and not
  // only a visible difference.
  const std::uint32_t ys[8] = {0x3f240879, 0x3f800000, 0xbf800000, 0, 0, 0, 0, 0x3f240879};
  const std::uint32_t weights[3] = {0x3f59473a, 0x3f60c5ea, 0x3f3fcabf};
  const Shape shapes[3] = {Shape::Sine, Shape::Smooth, Shape::Cosine};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(quillframe_base::num::bits(c.ys[i]), ys[i]) << i;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(quillframe_base::num::bits(c.weights[k]), weights[k]) << k;
    EXPECT_EQ(c.shapes[k], shapes[k]) << k;
  }
  // 3 + 4 + 3 draws.
  Rng count(7);
  // Ten steps of a second generator must reach the same state, so draw takes exactly that many
  // draws here.
  for (int i = 0; i < 10; ++i) count.next_u64();
  EXPECT_EQ(rng.state(), count.state());
}

TEST(RandomCurve, NormaliseStretchesTheUsedHeights) {
  Curve c;
  c.ys = {-0.5f, 0.5f, 0.25f, 0.9f, 0.9f, 0.9f, 0.9f, 0.0f};
  c.weights = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  normalise(c, 2);
  EXPECT_EQ(c.ys[0], -1.0f);
  EXPECT_EQ(c.ys[1], 1.0f);
  EXPECT_EQ(c.ys[2], 0.5f);
  EXPECT_EQ(c.ys[7], 0.0f);
  // Slots 3..6 lie past n and are reset even though they held 0.9, and they are kept out of the
  // min and max.
  for (std::size_t i = 3; i <= 6; ++i) {
    EXPECT_EQ(c.ys[i], 0.0f);
    EXPECT_EQ(c.weights[i], 1.0f);
  }
  EXPECT_EQ(c.weights[2], 0.5f);

  Curve flat;
  // The used heights here span only 0.0004.
  flat.ys = {0.3f, 0.3004f, 0, 0, 0, 0, 0, 0.3f};
  normalise(flat, 1);
  EXPECT_EQ(flat.ys[0], 0.3f);  // within 0.001: left as it is
}

TEST(RandomCurve, RelativeBlendsTowardsTheGivenCurve) {
  Rng a_rng(11);
  Curve given = draw(a_rng, CurveKind::Zigzag, 4);
  Curve given_again = given;
  normalise(given_again, 4);
  for (CurveKind kind : kKinds) {
    // Blend 0: the fresh draw, rescaled once more; blend 1: the given heights.
    Rng r0(5), fresh(5), r1(5);
    // fresh is seeded like r0, so it sees the same draws that relative makes at blend 0.
    Curve expected = draw(fresh, kind, 4);
    normalise(expected, 4);
    EXPECT_TRUE(relative(r0, given, kind, 4, 0.0f) == expected) << int(kind);
    Curve full = relative(r1, given, kind, 4, 1.0f);
    // given_again was normalised once, which is what blend 1 is expected to yield.
    EXPECT_EQ(full.ys, given_again.ys) << int(kind);
  }
}

TEST(RandomCurve, ReadCurveAppliesClosedAndLimitsThePointCount) {
  std::vector<float> values(238, 0.0f);
  // Heights 0, 0.1 up to 0.7 make each slot recognisable after reading.
  for (int k = 0; k < 8; ++k)
    values[curve(1, Side::B, CurveField::Y, k)] = 0.1f * static_cast<float>(k);
  // A non-whole value above the shapes and a negative one still read as shapes: 7.3 gives Smooth
  // and -2.0 gives Step.
  values[curve(1, Side::B, CurveField::Shape, 0)] = 7.3f;
  values[curve(1, Side::B, CurveField::Shape, 1)] = -2.0f;
  values[curve(1, Side::B, CurveField::Weight, 2)] = 0.25f;
  // 9.7 points is more than the six inner slots and reads as 6; with Closed set, ys[7] is read as
  // a copy of ys[0].
  values[osc(1, OscField::Points)] = 9.7f;
  values[osc(1, OscField::Closed)] = 1.0f;
  ReadCurve r = read_curve(values, 1, Side::B);
  EXPECT_EQ(r.points, 6);
  EXPECT_EQ(r.curve.ys[7], r.curve.ys[0]);
  EXPECT_EQ(r.curve.ys[3], 0.3f);
  EXPECT_EQ(r.curve.shapes[0], Shape::Smooth);
  EXPECT_EQ(r.curve.shapes[1], Shape::Step);
  EXPECT_EQ(r.curve.weights[2], 0.25f);

  // A negative count reads as 0, and with Closed off ys[7] keeps its stored 0.7.
  values[osc(1, OscField::Points)] = -3.0f;
  values[osc(1, OscField::Closed)] = 0.0f;
  r = read_curve(values, 1, Side::B);
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.curve.ys[7], 0.7f);
}

}  // namespace
