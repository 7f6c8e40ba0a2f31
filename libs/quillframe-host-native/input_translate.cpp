/*
 * Maps each window shell event to the editor's raw event, dividing window positions by the scale
 * to get logical pixels. Translator keeps the logical pointer position from the last move, and
 * presses, releases and wheel events report that stored position rather than one of their own.
 * set_scale replaces both factors and resets the stored position. Wheel deltas given in pixels are
 * turned into lines, and events the editor does not use give none.
 */
#include "quillframe-host-native/input_translate.h"

#include <type_traits>

namespace quillframe_host_native::translate {

namespace raw = quillframe_core::input::raw;
using quillframe_core::input::DroppedFiles;
using quillframe_core::input::Key;
using quillframe_core::input::PointerButton;

// One line of wheel travel in pixels, at host scale 1.
constexpr double kWheelPixelsPerLine = 16.0;

quillframe_core::input::Modifiers modifiers(const shell::Modifiers& m) {
  return {.shift = m.shift, .alt = m.alt, .ctrl = m.control, .command = m.control};
}

PointerButton button(const shell::MouseButton& b) {
  switch (b.kind) {
    case shell::MouseButton::Left: return PointerButton::Left;
    case shell::MouseButton::Right: return PointerButton::Right;
    case shell::MouseButton::Middle: return PointerButton::Middle;
    // Back and Forward become the other buttons 3 and 4, while Other passes its own number
    // through, so an Other numbered 3 reads the same as Back.
    case shell::MouseButton::Back: return PointerButton::other(3);
    case shell::MouseButton::Forward: return PointerButton::other(4);
    case shell::MouseButton::Other: break;
  }
  return PointerButton::other(b.number);
}

void Translator::set_scale(double scale, double host_scale) {
  scale_ = scale;
  host_scale_ = host_scale;
  // The stored position was in logical units of the old scale, so presses report (-1, -1) until
  // the next move.
  pointer_ = {-1.0f, -1.0f};
}

Point Translator::logical(const shell::Position& p) const {
  // Device x 300 at scale 1.5 gives logical x 200.
  return {static_cast<float>(p.x / scale_), static_cast<float>(p.y / scale_)};
}

std::optional<RawKind> Translator::translate(const shell::Event& event) {
  return std::visit(
      [this](const auto& e) -> std::optional<RawKind> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shell::ev::PointerMoved>) {
          pointer_ = logical(e.pos);
          return raw::Move{modifiers(e.mods), pointer_};
        } else if constexpr (std::is_same_v<E, shell::ev::ButtonPressed>) {
          // The press takes its position from the last move, so a press with no move before it
          // lands at (-1, -1).
          return raw::Press{modifiers(e.mods), pointer_, button(e.button)};
        } else if constexpr (std::is_same_v<E, shell::ev::ButtonReleased>) {
          return raw::Release{modifiers(e.mods), pointer_, button(e.button)};
        } else if constexpr (std::is_same_v<E, shell::ev::WheelScrolled>) {
          double dx = e.delta.x, dy = e.delta.y;
          // A 32-pixel delta at host scale 2 gives 32 / (16 × 2) = 1 line; deltas already in lines
          // pass through unchanged.
          if (e.delta.unit == shell::WheelDelta::Pixels) {
            dx /= kWheelPixelsPerLine * host_scale_;
            dy /= kWheelPixelsPerLine * host_scale_;
          }
          return raw::Wheel{modifiers(e.mods), pointer_, {static_cast<float>(dx), static_cast<float>(dy)}};
        } else if constexpr (std::is_same_v<E, shell::ev::PointerLeft>) {
          return raw::Leave{};
        } else if constexpr (std::is_same_v<E, shell::ev::DragDropped>) {
          // A drop without a file list gives nothing, and a drop's own position does not update
          // the stored pointer.
          if (!e.data.files) return std::nullopt;
          return raw::Drop{DroppedFiles{*e.data.files}, logical(e.pos)};
        } else if constexpr (std::is_same_v<E, shell::ev::Keyboard>) {
          const Key key = Key::from_name(e.key);
          // A key that is only a modifier is dropped, because modifier state already travels with
          // every other event.
          if (key.code == Key::Modifier) return std::nullopt;
          return raw::Key{key, modifiers(e.mods), e.pressed};
        } else if constexpr (std::is_same_v<E, shell::ev::FocusLost>) {
          return raw::FocusLost{};
        } else {
          return std::nullopt;
        }
      },
      event);
}

}  // namespace quillframe_host_native::translate
