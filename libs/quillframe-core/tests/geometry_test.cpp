/*
 * Checks the geometry value types: logical rectangles snapped to integer physical rectangles under
 * a scale, half-open intersection and union of integer rectangles, and vector lengths, point
 * distances and point differences.
 */
#include "quillframe-core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillframe_core::geom {
namespace {

TEST(Geometry, ToPhysicalRoundsOutwardsAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Rect r;
    float s;
    IRect want;
  };
  // First case: after scaling, x runs from 1.25 to 3.75, so flooring the start and ceiling the end
  // gives x 1 and width 3. Negative widths become 0, NaN becomes 0, and coordinates past the int
  // range saturate at its limits.
  const Case cases[] = {
      {{1, 1, 2, 2}, 1.25f, {1, 1, 3, 3}},
      {{10, 0, 0, 5}, 1, {10, 0, 0, 5}},
      {{10, 0, -3, 5}, 1, {10, 0, 0, 5}},
      {{0.5f, 0.5f, 1, 1}, 2, {1, 1, 2, 2}},
      {{nan, 2, 3, 4}, 1, {0, 2, 0, 4}},
      {{0, 0, 3e10f, 1}, 1, {0, 0, 2147483647, 1}},
      {{-3e10f, 0, 6e10f, 1}, 1, {-2147483647 - 1, 0, 2147483647, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.to_physical(c.s), c.want) << c.r.x << "," << c.r.w;
}

TEST(Geometry, EdgeSharingRectanglesDoNotIntersect) {
  // b touches a only along x = 10, while c overlaps a across 5..10 on both axes.
  const IRect a{0, 0, 10, 10}, b{10, 0, 5, 5}, c{5, 5, 10, 10};
  EXPECT_FALSE(a.intersects(b));
  EXPECT_EQ(a.intersect(b), std::nullopt);
  EXPECT_TRUE(a.intersects(c));
  EXPECT_EQ(a.intersect(c), (IRect{5, 5, 5, 5}));
  EXPECT_FALSE(a.intersects(IRect{2, 2, 0, 3}));
}

TEST(Geometry, UnionSkipsEmptyOperands) {
  const IRect r{5, 5, 2, 2};
  EXPECT_EQ((IRect{0, 0, 0, 0}).union_with(r), r);
  EXPECT_EQ(r.union_with(IRect{0, 0, 0, 0}), r);
  EXPECT_EQ((IRect{0, 0, 0, 9}).union_with(IRect{0, 0, 0, 0}), (IRect{0, 0, 0, 0}));
  EXPECT_EQ((IRect{0, 0, 2, 2}).union_with(r), (IRect{0, 0, 7, 7}));
}

TEST(Geometry, LengthsUseHypot) {
  EXPECT_FLOAT_EQ((Vec2{3, 4}).length(), 5.0f);
  EXPECT_FLOAT_EQ((Point{10, 10}).distance(Point{13, 14}), 5.0f);
  EXPECT_EQ((Point{13, 10}) - (Point{10, 12}), (Vec2{3, -2}));
}

}  // namespace
}  // namespace quillframe_core::geom
