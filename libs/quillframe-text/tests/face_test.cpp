/*
 * Checks Face against numbers read straight from the embedded font's tables through font_tables.
 * Line metrics come from hhea, advances from hmtx and units per em from head. It also covers where
 * coverage bitmaps sit, empty glyphs at degenerate sizes, kerning from a kern table added to a
 * copy of the font, and the stop on bytes that fail to parse.
 */
#include "quillframe-text/face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "font_tables.h"

namespace quillframe_text {
namespace {

using font_tables::advance_units;

TEST(Face, EmbedsTheEditorFont) {
  ASSERT_EQ(JOST_MEDIUM.size(), 61064u);
  EXPECT_EQ(font_tables::u32(JOST_MEDIUM, 0), 0x00010000u);  // TrueType outlines
}

TEST(Face, LineMetricsAreTheHorizontalHeaderScaled) {
  const Face face(JOST_MEDIUM, 0);
  const float upem = font_tables::units_per_em(JOST_MEDIUM);
  ASSERT_EQ(face.units_per_em(), upem);
  for (float p : {11.0f, 13.75f, 22.0f}) {
    const LineMetrics m = face.line_metrics(p);
    // Both metrics are the header's font units times px over units per em, with no rounding.
    EXPECT_FLOAT_EQ(m.ascent, font_tables::hhea_ascender(JOST_MEDIUM) * (p / upem)) << p;
    EXPECT_FLOAT_EQ(m.descent, font_tables::hhea_descender(JOST_MEDIUM) * (p / upem)) << p;
    EXPECT_GT(m.ascent, 0.5f * p);
    EXPECT_LT(m.descent, 0.0f);
  }
}

TEST(Face, AdvancesComeFromTheMetricsTableAtTheExactSize) {
  const Face face(JOST_MEDIUM, 0);
  const float upem = face.units_per_em();
  // The list includes a space, a character outside ASCII and one the font lacks, which must take
  // glyph 0's advance.
  for (char32_t ch : {U'a', U'W', U' ', U'1', U'…', U'\uE000'}) {
    // 13.75 and 27.5 are not whole pixels, so this checks that advances scale at the exact size
    // given.
    for (float px : {11.0f, 13.75f, 27.5f}) {
      const float expected = advance_units(JOST_MEDIUM, face.glyph_index(ch)) * (px / upem);
      EXPECT_FLOAT_EQ(face.rasterise(ch, px).advance, expected) << static_cast<unsigned>(ch) << " at " << px;
    }
  }
  EXPECT_EQ(face.glyph_index(U'\uE000'), 0u) << "a character the font lacks maps to the missing glyph";
  EXPECT_NE(face.glyph_index(U'a'), 0u);
}

TEST(Face, CoverageBitmapsSitOnTheBaseline) {
  const Face face(JOST_MEDIUM, 0);
  const Glyph h = face.rasterise(U'H', 20.0f);
  ASSERT_GT(h.width, 0);
  ASSERT_EQ(h.coverage.size(), static_cast<std::size_t>(h.width * h.height));
  EXPECT_EQ(h.ymin, 0) << "H stands on the baseline";
  EXPECT_GE(h.ymin + h.height, 13);  // cap height of a 20 px face
  EXPECT_LE(h.ymin + h.height, 16);
  EXPECT_GE(h.xmin, 0);
  EXPECT_EQ(*std::max_element(h.coverage.begin(), h.coverage.end()), 255) << "the stems are fully covered";

  const Glyph g = face.rasterise(U'g', 20.0f);
  EXPECT_LT(g.ymin, -2) << "g descends below the baseline";

  const Glyph space = face.rasterise(U' ', 20.0f);
  EXPECT_TRUE(space.coverage.empty());
  EXPECT_GT(space.advance, 0.0f);

  // A glyph at twice the size covers about twice the rows.
  EXPECT_NEAR(face.rasterise(U'H', 40.0f).height, 2 * h.height, 2);
}

TEST(Face, DegenerateSizesGiveAnEmptyGlyph) {
  const Face face(JOST_MEDIUM, 0);
  // rasterise is called directly here, so these sizes reach Face without the cache's quantising.
  for (float px : {0.0f, -3.0f, std::nanf(""), INFINITY}) {
    const Glyph g = face.rasterise(U'a', px);
    EXPECT_TRUE(g.coverage.empty()) << px;
    EXPECT_EQ(g.advance, 0.0f) << px;
  }
}

TEST(Face, KerningComesFromTheFontsKerningTable) {
  const Face plain(JOST_MEDIUM, 0);
  // This font carries no kerning table: every pair is 0.
  EXPECT_EQ(plain.kerning_units(U'A', U'V'), 0);
  EXPECT_EQ(plain.kerning(U'T', U'o', 11.0f), 0.0f);

  const auto a = static_cast<std::uint16_t>(plain.glyph_index(U'A'));
  const auto v = static_cast<std::uint16_t>(plain.glyph_index(U'V'));
  // The two pairs have different values, which shows that lookup respects order: A then V differs
  // from V then A.
  const auto bytes = font_tables::with_table(JOST_MEDIUM, font_tables::kern_table({{a, v, -120}, {v, a, -90}}));
  // A distinct id keeps this face's glyphs apart from the plain face's in any cache keyed by id.
  const Face kerned(bytes, 1);
  EXPECT_EQ(kerned.kerning_units(U'A', U'V'), -120);
  EXPECT_EQ(kerned.kerning_units(U'V', U'A'), -90);
  EXPECT_EQ(kerned.kerning_units(U'A', U'A'), 0);
  EXPECT_FLOAT_EQ(kerned.kerning(U'A', U'V', 13.75f), -120.0f * (13.75f / kerned.units_per_em()));
}

TEST(FaceDeathTest, FontThatDoesNotParseStops) {
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', 0, 0, 0, 0};
  // The message carries the id passed to the constructor, checked for both junk bytes and an empty
  // span.
  EXPECT_DEATH(Face(junk, 7), "embedded font 7 won't parse: ");
  EXPECT_DEATH(Face(std::span<const unsigned char>{}, 3), "embedded font 3 won't parse: ");
}

}  // namespace
}  // namespace quillframe_text
