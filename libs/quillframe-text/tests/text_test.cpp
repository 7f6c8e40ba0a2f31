/*
 * Checks size quantising and the glyph cache behind Text. It also checks that Text::width sums the
 * advances of glyphs rasterised at the quarter-pixel device size, adds kerning at the exact size,
 * and returns logical pixels. metric_width gives the expected width straight from the font's hmtx
 * table.
 */
#include "quillframe-text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "font_tables.h"

namespace quillframe_text {
namespace {

TEST(GlyphCache, SizesAreQuantisedToQuarterPixels) {
  struct Case {
    float px;
    std::uint32_t key;
  } cases[] = {
      {13.75f, 55},      {13.8f, 55}, {11.0f, 44}, {0.125f, 1}, {0.1f, 0},
      {-2.0f, 0},        {std::nanf(""), 0},       {1e12f, std::numeric_limits<std::uint32_t>::max()},
  };
  // 0.125 x 4 = 0.5 rounds away from zero to 1, while 0.1 gives 0.4 and so 0. 13.8 gives 55.2 and
  // shares 13.75's key 55, and 1e12 saturates.
  for (const auto& c : cases) EXPECT_EQ(size_key(c.px), c.key) << c.px;
}

TEST(GlyphCache, EachGlyphIsRasterisedOncePerFaceCharacterAndQuarterPixel) {
  const Face face(JOST_MEDIUM, 0);
  // The same bytes under another id are cached separately, because the key uses the id, not the
  // font.
  const Face other(JOST_MEDIUM, 5);
  Text text;
  const Glyph& g = text.glyph(face, U'e', 11.0f * 1.25f);
  EXPECT_EQ(text.cached_glyphs(), 1u);
  EXPECT_EQ(&text.glyph(face, U'e', 13.8f), &g) << "13.8 px shares the 55 quarter-pixel entry";
  EXPECT_EQ(text.cached_glyphs(), 1u);
  EXPECT_FLOAT_EQ(g.advance, face.rasterise(U'e', 13.75f).advance) << "rasterised at exactly 55 / 4 px";

  EXPECT_NE(&text.glyph(face, U'e', 14.0f), &g);
  EXPECT_NE(&text.glyph(other, U'e', 13.75f), &g);
  EXPECT_NE(&text.glyph(face, U'f', 13.75f), &g);
  // 14 px is key 56, so together with the other face and the letter f that makes four entries.
  EXPECT_EQ(text.cached_glyphs(), 4u);

  // Measuring again finds everything cached.
  const std::size_t before = (text.width(face, "effe", 11.0f, 1.25f), text.cached_glyphs());
  text.width(face, "feef", 11.0f, 1.25f);
  EXPECT_EQ(text.cached_glyphs(), before);
}

// The sum of the font's advances at the quarter-pixel size, in logical pixels.
float metric_width(const Face& face, std::u32string_view chars, float size, float scale) {
  // std::round halves away from zero like size_key, and dividing by scale turns device pixels back
  // into logical ones.
  const float quarter = std::round(size * scale * 4.0f) / 4.0f;
  float sum = 0;
  for (char32_t ch : chars)
    sum += font_tables::advance_units(JOST_MEDIUM, face.glyph_index(ch)) * (quarter / face.units_per_em());
  return sum / scale;
}

TEST(TextWidth, SumsTheFontsAdvancesAtTheDeviceSize) {
  const Face face(JOST_MEDIUM, 0);
  Text text;
  EXPECT_EQ(text.width(face, "", 11.0f, 1.0f), 0.0f);
  struct Case {
    std::string_view utf8;
    std::u32string_view chars;
    float size, scale;
  } cases[] = {
      {"Init", U"Init", 11.0f, 1.0f},
      {"Bass Pluck 2", U"Bass Pluck 2", 11.0f, 1.25f},
      {"Save preset as…", U"Save preset as…", 11.0f, 2.0f},
      {"Crème", U"Crème", 13.0f, 1.5f},
      {"\uE000", U"\uE000", 11.0f, 1.0f},  // the missing-glyph shape's advance
  };
  for (const auto& c : cases)
    EXPECT_NEAR(text.width(face, c.utf8, c.size, c.scale), metric_width(face, c.chars, c.size, c.scale), 1e-4f)
        << c.utf8;
  // Sizes are quantised on the device: 11 at 1.25 measures 13.75 device
  // pixels, 13.8 at 1 measures the same glyphs.
  EXPECT_FLOAT_EQ(text.width(face, "Init", 11.0f, 1.25f) * 1.25f, text.width(face, "Init", 13.8f, 1.0f));
}

TEST(TextWidth, AddsTheKerningOfEachPairAtTheExactSize) {
  const Face plain(JOST_MEDIUM, 0);
  const auto a = static_cast<std::uint16_t>(plain.glyph_index(U'A'));
  const auto v = static_cast<std::uint16_t>(plain.glyph_index(U'V'));
  const auto bytes = font_tables::with_table(JOST_MEDIUM, font_tables::kern_table({{a, v, -120}}));
  const Face kerned(bytes, 1);
  Text text;
  const float size = 11.0f, scale = 1.3f;  // 14.3 px exact, 14.25 px glyphs
  const float px = size * scale;
  const float av = text.width(kerned, "AV", size, scale);
  const float unkerned = text.width(plain, "AV", size, scale);
  // This is the plain width in device pixels plus the kerning at the exact 14.3 px, brought back
  // to logical pixels.
  EXPECT_FLOAT_EQ(av, (unkerned * scale + -120.0f * (px / kerned.units_per_em())) / scale);
  // Only the A-then-V pair has an entry, so VA measures as unkerned.
  EXPECT_FLOAT_EQ(text.width(kerned, "VA", size, scale), text.width(plain, "VA", size, scale));
  EXPECT_FLOAT_EQ(text.width(kerned, "AVAV", size, scale) - text.width(plain, "AVAV", size, scale),
                  2.0f * (av - unkerned)) << "two AV pairs, the VA between them unkerned";
}

}  // namespace
}  // namespace quillframe_text
