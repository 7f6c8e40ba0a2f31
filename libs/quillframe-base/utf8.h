// UTF-8 text, one Unicode scalar value at a time.
//
// Bad bytes follow the usual substitution rule: each maximal subpart of an
// ill-formed sequence (the longest run that starts like a well-formed
// sequence but is cut short, or a single byte that can start none) counts as
// one character, U+FFFD. So "a\xE2\x80b" is a, U+FFFD, b and "\xC0\xAF" is
// two U+FFFD. Decoding, iteration, counting and cutting all agree on where
// characters begin, for any bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillframe_base::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t value;      // the scalar value, or kReplacement for bad bytes
  std::size_t length;  // bytes it takes, 1..4
  bool valid;          // false when the bytes were ill-formed
};

// The character starting at byte `at`. Requires at < text.size().
Decoded decode(std::string_view text, std::size_t at);

// The character starting at byte `i`, moving `i` past it. Requires
// i < text.size(). Iterates a text as
//   for (std::size_t i = 0; i < text.size();) use(next(text, i));
char32_t next(std::string_view text, std::size_t& i);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF, nothing cut off). The empty text is.
bool valid(std::string_view text);

// The number of characters in the text.
std::size_t count(std::string_view text);

// The byte offset where character `index` starts; the text's size for an
// index at or past the last character.
std::size_t offset_of(std::string_view text, std::size_t index);

// The longest prefix of at most `limit` bytes that ends on a character
// boundary, as a byte count: text.size() when it fits.
std::size_t cut(std::string_view text, std::size_t limit);

// The text with every bad character written as U+FFFD.
std::string lossy(std::string_view text);

// Appends the UTF-8 form of a scalar value; a surrogate or a value past
// U+10FFFF is written as U+FFFD.
void encode(char32_t value, std::string& out);

// Whether a and b are equal when the letters A..Z are taken as a..z; every
// other byte must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace quillframe_base::utf8
