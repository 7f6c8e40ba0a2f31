// Raw input as the window layer delivers it: logical-pixel positions and a
// millisecond time stamp on a monotonic clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillframe-core/geometry.h"

namespace quillframe_core::input {

// On this platform the window layer sets both ctrl and command from the
// Control key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool command = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct PointerButton {
  enum Kind : std::uint8_t { Left, Right, Middle, Other };
  Kind kind = Left;
  std::uint8_t number = 0;  // Other only

  constexpr PointerButton() = default;
  constexpr PointerButton(Kind k) : kind(k) {}  // NOLINT: buttons without a number read as their kind
  static constexpr PointerButton other(std::uint8_t n) {
    PointerButton b(Other);
    b.number = n;
    return b;
  }
  friend bool operator==(const PointerButton& a, const PointerButton& b) {
    return a.kind == b.kind && (a.kind != Other || a.number == b.number);
  }
};

struct Key {
  enum Code : std::uint8_t {
    Char, Enter, Escape, Backspace, Delete, Tab, ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    Home, End, PageUp, PageDown, Unidentified, Modifier,
  };
  Code code = Unidentified;
  char32_t ch = 0;  // Char only

  constexpr Key() = default;
  constexpr Key(Code c) : code(c) {}  // NOLINT: named keys read as their code
  static constexpr Key character(char32_t c) {
    Key k(Char);
    k.ch = c;
    return k;
  }
  // Named keys by their exact names, modifier names as Modifier, a text of one
  // Unicode scalar value as that character, anything else Unidentified.
  static Key from_name(std::string_view name);

  friend bool operator==(const Key& a, const Key& b) {
    return a.code == b.code && (a.code != Char || a.ch == b.ch);
  }
};

// What a drop carries: file-system paths, or host items (which nothing in
// this system produces).
struct DroppedFiles {
  std::vector<std::string> paths;
  friend bool operator==(const DroppedFiles&, const DroppedFiles&) = default;
};
struct DroppedItems {
  std::vector<std::uint32_t> items;
  friend bool operator==(const DroppedItems&, const DroppedItems&) = default;
};
using DropPayload = std::variant<DroppedFiles, DroppedItems>;

namespace raw {
struct Drop {
  DropPayload payload;
  geom::Point pos;
};
struct Press {
  Modifiers mods;
  geom::Point pos;
  PointerButton button;
};
struct Release {
  Modifiers mods;
  geom::Point pos;
  PointerButton button;
};
struct Move {
  Modifiers mods;
  geom::Point pos;
};
struct Leave {};
struct Wheel {
  Modifiers mods;
  geom::Point pos;
  geom::Vec2 delta;  // lines
};
struct Key {
  input::Key key;
  Modifiers mods;
  bool pressed;  // true on key down
};
struct FocusLost {};
}  // namespace raw

using RawKind =
    std::variant<raw::Drop, raw::Press, raw::Release, raw::Move, raw::Leave, raw::Wheel, raw::Key, raw::FocusLost>;

struct RawEvent {
  RawKind kind;
  double time_ms = 0;
};

}  // namespace quillframe_core::input
