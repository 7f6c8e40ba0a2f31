#include "quillframe-text/pixel_font.h"

#include <gtest/gtest.h>

#include <map>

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
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    Rows expected{};
    if (auto it = kDrawn.find(ch); it != kDrawn.end()) expected = rows_of(it->second);
    if (ch >= 'A' && ch <= 'Z') expected = rows_of(kDrawn.at(static_cast<char>(ch - 'A' + 'a')));
    EXPECT_EQ(glyph_rows(static_cast<char32_t>(c)), expected) << "character " << c;
  }
  for (char32_t ch : {U'é', U'…', U'\u012B' /* '+' + 256 */}) EXPECT_EQ(glyph_rows(ch), Rows{});
}

TEST(PixelFont, EveryCharacterAdvancesFourPixelsLessTheLastGap) {
  EXPECT_EQ(width("", 2.0f), 0.0f);
  EXPECT_EQ(width("v", 1.0f), 3.0f);
  EXPECT_EQ(width("0.1.", 1.5f), 22.5f);
  EXPECT_EQ(width("v!é", 1.0f), 11.0f) << "blank characters advance; é is one character";
}

}  // namespace
}  // namespace quillframe_core::text
