/*
 * Converts between seed values and their five-symbol text. parse trims Unicode white space, maps
 * each symbol to 0..31 and accumulates five base-32 digits. text takes five 5-bit groups back off
 * the value through the same alphabet.
 */
#include "quillframe/seed.h"

#include <array>

namespace quillframe::random {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Length in bytes of a Unicode white-space character encoded in UTF-8 at the
// start of s, or 0 when s does not start with one.
std::size_t space_at_start(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() < 3) return 0;
  // cp is only used after the check below confirms a three-byte lead byte and two continuation
  // bytes.
  unsigned cp = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
  if ((c & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return 0;
  bool space = cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
               cp == 0x202F || cp == 0x205F || cp == 0x3000;
  return space ? 3 : 0;
}

// The same at the end of s.
std::size_t space_at_end(std::string_view s) {
  for (std::size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (s.size() < len) break;
    // Tries suffix lengths 1, 2 and 3, accepting one only when the whole suffix is a single
    // white-space character.
    if (space_at_start(s.substr(s.size() - len)) == len) return len;
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  while (std::size_t n = space_at_start(s)) s.remove_prefix(n);
  while (std::size_t n = space_at_end(s)) s.remove_suffix(n);
  return s;
}

std::optional<std::uint32_t> symbol_value(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  // Look-alike letters read as the digits they resemble.
  if (c == 'I' || c == 'L') return 1;
  if (c == 'O') return 0;
  if (c == 'U') return std::nullopt;
  std::size_t at = kAlphabet.find(static_cast<char>(c));
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(at);
}

}  // namespace

std::optional<Seed> Seed::parse(std::string_view text) {
  text = trim(text);
  if (text.size() != 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char ch : text) {
    auto v = symbol_value(ch);
    if (!v) return std::nullopt;
    // Five digits of at most 31 give at most 32^5 − 1, which equals kMask, so the value cannot
    // overflow; e.g. "00010" gives 32.
    value = value * 32 + *v;
  }
  return Seed{value};
}

std::string Seed::text() const {
  std::string out(5, '0');
  for (int i = 0; i < 5; ++i)
    out[static_cast<std::size_t>(i)] = kAlphabet[(value >> (20 - 5 * i)) & 31];
  return out;
}

}  // namespace quillframe::random
