/*
 * Tests the theme helpers: the close button's arm length and how the button paints at rest and on
 * hover, and theme::with making a theme current for the length of a call, returning the call's
 * value and restoring the previous theme even when the call throws.
 */
#include "quillframe/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "quillframe-core/pixmap.h"

namespace quillframe {
namespace {

TEST(Theme, CloseButtonCrossesItsBoxInTheThemeColours) {
  using quillframe_core::geom::Rect;
  using quillframe_core::paint::Pixmap;
  using quillframe_core::paint::PremultipliedRgba8;
  using quillframe_core::paint::Transform;
  EXPECT_EQ(theme::close_arm({0, 0, 10, 10}), 2.5f);
  EXPECT_EQ(theme::close_arm({0, 0, 20, 30}), 4.0f);
  // With a NaN width the result follows the height (30 gives 6.0); with both NaN it falls back to
  // 2.5, the same as a 10 by 10 box.
  EXPECT_EQ(theme::close_arm({0, 0, NAN, 30}), 6.0f);
  EXPECT_EQ(theme::close_arm({0, 0, NAN, NAN}), 2.5f);

  const auto render = [](bool hovered) {
    Pixmap pm = *Pixmap::create(24, 24);
    pm.fill({0, 0, 0, 0});
    theme::draw_close(pm, Rect{2, 2, 20, 20}, hovered, Transform::identity());
    return pm;
  };
  const Pixmap rest = render(false), hover = render(true);
  // The arms run through the centre (12, 12) to 4 pixels out on the diagonals.
  EXPECT_EQ(rest.pixel(11, 11).a, 255);
  EXPECT_EQ(rest.pixel(11, 11), (PremultipliedRgba8{180, 180, 186, 255}));
  EXPECT_EQ(rest.pixel(12, 8), (PremultipliedRgba8{}));  // between the upper arms
  EXPECT_EQ(rest.pixel(4, 4), (PremultipliedRgba8{}));   // past the arm's end
  EXPECT_EQ(hover.pixel(11, 11), (PremultipliedRgba8{237, 237, 237, 255}));
  // Hovering paints a faint premultiplied highlight (alpha 18) over the box, which starts at x 2,
  // so pixel 0 stays clear.
  EXPECT_EQ(hover.pixel(4, 12), (PremultipliedRgba8{18, 18, 18, 18}));  // the hover highlight
  EXPECT_EQ(hover.pixel(0, 12), (PremultipliedRgba8{}));
}

TEST(Theme, WithMakesItsThemeCurrentAndPutsThePreviousBackEvenOnUnwind) {
  const theme::Theme defaults;
  EXPECT_EQ(theme::current(), defaults);
  theme::Theme outer, inner;
  outer[theme::kText] = {1, 2, 3, 4};
  inner[theme::kText] = {5, 6, 7, 8};
  // with returns whatever its callable returns, here 1.
  const int depth = theme::with(outer, [&] {
    EXPECT_EQ(theme::current(), outer);
    // The throw must pass out through the inner with, which still restores the outer theme before
    // the exception reaches EXPECT_THROW.
    EXPECT_THROW(theme::with(inner, [&] {
                   EXPECT_EQ(theme::current(), inner);
                   throw std::runtime_error("painter failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(theme::current(), outer);
    return 1;
  });
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(theme::current(), defaults);
}

}  // namespace
}  // namespace quillframe
