/*
 * Checks the badge font against a hand-drawn picture of every glyph, checks its width rule, and
 * checks the squares draw produces through a scaling transform. kDrawn spells each glyph as rows
 * of '#' and '.', and rows_of turns them into the bitmasks glyph_rows returns. The draw test works
 * out the expected colour of each device pixel from glyph_rows itself.
 */
#include "quillframe-text/pixel_font.h"

#include <gtest/gtest.h>

#include <map>

#include "quillframe-core/pixmap.h"

namespace quillframe_core::text {
namespace {

// Every glyph of the badge font, drawn as five rows of three columns.
const std::map<char, std::array<const char*, 5>> kDrawn = {
    {'+', {"...", ".#.", "###", ".#.", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'a', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'b', {"##.", "#.#", "##.", "#.#", "##."}}, {'c', {".##", "#..", "#..", "#..", ".##"}},
    {'d', {"##.", "#.#", "#.#", "#.#", "##."}}, {'e', {"###", "#..", "##.", "#..", "###"}},
    {'f', {"###", "#..", "##.", "#..", "#.."}}, {'g', {".##", "#..", "#.#", "#.#", ".##"}},
    {'h', {"#.#", "#.#", "###", "#.#", "#.#"}}, {'i', {"###", ".#.", ".#.", ".#.", "###"}},
    {'j', {"..#", "..#", "..#", "#.#", ".#."}}, {'k', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'l', {"#..", "#..", "#..", "#..", "###"}}, {'m', {"#.#", "###", "###", "#.#", "#.#"}},
    {'n', {"##.", "#.#", "#.#", "#.#", "#.#"}}, {'o', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'p', {"##.", "#.#", "##.", "#..", "#.."}}, {'q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'r', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'s', {".##", "#..", ".#.", "..#", "##."}},
    {'t', {"###", ".#.", ".#.", ".#.", ".#."}}, {'u', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'v', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'w', {"#.#", "#.#", "###", "###", "#.#"}},
    {'x', {"#.#", "#.#", ".#.", "#.#", "#.#"}}, {'y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'z', {"###", "..#", ".#.", "#..", "###"}},
};

Rows rows_of(const std::array<const char*, 5>& drawn) {
  Rows r{};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (drawn[row][col] == '#') r[row] |= static_cast<std::uint8_t>(4 >> col);
  return r;
}

TEST(PixelFont, GlyphsAreDrawnExactlyAsTheBadgeNeeds) {
  // Every ASCII code is checked, so any character left out of kDrawn must come back blank.
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    Rows expected{};
    if (auto it = kDrawn.find(ch); it != kDrawn.end()) expected = rows_of(it->second);
    // Upper case is expected to look exactly like its lower-case letter.
    if (ch >= 'A' && ch <= 'Z') expected = rows_of(kDrawn.at(static_cast<char>(ch - 'A' + 'a')));
    EXPECT_EQ(glyph_rows(static_cast<char32_t>(c)), expected) << "character " << c;
  }
  // U+012B is blank only because the whole 32-bit value is range-checked; its low 8 bits alone
  // would land on '+'.
  for (char32_t ch : {U'é', U'…', U'\u012B' /* '+' + 256 */}) EXPECT_EQ(glyph_rows(ch), Rows{});
}

TEST(PixelFont, EveryCharacterAdvancesFourPixelsLessTheLastGap) {
  EXPECT_EQ(width("", 2.0f), 0.0f);
  // One character at 1 px is its 3 columns with no gap. '0.1.' at 1.5 gives (16 - 1) x 1.5.
  EXPECT_EQ(width("v", 1.0f), 3.0f);
  EXPECT_EQ(width("0.1.", 1.5f), 22.5f);
  EXPECT_EQ(width("v!é", 1.0f), 11.0f) << "blank characters advance; é is one character";
}

TEST(PixelFont, DrawsLitFontPixelsAsSolidSquaresThroughTheTransform) {
  using quillframe_core::paint::Pixmap;
  using quillframe_core::paint::PremultipliedRgba8;
  using quillframe_core::paint::Transform;
  // "1V!" at 1.5 logical pixels a font pixel, device scale 2: each font pixel
  // is a 3 x 3 device square; cells start 12 device pixels apart.
  Pixmap pm = *Pixmap::create(40, 16);
  pm.fill({0, 0, 0, 0});
  // The corner (0.5, 0.5) maps to device (2, 1), which is why the expected grid below is offset by
  // 2 columns and 1 row.
  draw(pm, "1V!", {1, 1, 1, 1}, Transform::from_row(2, 0, 0, 2, 1, 0), 0.5f, 0.5f, 1.5f);
  const PremultipliedRgba8 lit{255, 255, 255, 255}, dark{0, 0, 0, 0};
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      // Device (x, y) lies in font pixel column (x - 2) / 3, row (y - 1) / 3.
      PremultipliedRgba8 expected = dark;
      if (x >= 2 && y >= 1 && (y - 1) / 3 < 5) {
        // Column 3 is the gap between cells and is never lit. Cells past the third stand for a
        // blank space.
        const std::uint32_t cell = (x - 2) / 12, column = (x - 2) % 12 / 3, row = (y - 1) / 3;
        const char32_t ch = cell < 3 ? U"1V!"[cell] : U' ';
        // 'V' is drawn as 'v' through glyph_rows, and '!' has no glyph, so its cell stays dark.
        if (column < 3 && (glyph_rows(ch)[row] & (4 >> column)) != 0) expected = lit;
      }
      ASSERT_EQ(pm.pixel(x, y), expected) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace quillframe_core::text
