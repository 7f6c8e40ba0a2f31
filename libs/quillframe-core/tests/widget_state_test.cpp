/*
 * Checks FaderGeometry's mapping between a value in 0..1 and the cap's rectangle: value_at must
 * undo cap_at, out-of-range values must clamp, and zero travel must not divide by zero.
 */
#include "quillframe-core/widget_state.h"

#include <gtest/gtest.h>

namespace quillframe_core::widget {
namespace {

TEST(FaderGeometry, CapAndValueAtAreInverseOverTravel) {
  const FaderGeometry g = FaderGeometry::of({100, 20, 18, 62});
  // A 10.8 cap in a 62-high rect leaves 51.2 of travel, so value 0 puts the cap top at 20 + 51.2.
  EXPECT_FLOAT_EQ(g.cap, 10.8f);
  EXPECT_EQ(g.cap_at(0), (geom::Rect{100, 20 + 51.2f, 18, 10.8f}));
  EXPECT_EQ(g.cap_at(1.5f).y, 20.0f);
  EXPECT_EQ(g.cap_at(-1).y, g.cap_at(0).y);
  // value_at reads the cap's centre, so half the cap is added before inverting.
  for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_NEAR(g.value_at(g.cap_at(v).y + g.cap / 2), v, 1e-6f);
  EXPECT_EQ(g.value_at(0), 1.0f);
  EXPECT_EQ(g.value_at(500), 0.0f);
}

TEST(FaderGeometry, DegenerateTravelIsOnePixel) {
  // The cap fills the whole height, so travel is taken as 1 pixel. cap_at(0) then sits at y 1, and
  // value_at(2.5) gives 1 - (2.5 - 2) / 1 = 0.5.
  const FaderGeometry g{0, 0, 10, 4, 4};
  EXPECT_EQ(g.cap_at(0).y, 1.0f);
  EXPECT_EQ(g.value_at(2.5f), 0.5f);
}

}  // namespace
}  // namespace quillframe_core::widget
