/*
 * Holds the badge font as a compile-time table of five-row bitmasks for '+' through 'z', and draws
 * or measures text with it. glyph_rows folds upper case and range-checks before it indexes the
 * table. draw decodes UTF-8 one character at a time, gives each a cell four font pixels wide and
 * fills one square per lit bit. width only counts characters, so it matches draw's advance without
 * looking at any glyph.
 */
#include "quillframe-text/pixel_font.h"

#include <cstddef>

#include "quillframe-base/utf8.h"

namespace quillframe_core::text {

namespace {

constexpr char32_t kFirst = '+';
constexpr std::size_t kGlyphs = 80;  // '+' to 'z'

constexpr std::array<Rows, kGlyphs> make_table() {
  // Characters inside the range that are never set keep the zeroed rows from t{}, so they draw
  // blank.
  std::array<Rows, kGlyphs> t{};
  const auto set = [&t](char c, Rows rows) { t[static_cast<std::size_t>(c - kFirst)] = rows; };
  set('+', {0, 2, 7, 2, 0});
  set('-', {0, 0, 7, 0, 0});
  set('.', {0, 0, 0, 0, 2});
  set('/', {1, 1, 2, 4, 4});
  set('0', {7, 5, 5, 5, 7});
  set('1', {2, 6, 2, 2, 7});
  set('2', {7, 1, 7, 4, 7});
  set('3', {7, 1, 3, 1, 7});
  set('4', {5, 5, 7, 1, 1});
  set('5', {7, 4, 7, 1, 7});
  set('6', {7, 4, 7, 5, 7});
  set('7', {7, 1, 2, 2, 2});
  set('8', {7, 5, 7, 5, 7});
  set('9', {7, 5, 7, 1, 7});
  set(':', {0, 2, 0, 2, 0});
  set('a', {2, 5, 7, 5, 5});
  set('b', {6, 5, 6, 5, 6});
  set('c', {3, 4, 4, 4, 3});
  set('d', {6, 5, 5, 5, 6});
  set('e', {7, 4, 6, 4, 7});
  set('f', {7, 4, 6, 4, 4});
  set('g', {3, 4, 5, 5, 3});
  set('h', {5, 5, 7, 5, 5});
  set('i', {7, 2, 2, 2, 7});
  set('j', {1, 1, 1, 5, 2});
  set('k', {5, 5, 6, 5, 5});
  set('l', {4, 4, 4, 4, 7});
  set('m', {5, 7, 7, 5, 5});
  set('n', {6, 5, 5, 5, 5});
  set('o', {2, 5, 5, 5, 2});
  set('p', {6, 5, 6, 4, 4});
  set('q', {2, 5, 5, 6, 3});
  set('r', {6, 5, 6, 5, 5});
  set('s', {3, 4, 2, 1, 6});
  set('t', {7, 2, 2, 2, 2});
  set('u', {5, 5, 5, 5, 7});
  set('v', {5, 5, 5, 5, 2});
  set('w', {5, 5, 7, 7, 5});
  set('x', {5, 5, 2, 5, 5});
  set('y', {5, 5, 2, 2, 2});
  set('z', {7, 1, 2, 4, 7});
  return t;
}

constexpr std::array<Rows, kGlyphs> kTable = make_table();

}  // namespace

Rows glyph_rows(char32_t ch) {
  // Only ASCII A–Z is folded. The fold must come before the range check: upper case lies inside
  // '+'..'z' but is never set, so it would draw blank.
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch < kFirst || ch >= kFirst + kGlyphs) return {};
  return kTable[static_cast<std::size_t>(ch - kFirst)];
}

void draw(paint::Pixmap& target, std::string_view text, paint::Color colour, const paint::Transform& transform,
          float x, float y, float pixel_size) {
  paint::Paint ink = paint::Paint::solid(colour);
  ink.anti_alias = false;
  const float p = pixel_size;
  std::size_t index = 0;
  // utf8::next moves i past the decoded character, while index counts characters, so a multi-byte
  // character takes one cell.
  for (std::size_t i = 0; i < text.size(); ++index) {
    const Rows rows = glyph_rows(quillframe_base::utf8::next(text, i));
    const float cell = x + 4.0f * static_cast<float>(index) * p;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (int column = 0; column < 3; ++column) {
        // 4 >> column picks bit 4, 2 or 1 for columns 0, 1 and 2, the left-to-right order of Rows.
        if ((rows[r] & (4 >> column)) == 0) continue;
        paint::fill_rect(target, {cell + static_cast<float>(column) * p, y + static_cast<float>(r) * p, p, p}, ink,
                         transform);
      }
    }
  }
}

float width(std::string_view text, float pixel_size) {
  const std::size_t n = quillframe_base::utf8::count(text);
  if (n == 0) return 0.0f;
  // Each cell advances 4 font pixels but the last has no trailing gap. For example, 3 characters
  // at 2 px give (12 - 1) x 2 = 22.
  return (4.0f * static_cast<float>(n) - 1.0f) * pixel_size;
}

}  // namespace quillframe_core::text
