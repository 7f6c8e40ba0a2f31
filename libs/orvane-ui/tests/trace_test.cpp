#include "orvane-ui/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvane_ui::trace {
namespace {

using quillframe_core::geom::IRect;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;

TraceStyle scope_style() {
  TraceStyle s;
  s.glow = Glow{2.5f, 2.0f, 0.75f, 0.3f};
  s.width = 1.3f;
  s.r = 111;
  s.g = 224;
  s.b = 196;
  return s;
}

Pixmap blank(std::uint32_t w, std::uint32_t h, PremultipliedRgba8 fill = {0, 0, 0, 255}) {
  auto p = Pixmap::create(w, h);
  p->fill(fill);
  return std::move(*p);
}

TEST(Trace, GlowTablesOfTheScopeStyle) {
  Trace t;
  const TraceStyle s = scope_style();
  t.make(s.glow, s.width, 1);
  // Blur radius 2 device pixels: the end fade rises over 3 x 32 samples.
  EXPECT_EQ(t.end_fade_table().size(), 6u * 32 + 1);
  EXPECT_FLOAT_EQ(t.end_fade_offset(), 6.0f);
  EXPECT_NEAR(t.end_fade_table()[96], 0.5f, 0.02f);
  EXPECT_NEAR(t.end_fade_table().front(), 0.0f, 1e-4f);
  EXPECT_NEAR(t.end_fade_table().back(), 1.0f, 1e-3f);
  ASSERT_FALSE(t.glow_table().empty());
  float peak = 0;
  for (float g : t.glow_table()) peak = std::fmax(peak, g);
  EXPECT_FLOAT_EQ(peak, 0.3f) << "the glow is limited to its ceiling";
  EXPECT_FLOAT_EQ(t.glow_table().front(), 0.3f);
  EXPECT_GE(t.glow_table().back() * 255, 0.5f) << "trailing entries below half a step are dropped";
  for (std::size_t k = 1; k < t.glow_table().size(); ++k) ASSERT_LE(t.glow_table()[k], t.glow_table()[k - 1]);
  EXPECT_FLOAT_EQ(t.half_width(), 0.65f);
  EXPECT_FLOAT_EQ(t.reach(), static_cast<float>(t.glow_table().size() - 1) / 16);

  t.make(std::nullopt, 1.3f, 2);
  EXPECT_TRUE(t.glow_table().empty());
  EXPECT_TRUE(t.end_fade_table().empty());
  EXPECT_FLOAT_EQ(t.reach(), 2.3f);
}

TEST(Trace, RebuildsItsTablesOnlyWhenStyleOrScaleChange) {
  Trace t;
  auto px = blank(40, 20);
  const std::vector<TracePoint> pts = {{2, 10}, {38, 10}};
  t.draw(px, pts, scope_style(), {0, 0, 40, 20}, 1);
  t.draw(px, pts, scope_style(), {0, 0, 40, 20}, 1);
  EXPECT_EQ(t.builds(), 1u);
  t.draw(px, pts, scope_style(), {0, 0, 40, 20}, 2);
  t.draw(px, pts, scope_style(), {0, 0, 40, 20}, 2);
  EXPECT_EQ(t.builds(), 2u) << "a zoom change rebuilds once";
  TraceStyle thin = scope_style();
  thin.width = 1;
  t.draw(px, pts, thin, {0, 0, 40, 20}, 2);
  EXPECT_EQ(t.builds(), 3u);
}

TEST(Trace, CoreGlowAndEndFadeOfAHorizontalLine) {
  Trace t;
  auto px = blank(80, 30);
  const TraceStyle s = scope_style();
  t.draw(px, {{20, 14.5f}, {60, 14.5f}}, s, {0, 0, 80, 30}, 1);
  // The pixel centred on the line is the colour; the glow below the core
  // covers towards the opaque colour.
  EXPECT_EQ(px.pixel(40, 14), (PremultipliedRgba8{111, 224, 196, 255}));
  // One pixel off the core (distance 1, half width 0.65): only glow, at most 0.3.
  const auto off = px.pixel(40, 16);
  EXPECT_GT(off.g, 0);
  EXPECT_LE(off.g, 0.3 * 224 + 1);
  // Far away nothing changes.
  EXPECT_EQ(px.pixel(40, 2), (PremultipliedRgba8{0, 0, 0, 255}));
  // Past the ends: the core stops within half a pixel, the glow fades over a
  // few pixels.
  EXPECT_LT(px.pixel(61, 14).g, 0.3 * 224 * 0.5) << "no core 1.5 px past the end, a fading glow";
  EXPECT_GT(px.pixel(61, 14).g, 0);
  EXPECT_EQ(px.pixel(75, 14), (PremultipliedRgba8{0, 0, 0, 255}));
  EXPECT_LT(px.pixel(19, 14).g, px.pixel(40, 14).g);
}

TEST(Trace, DashesAlternateAlongTheLine) {
  Trace t;
  auto px = blank(60, 10);
  TraceStyle s;
  s.dashed = true;
  s.dash_on = 4;
  s.dash_off = 3;
  s.width = 1.2f;
  s.r = 255;
  t.draw(px, {{0, 4.5f}, {60, 4.5f}}, s, {0, 0, 60, 10}, 1);
  // Arc position 1.5 is on (the middle of the first dash), 5.5 is off.
  EXPECT_EQ(px.pixel(1, 4).r, 255);
  EXPECT_EQ(px.pixel(5, 4).r, 0);
  EXPECT_EQ(px.pixel(8, 4).r, 255) << "the second dash starts at 7";
}

TEST(Trace, NonFiniteInputDrawsNothingForItsSegment) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Trace t;
  auto px = blank(40, 20);
  TraceStyle s;
  s.r = 255;
  s.width = 1;
  t.draw(px, {{0, 4.5f}, {20, 4.5f}, {nan, 5}, {40, 15}}, s, {0, 0, 40, 20}, 1);
  EXPECT_EQ(px.pixel(10, 4).r, 255) << "the finite segment is drawn";
  for (std::uint32_t x = 21; x < 40; ++x)
    for (std::uint32_t y = 6; y < 20; ++y) ASSERT_EQ(px.pixel(x, y).r, 0) << x << "," << y;

  auto untouched = blank(40, 20);
  for (const auto& pts : std::vector<std::vector<TracePoint>>{
           {{inf, 5}, {inf, 6}}, {{-3e38f, 5}, {3e38f, 5}}, {{nan, nan}, {nan, nan}}, {{5, 5}}, {}}) {
    t.draw(untouched, pts, s, {0, 0, 40, 20}, 1);
  }
  TraceStyle bad = s;
  bad.width = nan;
  t.draw(untouched, {{0, 5}, {40, 5}}, bad, {0, 0, 40, 20}, 1);
  bad = scope_style();
  bad.glow->blur = inf;
  t.draw(untouched, {{0, 5}, {40, 5}}, bad, {0, 0, 40, 20}, 1);
  t.draw(untouched, {{0, 5}, {40, 5}}, s, {0, 0, 40, 20}, nan);
  const auto fresh = blank(40, 20);
  EXPECT_TRUE(std::equal(untouched.data().begin(), untouched.data().end(), fresh.data().begin()));
}

TEST(Trace, NeverWritesOutsideTheClipOrThePixelMap) {
  Trace t;
  auto px = blank(30, 30);
  const TraceStyle s = scope_style();
  // Far outside the map in every direction, and a clip that is larger than it.
  t.draw(px, {{-100, -50}, {15, 15}, {200, 400}}, s, {-1000, -1000, 5000, 5000}, 3);
  t.draw(px, {{-1e9f, 15}, {1e9f, 15}}, s, {10, 10, 10, 10}, 1);
  // Within the clip only: a line through the whole map with a clip of 10..20.
  auto clipped = blank(30, 30);
  t.draw(clipped, {{0, 14.5f}, {30, 14.5f}}, s, {10, 10, 10, 10}, 1);
  for (std::uint32_t y = 0; y < 30; ++y)
    for (std::uint32_t x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      if (!inside) {
        ASSERT_EQ(clipped.pixel(x, y), (PremultipliedRgba8{0, 0, 0, 255})) << x << "," << y;
      }
    }
  EXPECT_EQ(clipped.pixel(15, 14).g, 224);
}

}  // namespace
}  // namespace orvane_ui::trace
