/*
 * Checks the trace renderer against a reference that works out every clip pixel on its own. The
 * tests also pin down the renderer's tables, their caching, the line ends, dashes, and how it
 * handles non-finite or far-off input. draw_slowly reads the same glow and end-fade tables from a
 * Trace built with make, so the comparison tests how the renderer finds and blends pixels, not how
 * it builds the tables. The remaining tests read single pixels of small black maps, with values
 * that follow from the scope style: width 1.3, glow ceiling 0.3 and colour 111, 224, 196.
 */
#include "orvane-ui/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "quillframe-base/numeric.h"

namespace orvane_ui::trace {
namespace {

using quillframe_core::geom::IRect;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;

// The same style the scope tests use for their glowing trace.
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

// Every pixel of the clip evaluated on its own against every segment: the
// distance field, glow and core alphas, end fades, dash coverage and blend,
// with none of the renderer's column search or row limits.
void draw_slowly(Pixmap& target, const std::vector<TracePoint>& pts, const TraceStyle& st, const IRect& clip,
                 float scale) {
  namespace num = quillframe_base::num;
  // Only the tables are shared with the renderer under test.
  Trace tables;
  tables.make(st.glow, st.width, scale);
  const auto& glow_table = tables.glow_table();
  const auto& fade_table = tables.end_fade_table();
  const float reach = tables.reach(), half = tables.half_width(), offset = tables.end_fade_offset();
  // The tables hold 16 entries per pixel. Before the table starts the fade is 0, and past its end
  // it is 1.
  const auto fade = [&](float t) {
    if (t < 0) return 0.0f;
    const auto i = static_cast<std::size_t>(std::floor(t * 16));
    return i >= fade_table.size() ? 1.0f : fade_table[i];
  };
  // before[i] is the arc length up to point i. It places the nearest point along the line for
  // dashes.
  std::vector<float> before;
  float arc = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    before.push_back(arc);
    const float dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
    arc += std::sqrt(dx * dx + dy * dy);
  }
  // The clip is cut down to the map, so clip parts off the map are never visited.
  const int x0 = std::max(clip.x, 0), x1 = std::min<int>(static_cast<int>(target.width()), clip.x + clip.w);
  const int y0 = std::max(clip.y, 0), y1 = std::min<int>(static_cast<int>(target.height()), clip.y + clip.h);
  for (int col = x0; col < x1; ++col)
    for (int row = y0; row < y1; ++row) {
      const float px = static_cast<float>(col) + 0.5f, py = static_cast<float>(row) + 0.5f;
      float best = std::numeric_limits<float>::infinity(), best_arc = 0;
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const float dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
        const float rx = px - pts[i].x, ry = py - pts[i].y;
        // Projects the pixel centre onto segment i, clamped to the segment's ends. The 1e-12 floor
        // makes a zero-length segment act as a point instead of dividing by zero.
        const float t = num::clamp((rx * dx + ry * dy) * (1.0f / num::max(dx * dx + dy * dy, 1e-12f)), 0.0f, 1.0f);
        const float d2 = (rx - t * dx) * (rx - t * dx) + (ry - t * dy) * (ry - t * dy);
        // Only a strictly smaller distance wins, so on a tie the earlier segment keeps the pixel
        // and its arc position.
        if (d2 < best) {
          best = d2;
          best_arc = before[i] + t * std::sqrt(dx * dx + dy * dy);
        }
      }
      // Written as a negation so that a NaN distance is skipped too.
      if (!(best < reach * reach)) continue;
      const float dist = std::sqrt(best);
      const auto g = static_cast<std::size_t>(std::floor(dist * 16));
      const float x_first = pts.front().x, x_last = pts.back().x;
      // The end fades work along x only, from the x of the first and last points, shifted by the
      // table offset. With offset 6, a pixel 6 past the end reads entry 0, and the end point
      // itself reads entry 96.
      const float glow = (g < glow_table.size() ? glow_table[g] : 0.0f) * fade(px - x_first + offset) *
                         fade(x_last - px + offset) * st.opacity;
      // Core coverage is half width + 0.5 - distance, clamped to 0..1, and it is cut off within
      // half a pixel past each end in x. At distance 0 with half width 0.65 it is 1.
      float core = num::clamp(half + 0.5f - dist, 0.0f, 1.0f) * num::clamp(x_last - px + 0.5f, 0.0f, 1.0f) *
                   num::clamp(px - x_first + 0.5f, 0.0f, 1.0f) * st.opacity;
      if (st.dashed) {
        const float period = (st.dash_on + st.dash_off) * scale, on = st.dash_on * scale;
        float b = std::fmod(best_arc, period);
        if (b < 0) b += period;
        // u is the signed distance to the nearest dash edge, positive inside the on part. With on
        // 4 and off 3, b 1.5 gives 1.5 (full coverage) and b 5.5 gives -1.5 (none).
        const float u = b < on ? std::min(on - b, b) : -std::min(period - b, b - on);
        core *= num::clamp(u + 0.5f, 0.0f, 1.0f);
      }
      std::uint8_t* p = target.row(static_cast<std::uint32_t>(row)).data() + 4 * col;
      const std::size_t channel[4] = {quillframe_core::paint::kRed, quillframe_core::paint::kGreen,
                                      quillframe_core::paint::kBlue, quillframe_core::paint::kAlpha};
      const float goal[4] = {static_cast<float>(st.r), static_cast<float>(st.g), static_cast<float>(st.b), 255};
      // Two blends in turn: first toward the colour by the glow, then toward it by the core, with
      // alpha heading for 255. channel maps each goal to its byte in the pixel.
      for (int c = 0; c < 4; ++c) {
        const float v = p[channel[c]];
        const float t = v + (goal[c] - v) * glow;
        p[channel[c]] = static_cast<std::uint8_t>(num::clamp(std::round(t + (goal[c] - t) * core), 0.0f, 255.0f));
      }
    }
}

TEST(Trace, EveryPixelTakesItsColourFromItsNearestSegment) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int trial = 0; trial < 120; ++trial) {
    TraceStyle s = scope_style();
    // Odd trials drop the glow, every third trial is dashed, every fifth uses opacity 0.6, and the
    // scale cycles through 2, 1.5, 1, 1.
    if (trial % 2) s.glow.reset();
    s.dashed = trial % 3 == 0;
    s.dash_on = 4;
    s.dash_off = 3;
    s.opacity = trial % 5 == 0 ? 0.6f : 0.95f;
    const float scale = trial % 4 == 0 ? 2.0f : (trial % 4 == 1 ? 1.5f : 1.0f);
    // Steep, shallow and nearly vertical runs of points, partly off the map.
    std::vector<TracePoint> pts;
    float x = -5 + 10 * unit(rng);
    // Every seventh trial steps less than a pixel in x, which gives steep, nearly vertical runs.
    const float step = trial % 7 == 0 ? 0.9f : 12.0f;
    // Each trial has 2 to 41 points.
    for (int i = 0; i < 2 + trial % 40; ++i) {
      pts.push_back({x, -5 + 60 * unit(rng)});
      x += step * unit(rng);
    }
    // The clip may start at -5 and reach past the 80 x 50 map.
    const IRect clip{static_cast<int>(unit(rng) * 10) - 5, static_cast<int>(unit(rng) * 10) - 5,
                     70 + static_cast<int>(unit(rng) * 20), 40 + static_cast<int>(unit(rng) * 20)};
    auto fast = blank(80, 50, {10, 20, 30, 255});
    auto slow = blank(80, 50, {10, 20, 30, 255});
    Trace t;
    t.draw(fast, pts, s, clip, scale);
    draw_slowly(slow, pts, s, clip, scale);
    // Within one step of a channel: the two may round a dash position apart.
    for (std::size_t i = 0; i < fast.data().size(); ++i)
      ASSERT_LE(std::abs(int{fast.data()[i]} - int{slow.data()[i]}), 1) << "trial " << trial << ", byte " << i;
  }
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
  // Entry 0 is at distance 0 and holds the ceiling itself. Entries never rise with distance.
  EXPECT_FLOAT_EQ(t.glow_table().front(), 0.3f);
  EXPECT_GE(t.glow_table().back() * 255, 0.5f) << "trailing entries below half a step are dropped";
  for (std::size_t k = 1; k < t.glow_table().size(); ++k) ASSERT_LE(t.glow_table()[k], t.glow_table()[k - 1]);
  EXPECT_FLOAT_EQ(t.half_width(), 0.65f);
  // reach is where the glow table ends: its last index divided by 16 entries per pixel.
  EXPECT_FLOAT_EQ(t.reach(), static_cast<float>(t.glow_table().size() - 1) / 16);

  // Without glow both tables are empty, and reach depends on width and scale alone: 2.3 for width
  // 1.3 at scale 2.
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
  // The second draw with the same style and scale reuses the tables.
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
  // y 14.5 is the centre of row 14.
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
  // At 15.5 past the end the fade index is negative, so nothing is drawn there.
  EXPECT_EQ(px.pixel(75, 14), (PremultipliedRgba8{0, 0, 0, 255}));
  // Pixel 19's centre is 0.5 before x 20, so its core coverage is 0 and only glow remains.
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
  // Along a horizontal line that starts at x 0, the arc position is the pixel centre's x, and the
  // period at scale 1 is 7.
  t.draw(px, {{0, 4.5f}, {60, 4.5f}}, s, {0, 0, 60, 10}, 1);
  // Arc position 1.5 is on (the middle of the first dash), 5.5 is off.
  EXPECT_EQ(px.pixel(1, 4).r, 255);
  // 5.5 is 1.5 into the off part, so the coverage is 0.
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
  // No paint is expected from either segment that touches the NaN point; only the first segment
  // has finite ends.
  t.draw(px, {{0, 4.5f}, {20, 4.5f}, {nan, 5}, {40, 15}}, s, {0, 0, 40, 20}, 1);
  EXPECT_EQ(px.pixel(10, 4).r, 255) << "the finite segment is drawn";
  for (std::uint32_t x = 21; x < 40; ++x)
    for (std::uint32_t y = 6; y < 20; ++y) ASSERT_EQ(px.pixel(x, y).r, 0) << x << "," << y;

  auto untouched = blank(40, 20);
  // Infinite points, a span whose length overflows float, all-NaN points, a single point, and no
  // points at all.
  for (const auto& pts : std::vector<std::vector<TracePoint>>{
           {{inf, 5}, {inf, 6}}, {{-3e38f, 5}, {3e38f, 5}}, {{nan, nan}, {nan, nan}}, {{5, 5}}, {}}) {
    t.draw(untouched, pts, s, {0, 0, 40, 20}, 1);
  }
  TraceStyle bad = s;
  bad.width = nan;
  // A NaN width, an infinite blur and a NaN scale must likewise leave every byte as it was.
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
  // The line on row 14 runs across the whole map but may change only the 10..20 square.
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
