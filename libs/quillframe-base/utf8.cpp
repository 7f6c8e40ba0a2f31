#include "quillframe-base/utf8.h"

namespace quillframe_base::utf8 {

namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Decoded decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1, true};
  // The lead byte gives the length and the range of the second byte, which
  // rules out overlong forms (E0, F0), surrogates (ED) and values past
  // U+10FFFF (F4); C0, C1 and F5..FF never start a character.
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  char32_t value = b0 & (0x7F >> length);
  std::size_t good = 1;
  for (; good < length && at + good < text.size(); ++good) {
    const unsigned char b = byte(good);
    if (good == 1 ? b < lo || b > hi : !continuation(b)) break;
    value = (value << 6) | (b & 0x3F);
  }
  if (good < length) return {kReplacement, good, false};
  return {value, length, true};
}

char32_t next(std::string_view text, std::size_t& i) {
  const Decoded d = decode(text, i);
  i += d.length;
  return d.value;
}

bool valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode(text, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) i += decode(text, i).length;
  return n;
}

std::size_t offset_of(std::string_view text, std::size_t index) {
  std::size_t i = 0;
  for (; i < text.size() && index > 0; --index) i += decode(text, i).length;
  return i;
}

std::size_t cut(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  // A byte that is not a continuation byte always starts a character. A
  // continuation byte at `limit` may belong to a character that starts at
  // most three bytes earlier; when that one reaches past `limit` the cut
  // goes before it, otherwise the byte stands alone and `limit` is a boundary.
  for (std::size_t back = 0; back < 3 && back < limit; ++back) {
    if (!continuation(static_cast<unsigned char>(text[limit - back]))) break;
    const std::size_t start = limit - back - 1;
    if (!continuation(static_cast<unsigned char>(text[start]))) {
      return start + decode(text, start).length > limit ? start : limit;
    }
  }
  return limit;
}

std::string lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode(text, i);
    if (d.valid) {
      out.append(text.substr(i, d.length));
    } else {
      encode(kReplacement, out);
    }
    i += d.length;
  }
  return out;
}

void encode(char32_t value, std::string& out) {
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = kReplacement;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace quillframe_base::utf8
