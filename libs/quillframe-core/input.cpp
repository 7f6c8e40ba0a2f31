#include "quillframe-core/input.h"

#include <array>
#include <optional>
#include <utility>

namespace quillframe_core::input {
namespace {

// The one Unicode scalar value a text consists of, if it is exactly one
// well-formed UTF-8 sequence.
std::optional<char32_t> single_scalar(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    len = 1, cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() != len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

}  // namespace

Key Key::from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Code>, 20> kNames{{
      {"Enter", Enter}, {"Escape", Escape}, {"Backspace", Backspace}, {"Delete", Delete},
      {"Tab", Tab}, {"ArrowUp", ArrowUp}, {"ArrowDown", ArrowDown}, {"ArrowLeft", ArrowLeft},
      {"ArrowRight", ArrowRight}, {"Home", Home}, {"End", End}, {"PageUp", PageUp},
      {"PageDown", PageDown}, {"Shift", Modifier}, {"Control", Modifier}, {"Alt", Modifier},
      {"AltGraph", Modifier}, {"Meta", Modifier}, {"Fn", Modifier}, {"CapsLock", Modifier},
  }};
  for (const auto& [n, code] : kNames)
    if (n == name) return Key(code);
  if (auto c = single_scalar(name)) return character(*c);
  return Key(Unidentified);
}

}  // namespace quillframe_core::input
