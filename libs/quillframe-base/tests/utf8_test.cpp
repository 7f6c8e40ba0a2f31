/*
 * Table tests for the UTF-8 helpers: how bad bytes decode to U+FFFD, where cut and offset_of put
 * boundaries, which values encode and round-trip through next, and how narrowly ascii_iequal folds
 * case.
 */
#include <gtest/gtest.h>

#include <string>

#include "quillframe-base/utf8.h"

namespace utf8 = quillframe_base::utf8;

namespace {

// next advances by the decoded length, at least 1, so the loop always ends and each bad subpart
// adds exactly one U+FFFD.
std::u32string scalars(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out += utf8::next(text, i);
  return out;
}

}  // namespace

TEST(Utf8, DecodesEachMaximalBadSubpartAsOneReplacement) {
  // Each case pairs bytes with the scalars they must decode to; the loop also derives the expected
  // count, validity and lossy form from that same list.
  const std::pair<std::string, std::u32string> cases[] = {
      {"", U""},
      {"\xC3\xA9\xE2\x80\xA6\xF0\x9F\x8E\xB9", U"é…🎹"},
      {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
      {"\x80x", U"\uFFFDx"},                              // stray continuation
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong slash
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF5\xFF", U"\uFFFD\uFFFD"},                      // never a lead
      {"a\xE2\x80", U"a\uFFFD"},                          // cut off at the end
      {"a\xE2\x80z\xF0\x9F\x8E", U"a\uFFFDz\uFFFD"},      // cut off inside
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(scalars(text), want) << text;
    EXPECT_EQ(utf8::count(text), want.size()) << text;
    // Validity is read from whether a replacement is expected, which holds because no case spells
    // U+FFFD itself; the check below shows that sequence is valid.
    EXPECT_EQ(utf8::valid(text), want.find(U'\uFFFD') == std::u32string::npos) << text;
    std::string lossy;
    for (char32_t c : want) utf8::encode(c, lossy);
    EXPECT_EQ(utf8::lossy(text), lossy) << text;
  }
  EXPECT_TRUE(utf8::valid("\xEF\xBF\xBD"));  // U+FFFD itself is a character
}

TEST(Utf8, CutsOnACharacterBoundaryAtOrBelowTheLimit) {
  const std::string text = "a\xC3\xA9\xE2\x80\xA6\xF0\x9F\x8E\xB9";  // a é … 🎹: starts 0 1 3 6
  // want[limit] is the cut for each limit from 0 to 11: a limit inside a character falls back to
  // that character's start, and limits at or past the 10 bytes give 10.
  const std::size_t want[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (std::size_t limit = 0; limit < std::size(want); ++limit) EXPECT_EQ(utf8::cut(text, limit), want[limit]) << limit;
  // Stray continuation bytes stand alone, so any place between them is a boundary.
  EXPECT_EQ(utf8::cut("\x80\x80\x80\x80\x80", 4), 4u);
  // The three-byte character starting at 1 ends exactly at 4, so it does not reach past the limit
  // and 4 is a boundary.
  EXPECT_EQ(utf8::cut("a\xE2\x80\x80\x80", 4), 4u);  // U+2000 then a stray byte
  // The cut-off sequence starting at 1 reaches past 2, so the cut falls back to 1; at 3 the byte
  // is not a continuation, so 3 stands.
  EXPECT_EQ(utf8::cut("a\xE2\x80z", 2), 1u);
  EXPECT_EQ(utf8::cut("a\xE2\x80z", 3), 3u);  // the cut-off sequence ends before z
}

TEST(Utf8, OffsetsCountCharacters) {
  const std::string text = "a\xC3\xA9\x80z";
  // The stray byte counts as one character (index 3 gives 4), and indices past the last character
  // stop at the size, 5.
  const std::size_t want[] = {0, 1, 3, 4, 5, 5};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(utf8::offset_of(text, i), want[i]) << i;
}

TEST(Utf8, EncodesEveryScalarAndReplacesTheRest) {
  for (char32_t c : {U'\0', U'\x7F', U'\u0080', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFF',
                     U'\U00010000', U'\U0010FFFF'}) {
    std::string s;
    utf8::encode(c, s);
    std::size_t i = 0;
    EXPECT_EQ(utf8::next(s, i), c);
    EXPECT_EQ(i, s.size());
  }
  // Surrogates, values past U+10FFFF and the all-ones value all encode as the replacement
  // character.
  for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string s;
    utf8::encode(c, s);
    EXPECT_EQ(s, "\xEF\xBF\xBD");
  }
}

TEST(Utf8, AsciiCaseInsensitiveEquality) {
  EXPECT_TRUE(utf8::ascii_iequal("Root", "rOOT"));
  EXPECT_TRUE(utf8::ascii_iequal("", ""));
  EXPECT_FALSE(utf8::ascii_iequal("Root", "Roots"));
  EXPECT_FALSE(utf8::ascii_iequal("\xC3\x89", "\xC3\xA9"));  // É and é differ: only A..Z fold
  // These two differ by the same bit as an ASCII case pair, so a fold that only flipped that bit
  // would equate them; only A..Z fold.
  EXPECT_FALSE(utf8::ascii_iequal("@", "`"));
}
