#include "quillframe/tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/lettering.h"
#include "quillframe/theme.h"

namespace quillframe::tooltip {
namespace {

using quillframe_core::geom::Rect;

TEST(Lettering, SharedHandsOutTheThreadsOneFaceAndCache) {
  const Lettering a = Lettering::shared();
  const Lettering b = Lettering::shared();
  EXPECT_EQ(a.face, b.face);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.face->id(), 0u);
  a.text->borrow_mut()->width(*a.face, "x", 11, 1);
  EXPECT_GE(b.text->borrow()->cached_glyphs(), 1u) << "one cache behind both handles";

  Lettering other;
  std::thread([&] { other = Lettering::shared(); }).join();
  EXPECT_NE(other.face, a.face) << "each thread builds its own";
  EXPECT_NE(other.text, a.text);
}

struct Placement {
  const char* what;
  Rect anchor;
  float frame_w, frame_h;
};

TEST(Tip, SitsBelowItsAnchorOrAboveWhenThereIsNoRoom) {
  const Lettering lettering = Lettering::shared();
  const auto m = lettering.face->line_metrics(11);
  const float h = m.ascent - m.descent + 6;
  const std::string text = "Amp Attack: 12 ms";
  const float w = lettering.text->borrow_mut()->width(*lettering.face, text, 11, 1.5f) + 12;

  const Tip below(text, {100, 200, 40, 30}, lettering, 1120, 570, 1.5f);
  EXPECT_EQ(below.rect(), (Rect{120 - w / 2, 234, w, h}));
  EXPECT_EQ(below.origin().x, 120 - w / 2 + 6);
  EXPECT_FLOAT_EQ(below.origin().y, 234 + 3 + m.ascent);
  EXPECT_EQ(below.text(), text);

  // A control at the bottom edge of the faceplate.
  const Tip above(text, {100, 540, 40, 30}, lettering, 1120, 570, 1.5f);
  EXPECT_FLOAT_EQ(above.rect().y, 540 - 4 - h);
  // Exactly fitting below still goes below.
  const float fits = 570 - 2 - h - 4 - 30;
  EXPECT_FLOAT_EQ(Tip(text, {100, fits, 40, 30}, lettering, 1120, 570, 1.5f).rect().y, fits + 34);
  // Neither above nor below fits: stays 2 from the top.
  EXPECT_EQ(Tip(text, {100, 5, 40, 2}, lettering, 1120, 20, 1.5f).rect().y, 2);

  // A control at the right edge: ends 2 before the frame's edge.
  const Tip right(text, {1100, 100, 20, 20}, lettering, 1120, 570, 1.5f);
  EXPECT_FLOAT_EQ(right.rect().x + right.rect().w, 1118);
  // A control at the left edge: starts 2 in.
  EXPECT_EQ(Tip(text, {0, 100, 4, 20}, lettering, 1120, 570, 1.5f).rect().x, 2);
  // Wider than the frame: starts at 2.
  const Tip wide(std::string(200, 'W'), {50, 100, 20, 20}, lettering, 300, 570, 1);
  EXPECT_GT(wide.rect().w, 300);
  EXPECT_EQ(wide.rect().x, 2);
  // A NaN anchor lands at the right edge, then no further left than 2.
  EXPECT_FLOAT_EQ(Tip(text, {NAN, 100, 20, 20}, lettering, 1120, 570, 1.5f).rect().x, 1118 - w);
}

TEST(Tip, DrawsABoxInTheCurrentThemeWithItsText) {
  using quillframe_core::paint::Pixmap;
  using quillframe_core::paint::PremultipliedRgba8;
  using quillframe_core::paint::Transform;
  Tip tip("Init", {20, 10, 30, 10}, Lettering::shared(), 200, 100, 2);
  const Rect r = tip.rect();
  const auto device = [](float v) { return static_cast<std::uint32_t>(v * 2); };
  const auto render = [&] {
    Pixmap pm = *Pixmap::create(400, 200);
    pm.fill({0, 0, 0, 0});
    tip.draw(pm, Transform::from_scale(2, 2));
    return pm;
  };

  const Pixmap pm = render();
  // The left margin is filled, the area around the box untouched.
  EXPECT_EQ(pm.pixel(device(r.x + 3), device(r.y + r.h / 2)), (PremultipliedRgba8{24, 24, 27, 255}));
  EXPECT_EQ(pm.pixel(device(r.x) - 2, device(r.y + r.h / 2)), (PremultipliedRgba8{}));
  EXPECT_EQ(pm.pixel(device(r.x + r.w / 2), device(r.y + r.h) + 1), (PremultipliedRgba8{}));
  // Somewhere in the text the text colour shows at full coverage.
  bool text_shown = false;
  for (std::uint32_t y = device(r.y); y < device(r.y + r.h); ++y)
    for (std::uint32_t x = device(r.x); x < device(r.x + r.w); ++x)
      text_shown |= pm.pixel(x, y) == PremultipliedRgba8{237, 237, 237, 255};
  EXPECT_TRUE(text_shown);

  theme::Theme blue;
  blue[theme::kFill] = {0, 0, 255, 255};
  const Pixmap themed = theme::with(blue, render);
  EXPECT_EQ(themed.pixel(device(r.x + 3), device(r.y + r.h / 2)), (PremultipliedRgba8{0, 0, 255, 255}));
}

}  // namespace
}  // namespace quillframe::tooltip
