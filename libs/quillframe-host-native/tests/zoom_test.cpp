/*
 * Fixes how zoom values snap to zoom::kZoomSteps. nearest_zoom rounds to the nearest step, takes
 * the lower step at a halfway point, and gives the lowest step for NaN, negative and tiny inputs.
 * zoom_for_size snaps the geometric mean of the width and height ratios and gives 1 when a ratio
 * is infinite or NaN.
 */
#include "quillframe-host-native/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillframe_host_native::zoom {
namespace {

TEST(Zoom, NearestStepTakesTheSmallerOneAtAHalfway) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in, out;
  } cases[] = {{0.875f, 0.75f}, {1.125f, 1.0f}, {1.75f, 1.5f}, {1.76f, 2.0f}, {3.0f, 2.0f},
               {0.1f, 0.75f},   {nan, 0.75f},   {1.25f, 1.25f}, {-5.0f, 0.75f}};
  for (const auto& c : cases) EXPECT_EQ(nearest_zoom(c.in), c.out) << c.in;
}

TEST(Zoom, SizeSnapsTheGeometricMeanOfBothSides) {
  const struct {
    float bw, bh;
    double w, h;
    float out;
  } cases[] = {
      {1120, 570, 1680, 855, 1.5f},  // both sides 1.5
      {1120, 570, 1120, 1140, 1.5f}, // only the height doubles: sqrt(2)
      {1120, 570, 0, 855, 0.75f},    // sqrt(0)
      {0, 570, 1120, 570, 1.0f},     // infinite ratio
      {0, 0, 0, 0, 1.0f},            // NaN ratio
      {1120, 570, 840, 427.5, 0.75f},
  };
  // For example, 1120x1140 against a 1120x570 base gives ratios 1 and 2, whose geometric mean of
  // about 1.414 is nearer 1.5 than 1.25.
  for (const auto& c : cases) EXPECT_EQ(zoom_for_size(c.bw, c.bh, c.w, c.h), c.out) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace quillframe_host_native::zoom
