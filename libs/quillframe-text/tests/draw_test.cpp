/*
 * Checks Text::draw and draw_clipped against a reference image built in the test. Glyphs from the
 * same cache are placed at pens summed from their advances and blended with an integer source-over
 * model, then compared pixel by pixel. laid_out supplies the pens, expect_drawn builds and
 * compares the expected image, and expect_untouched checks that nothing changed. The cases cover
 * colours under a transform, clipping, kerning, and text placed far off the target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "font_tables.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-text/text.h"

namespace quillframe_text {
namespace {

using quillframe_core::paint::Color;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using quillframe_core::paint::Transform;

// The ink as premultiplied 0–255 channels, the form blend expects.
struct Ink {
  std::uint32_t r, g, b, a;
};

// The blend of one coverage value over a premultiplied pixel, in integers.
PremultipliedRgba8 blend(PremultipliedRgba8 dst, std::uint32_t k, Ink ink) {
  if (k == 0) return dst;
  // sa is the ink's alpha scaled by coverage with rounding, and n is the share of the destination
  // that remains. Each channel is capped at the new alpha so the result stays premultiplied.
  const std::uint32_t sa = (k * ink.a + 127) / 255, n = 255 - sa;
  const std::uint32_t a = std::min<std::uint32_t>(255, (dst.a * n + 127) / 255 + sa);
  const auto mix = [&](std::uint32_t c, std::uint32_t src) {
    return static_cast<std::uint8_t>(std::min({255u, (c * n + 127) / 255 + (k * src + 127) / 255, a}));
  };
  return {mix(dst.r, ink.r), mix(dst.g, ink.g), mix(dst.b, ink.b), static_cast<std::uint8_t>(a)};
}

Pixmap filled(std::uint32_t w, std::uint32_t h, PremultipliedRgba8 p) {
  Pixmap pm = *Pixmap::create(w, h);
  pm.fill(p);
  return pm;
}

struct Placed {
  char32_t ch;
  float pen;  // device pixels
};

// The pens of `text` from `pen` on, advancing without kerning.
std::vector<Placed> laid_out(Text& cache, const Face& face, std::u32string_view text, float px, float pen) {
  std::vector<Placed> out;
  for (char32_t ch : text) {
    out.push_back({ch, pen});
    pen += cache.glyph(face, ch, px).advance;
  }
  return out;
}

// Every pixel as the placed glyphs would make it over `bg`, blended only
// inside [x0, x1) x [y0, y1).
void expect_drawn(const Pixmap& pm, PremultipliedRgba8 bg, Text& cache, const Face& face,
                  const std::vector<Placed>& glyphs, float px, std::int32_t baseline, Ink ink, std::int32_t x0,
                  std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  Pixmap expected = filled(pm.width(), pm.height(), bg);
  for (const Placed& p : glyphs) {
    const Glyph& g = cache.glyph(face, p.ch, px);
    // The pen is rounded to a whole device pixel before xmin is added. top turns ymin, which is
    // measured up from the baseline, into a row counted down from the top of the pixmap.
    const std::int32_t left = static_cast<std::int32_t>(std::round(p.pen)) + g.xmin;
    const std::int32_t top = baseline - (g.ymin + g.height);
    for (std::int32_t r = 0; r < g.height; ++r)
      for (std::int32_t c = 0; c < g.width; ++c) {
        const std::int32_t x = left + c, y = top + r;
        // Pixels outside the rectangle keep the background, which is how clipped draws are
        // checked.
        if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
        expected.set_pixel(x, y, blend(expected.pixel(x, y), g.coverage[r * g.width + c], ink));
      }
  }
  int wrong = 0;
  for (std::uint32_t y = 0; y < pm.height(); ++y)
    for (std::uint32_t x = 0; x < pm.width(); ++x)
      if (pm.pixel(x, y) != expected.pixel(x, y) && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
  EXPECT_EQ(wrong, 0);
}

void expect_untouched(const Pixmap& pm, PremultipliedRgba8 bg) {
  int wrong = 0;
  for (std::uint32_t y = 0; y < pm.height(); ++y)
    for (std::uint32_t x = 0; x < pm.width(); ++x) wrong += pm.pixel(x, y) != bg;
  EXPECT_EQ(wrong, 0);
}

class TextDraw : public ::testing::Test {
 protected:
  Face face{JOST_MEDIUM, 0};
  Text text;
};

TEST_F(TextDraw, BlendsGlyphCoverageAtThePenAndBaseline) {
  struct Case {
    const char* what;
    Color colour;
    PremultipliedRgba8 bg;
    Ink ink;
  } cases[] = {
      {"opaque over opaque", {1, 0.5f, 0, 1}, {10, 20, 30, 255}, {255, 128, 0, 255}},
      {"half-transparent red", {1, 0, 0, 0.5f}, {0, 0, 0, 0}, {128, 0, 0, 128}},
      {"out-of-range colour", {2, -1, NAN, 0.25f}, {40, 40, 40, 80}, {128, 0, 0, 64}},
  };
  // Scale 1.25 with offset (3, -2) takes the logical pen 4.3 to 4.3 x 1.25 + 3 = 8.375 device
  // pixels. The baseline 20 goes to 23, and size 16 becomes 20 px.
  const Transform t = Transform::from_row(1.25f, 0, 0, 1.25f, 3, -2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixmap pm = filled(120, 40, c.bg);
    const float end = text.draw(pm, "Hag", {face, c.colour, 16}, t, 4.3f, 20);
    expect_drawn(pm, c.bg, text, face, laid_out(text, face, U"Hag", 20, 4.3f * 1.25f + 3), 20, 23, c.ink, 0, 0, 120,
                 40);
    // The returned pen is logical: the start plus the width measured at the same size and scale.
    EXPECT_FLOAT_EQ(end, 4.3f + text.width(face, "Hag", 16, 1.25f));
  }
  // Full coverage in an opaque colour is exactly the colour.
  Pixmap pm = filled(60, 40, {9, 9, 9, 255});
  text.draw(pm, "l", {face, {0, 1, 0, 1}, 30}, Transform::identity(), 10, 30);
  const Glyph& l = text.glyph(face, U'l', 30);
  // This pixel is the middle of the stem, half the glyph's height above the baseline at 30, and it
  // is fully covered.
  EXPECT_EQ(pm.pixel(10 + l.xmin + l.width / 2, 30 - l.height / 2), (PremultipliedRgba8{0, 255, 0, 255}));
}

TEST_F(TextDraw, ClipKeepsEveryPixelOutsideItUntouched) {
  const PremultipliedRgba8 bg{0, 0, 0, 0};
  const Color white{1, 1, 1, 1};
  const Transform t = Transform::from_scale(2, 2);
  Pixmap full = filled(200, 50, bg);
  const float unclipped = text.draw(full, "Wavy", {face, white, 14}, t, 5, 18);

  // Clip (12, 8)-(30, 15) logical is device columns 24..60, rows 16..30.
  Pixmap pm = filled(200, 50, bg);
  // Clipping changes only which pixels are written, not the returned end pen.
  EXPECT_EQ(text.draw_clipped(pm, "Wavy", {face, white, 14}, t, 5, 18, ClipBox{12, 8, 30, 15}), unclipped);
  // Scale 2 puts the pen at 10, the baseline at 36 and the glyph size at 28 device pixels.
  expect_drawn(pm, bg, text, face, laid_out(text, face, U"Wavy", 28, 10), 28, 36, {255, 255, 255, 255}, 24, 16, 60,
               30);
  // Inside the clip, every pixel also matches the unclipped draw exactly.
  for (std::uint32_t y = 16; y < 30; ++y)
    for (std::uint32_t x = 24; x < 60; ++x) ASSERT_EQ(pm.pixel(x, y), full.pixel(x, y));

  struct Reject {
    const char* what;
    ClipBox clip;
  } rejects[] = {
      {"clip ends left of the text", {0, 0, 4, 50}},
      {"baseline far below the clip", {0, 0, 100, 3}},
      {"clip far below the baseline", {0, 40, 100, 50}},
      {"clip off the target", {150, 0, 300, 50}},
      {"inverted clip", {30, 15, 12, 8}},
  };
  // Each of these clips leaves no pixel to draw, yet the end pen returned is still the unclipped
  // one.
  for (const auto& r : rejects) {
    Pixmap none = filled(200, 50, bg);
    EXPECT_EQ(text.draw_clipped(none, "Wavy", {face, white, 14}, t, 5, 18, r.clip), unclipped) << r.what;
    expect_untouched(none, bg);
  }
}

TEST_F(TextDraw, PenIncludesKerningAndTextOffTheMapIsHarmless) {
  const Face plain(JOST_MEDIUM, 0);
  const auto a = static_cast<std::uint16_t>(plain.glyph_index(U'A'));
  const auto v = static_cast<std::uint16_t>(plain.glyph_index(U'V'));
  const auto bytes = font_tables::with_table(JOST_MEDIUM, font_tables::kern_table({{a, v, -150}}));
  const Face kerned(bytes, 1);
  Pixmap pm = filled(80, 30, {0, 0, 0, 0});
  const Transform t = Transform::from_row(1.5f, 0, 0, 1.5f, 2, 0);
  const float end = text.draw(pm, "AV", {kerned, {1, 1, 1, 1}, 11}, t, 3, 15);
  EXPECT_FLOAT_EQ(end, 3 + text.width(kerned, "AV", 11, 1.5f));
  EXPECT_LT(end, 3 + text.width(plain, "AV", 11, 1.5f));
  // The V sits left of its unkerned place by the pair's kerning at 16.5 px.
  const float kern = -150.0f * (16.5f / plain.units_per_em());
  // The device pen is 3 x 1.5 + 2 = 6.5. The baseline is 15 x 1.5 = 22.5, which the test expects
  // on row 23.
  const float pen = 3 * 1.5f + 2;
  expect_drawn(pm, {0, 0, 0, 0}, text, kerned,
               {{U'A', pen}, {U'V', pen + text.glyph(kerned, U'A', 16.5f).advance + kern}}, 16.5f, 23,
               {255, 255, 255, 255}, 0, 0, 80, 30);

  // Six off-target draws are expected to add just two cache entries, H and g at 11 px for face 0.
  const std::size_t glyphs = text.cached_glyphs();
  // The positions lie far off either side or just off the left edge. Each draw must leave the
  // filled pixmap as it was.
  for (float pos : {-1e30f, 1e30f, -70.0f}) {
    Pixmap off = filled(40, 20, {1, 2, 3, 4});
    text.draw(off, "Hg", {face, {1, 1, 1, 1}, 11}, Transform::identity(), pos, pos);
    text.draw(off, "Hg", {face, {1, 1, 1, 1}, 11}, Transform::identity(), 10, pos);
    expect_untouched(off, {1, 2, 3, 4});
  }
  EXPECT_EQ(text.cached_glyphs(), glyphs + 2) << "H and g once at 11 px";
}

}  // namespace
}  // namespace quillframe_text
