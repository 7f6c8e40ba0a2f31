/*
 * Maps key names from the window layer to Key values. Names are first checked against a fixed
 * table, where every modifier name collapses to Modifier. Otherwise, a text that is exactly one
 * well-formed UTF-8 scalar value becomes a character key.
 */
#include "quillframe-core/input.h"

#include <array>
#include <optional>
#include <utility>

#include "quillframe-base/utf8.h"

namespace quillframe_core::input {
namespace {

// The one Unicode scalar value a text consists of, if it is exactly one
// well-formed UTF-8 sequence.
std::optional<char32_t> single_scalar(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto d = quillframe_base::utf8::decode(s, 0);
  // A valid first sequence followed by more bytes is rejected: "ab" decodes 'a' with length 1, not
  // 2, so the name becomes Unidentified.
  if (!d.valid || d.length != s.size()) return std::nullopt;
  return d.value;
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
