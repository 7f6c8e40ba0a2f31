/*
 * Tests how LaneParams compiles a pair of curves, a morph amount and a phase increment into
 * piecewise cubic segments with start phases, value, slope and curvature jumps and a mean, and how
 * eval reads a 32-bit phase. The cases cover the default curve and lane, each shape's cubic and
 * the morph between shapes, saw and triangle jumps, jumps checked against derivatives of the
 * compiled cubics, zero-width and sub-sample segments, and how morphed_ys packs the used points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "brontalune/engine/curve.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::morphed_ys;
using brontalune_engine::curve::Shape;

// At 2^20 / 2^32 of a cycle per sample, every segment in these tests is many samples wide, so no
// segment collapses to its mean.
constexpr std::uint32_t kSlowIncrement = 1u << 20;  // 1/4096 cycle per sample

// Only the endpoints ys[0] and ys[7] and the first shape are set; with zero inner points, compute
// uses just these.
Curve line(float y0, float y1, Shape shape = Shape::Linear) {
  Curve c;
  c.ys[0] = y0;
  c.ys[7] = y1;
  c.shapes[0] = shape;
  return c;
}

TEST(Curve, DefaultIsRisingLinearRamp) {
  const Curve c;
  // The default heights are spaced evenly from -1 to 1: for k = 4 this is 8/7 - 1, about 0.142857.
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(c.ys[k], k * 2.0f / 7.0f - 1.0f);
  EXPECT_EQ(c.ys[0], -1.0f);
  EXPECT_EQ(c.ys[7], 1.0f);
  EXPECT_EQ(c.ys[4], 0.1428572f);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(c.weights[k], 1.0f);
    EXPECT_EQ(c.shapes[k], Shape::Linear);
  }
  Curve d = c;
  EXPECT_TRUE(c.eq(d));
  // A NaN height makes eq fail even when a curve is compared with itself.
  d.ys[3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(d.eq(d));
  d = c;
  // -0.0 and 0.0 compare equal under eq.
  d.ys[3] = -0.0f;
  Curve e = c;
  e.ys[3] = 0.0f;
  EXPECT_TRUE(d.eq(e));
}

// One segment from 0 to 1 exposes the shape's cubic directly as c1..c3.
TEST(Curve, ShapeCoefficientsFromSinglePrecisionPi) {
  struct Case {
    Shape a, b;
    float morph, k1, k2, k3;
  };
  const Case cases[] = {
      {Shape::Step, Shape::Step, 0, 0, 0, 0},
      {Shape::Linear, Shape::Linear, 0, 1, 0, 0},
      {Shape::Sine, Shape::Sine, 0, 1.5707964f, -0.14159274f, -0.42920363f},
      {Shape::Cosine, Shape::Cosine, 0, 0, 1.4292036f, -0.42920363f},
      {Shape::Smooth, Shape::Smooth, 0, 0, 3, -2},
      // Shapes morph continuously: halfway between Sine and Smooth.
      {Shape::Sine, Shape::Smooth, 0.5f, 1.5707964f / 2, (3 - 3.14159274f + 3) / 2,
       (3.14159274f / 2 - 2 - 2) / 2},
      // Morph beyond 1 is clamped.
      {Shape::Sine, Shape::Smooth, 7.0f, 0, 3, -2},
  };
  for (const Case& c : cases) {
    LaneParams lane;
    // compute returns the segment count; zero inner points gives one segment.
    EXPECT_EQ(lane.compute(line(0, 1, c.a), line(0, 1, c.b), 0, kSlowIncrement, c.morph), 1u);
    EXPECT_EQ(lane.coefficients[0][0], 0.0f);
    // For every shape except Step, c1 + c2 + c3 is 1, so the segment ends at 1: for Sine,
    // 1.5707964 - 0.14159274 - 0.42920363 = 1.
    EXPECT_FLOAT_EQ(lane.coefficients[0][1], c.k1);
    EXPECT_FLOAT_EQ(lane.coefficients[0][2], c.k2);
    EXPECT_FLOAT_EQ(lane.coefficients[0][3], c.k3);
  }
}

TEST(Curve, SawAndTriangleJumps) {
  LaneParams saw;
  saw.compute(line(-1, 1), line(-1, 1), 0, kSlowIncrement, 0);
  EXPECT_EQ(saw.count, 1u);
  EXPECT_EQ(saw.starts[0], 0u);
  // Unused segments start at 0xFFFFFFFF.
  for (int k = 1; k < 7; ++k) EXPECT_EQ(saw.starts[k], 0xFFFFFFFFu);
  // The saw wraps from 1 back to -1, a value jump of -2 at phase 0.
  EXPECT_FLOAT_EQ(saw.value_jumps[0], -2.0f);
  EXPECT_FLOAT_EQ(saw.slope_jumps[0], 0.0f);
  EXPECT_FLOAT_EQ(saw.curvature_jumps[0], 0.0f);
  EXPECT_FLOAT_EQ(saw.mean, 0.0f);

  Curve tri;
  // A single inner point at ys[1] gives two equal-weight segments, -1 to 1 and then 1 to -1, with
  // the second starting at half the cycle.
  tri.ys = {-1, 1, 0, 0, 0, 0, 0, -1};
  LaneParams t;
  EXPECT_EQ(t.compute(tri, tri, 1, kSlowIncrement, 0), 2u);
  EXPECT_EQ(t.starts[1], 0x80000000u);
  EXPECT_FLOAT_EQ(t.value_jumps[0], 0.0f);
  EXPECT_FLOAT_EQ(t.value_jumps[1], 0.0f);
  EXPECT_FLOAT_EQ(t.slope_jumps[0], 8.0f);  // -4 per cycle into +4
  EXPECT_FLOAT_EQ(t.slope_jumps[1], -8.0f);
  EXPECT_FLOAT_EQ(t.mean, 0.0f);
  for (int k = 2; k < 7; ++k) {
    EXPECT_EQ(t.starts[k], 0xFFFFFFFFu);
    EXPECT_EQ(t.value_jumps[k], 0.0f);
    EXPECT_EQ(t.coefficients[k][0], 0.0f);
  }
  // At a quarter cycle the first segment is halfway from -1 to 1.
  EXPECT_FLOAT_EQ(t.eval(0x40000000u), 0.0f);
  EXPECT_FLOAT_EQ(t.eval(0x80000000u), 1.0f);  // a segment start gives its c0
  EXPECT_NEAR(t.eval(0xFFFFFFFFu), -1.0f, 1e-6);
}

// Value, slope and curvature jumps must match the compiled cubics evaluated on
// both sides of every boundary, and the mean the integral over the cycle.
TEST(Curve, JumpsAndMeanMatchTheCompiledCubics) {
  Curve a;
  a.weights = {0.3f, 1.0f, 0.55f, 0.8f, 0.2f, 1, 1};
  a.ys = {0.2f, -0.7f, 0.9f, 0.1f, -0.4f, 0.6f, 0, -0.5f};
  a.shapes = {Shape::Sine, Shape::Cosine, Shape::Smooth, Shape::Linear, Shape::Step, Shape::Linear, Shape::Linear};
  Curve b = a;
  b.ys[2] = -0.2f;
  b.shapes[1] = Shape::Sine;
  LaneParams lane;
  ASSERT_EQ(lane.compute(a, b, 4, kSlowIncrement, 0.3f), 5u);

  // Segment width in cycles; the last segment runs to 2^32.
  const auto width = [&](std::size_t k) {
    const double e = k + 1 < 5 ? lane.starts[k + 1] : 0x1p32;
    return (e - lane.starts[k]) * 0x1p-32;
  };
  // Derivatives per cycle of segment k at position x.
  const auto at = [&](std::size_t k, double x, int order) {
    const auto& c = lane.coefficients[k];
    const double w = width(k);
    // Derivatives with respect to phase divide by the width once for slope and twice for
    // curvature.
    if (order == 0) return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
    if (order == 1) return ((3 * c[3] * x + 2 * c[2]) * x + c[1]) / w;
    return (6 * c[3] * x + 2 * c[2]) / (w * w);
  };
  double integral = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    // The jump at segment k compares its start with the end of the previous segment, wrapping from
    // segment 4 to segment 0.
    const std::size_t prev = k == 0 ? 4 : k - 1;
    EXPECT_NEAR(lane.value_jumps[k], at(k, 0, 0) - at(prev, 1, 0), 1e-5) << k;
    EXPECT_NEAR(lane.slope_jumps[k], at(k, 0, 1) - at(prev, 1, 1), 1e-3) << k;
    EXPECT_NEAR(lane.curvature_jumps[k], at(k, 0, 2) - at(prev, 1, 2), 1e-2) << k;
    const auto& c = lane.coefficients[k];
    // The integral of the cubic over 0..1 is c0 + c1/2 + c2/3 + c3/4, scaled by the segment width.
    integral += width(k) * (c[0] + c[1] / 2 + c[2] / 3 + c[3] / 4);
  }
  EXPECT_NEAR(lane.mean, integral, 1e-5);
  // The Step segment (index 4) holds its start height.
  EXPECT_EQ(lane.coefficients[4][1], 0.0f);
  EXPECT_EQ(lane.eval(0xFFFFFFF0u), lane.coefficients[4][0]);
  EXPECT_FLOAT_EQ(lane.coefficients[4][0], -0.4f);
}

TEST(Curve, ZeroWeightsShareTheCycleEvenly) {
  Curve c;
  // With every weight zero, the four segments split the cycle into quarters of 0x40000000.
  c.weights.fill(0.0f);
  LaneParams lane;
  lane.compute(c, c, 3, kSlowIncrement, 0);
  EXPECT_EQ(lane.starts[1], 0x40000000u);
  EXPECT_EQ(lane.starts[2], 0x80000000u);
  EXPECT_EQ(lane.starts[3], 0xC0000000u);
}

TEST(Curve, ZeroWidthSegmentsAreSafe) {
  Curve c;
  c.weights = {1, 0, 1, 1, 1, 1, 1};
  LaneParams lane;
  lane.compute(c, c, 2, 0, 0);  // increment 0: threshold 1/10000
  // Segment 1 has zero width, so it shares its start with segment 2.
  EXPECT_EQ(lane.starts[1], lane.starts[2]);
  EXPECT_EQ(lane.coefficients[1][1], 0.0f);
  const float v = lane.eval(lane.starts[1]);
  EXPECT_TRUE(std::isfinite(v));
  // At the shared start, eval reads segment 2.
  EXPECT_EQ(v, lane.coefficients[2][0]);
}

// A segment narrower than one sample becomes a constant at its mean, and the
// jumps at its edges are the differences to that mean.
TEST(Curve, NarrowSegmentBecomesItsMean) {
  Curve c;
  c.weights = {1, 1, 1, 0.001f, 1, 1, 1};
  c.shapes[3] = Shape::Sine;
  const std::uint32_t high = 1u << 28;  // 1/16 cycle per sample
  LaneParams lane;
  // The weights sum to 6.001, so segment 3 spans about 1.7e-4 of a cycle, far less than the 1/16
  // cycle advanced per sample.
  lane.compute(c, c, 6, high, 0);
  const float y0 = c.ys[3], d = c.ys[4] - c.ys[3];
  // The mean of the Sine cubic over its segment is y0 + d * (k1/2 + k2/3 + k3/4).
  const float mean = y0 + d * (1.5707964f / 2 + -0.14159274f / 3 + -0.42920363f / 4);
  EXPECT_FLOAT_EQ(lane.coefficients[3][0], mean);
  EXPECT_EQ(lane.coefficients[3][1], 0.0f);
  EXPECT_EQ(lane.coefficients[3][3], 0.0f);
  EXPECT_FLOAT_EQ(lane.value_jumps[3], mean - c.ys[3]);
  EXPECT_FLOAT_EQ(lane.value_jumps[4], c.ys[4] - mean);
  // Segment 4 spans 1/6.001 of the cycle, so its slope per cycle is c1 * 6.001; the constant
  // segment before it has no slope.
  EXPECT_NEAR(lane.slope_jumps[4], lane.coefficients[4][1] * 6.001f, 1e-4);
  // At a slow pitch the same segment keeps its curve.
  lane.compute(c, c, 6, 1u << 8, 0);
  EXPECT_NE(lane.coefficients[3][1], 0.0f);
}

TEST(Curve, ClosedSinglePointIsConstant) {
  Curve c = line(0.4f, 0.4f);
  LaneParams lane;
  lane.compute(c, c, 0, kSlowIncrement, 0);
  EXPECT_FLOAT_EQ(lane.mean, 0.4f);
  EXPECT_FLOAT_EQ(lane.eval(123456789u), 0.4f);
  EXPECT_EQ(lane.value_jumps[0], 0.0f);
}

TEST(Curve, MorphedYsPackUsedPoints) {
  Curve a, b;
  a.ys = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
  b.ys = {1, 1, 1, 1, 1, 1, 1, 1};
  // With two inner points at morph 0.5, slots 0 to 2 hold the halfway heights of ys[0] to ys[2];
  // slot 3 holds the end height (0.7 + 1) / 2; the rest are zero.
  const auto ys = morphed_ys(a, b, 2, 0.5f);
  EXPECT_FLOAT_EQ(ys[0], 0.5f);
  EXPECT_FLOAT_EQ(ys[1], 0.55f);
  EXPECT_FLOAT_EQ(ys[2], 0.6f);
  EXPECT_FLOAT_EQ(ys[3], 0.85f);  // End Y
  for (int k = 4; k < 8; ++k) EXPECT_EQ(ys[k], 0.0f);
  const auto full = morphed_ys(a, b, 9, -3.0f);  // points capped at 6, morph clamped
  EXPECT_EQ(full, a.ys);
}

TEST(Curve, DefaultLaneIsSilentSingleSegment) {
  const LaneParams lane;
  // A default lane is one segment that evaluates to 0 at any phase.
  EXPECT_EQ(lane.count, 1u);
  EXPECT_EQ(lane.eval(0x12345678u), 0.0f);
  EXPECT_EQ(lane.mean, 0.0f);
}

}  // namespace
