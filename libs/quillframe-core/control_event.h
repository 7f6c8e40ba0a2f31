// Gestures addressed to one faceplate control, as the recogniser makes them
// and the bindings read them. Positions are logical pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "quillframe-core/control_id.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/input.h"

namespace quillframe_core::gesture {

using input::Modifiers;

struct Drop {
  input::DropPayload payload;  // a copy
  friend bool operator==(const Drop&, const Drop&) = default;
};
struct Press {
  Modifiers mods;
  geom::Point pos;
  input::PointerButton button;
  friend bool operator==(const Press&, const Press&) = default;
};
// Sent to the pressed control, wherever the pointer is.
struct Release {
  Modifiers mods;
  geom::Point pos;
  input::PointerButton button;
  friend bool operator==(const Release&, const Release&) = default;
};
// A left press and release without dragging; 1 for a single click, 2 for a
// double click, and so on, saturating at 255.
struct Click {
  Modifiers mods;
  std::uint8_t count = 1;
  friend bool operator==(const Click&, const Click&) = default;
};
struct DragStart {
  Modifiers mods;
  geom::Point from;  // where the press happened
  friend bool operator==(const DragStart&, const DragStart&) = default;
};
// delta: movement since the previous Drag of this drag (the first: since the
// press), so the deltas of one drag add up to its whole movement.
struct Drag {
  Modifiers mods;
  geom::Vec2 delta;
  geom::Point pos;
  friend bool operator==(const Drag&, const Drag&) = default;
};
// target: the control under the release point; none when abandoned.
struct DragEnd {
  std::optional<layout::ControlId> target;
  Modifiers mods;
  friend bool operator==(const DragEnd&, const DragEnd&) = default;
};
struct Wheel {
  Modifiers mods;
  geom::Vec2 delta;  // lines, positive as the window layer delivers them
  friend bool operator==(const Wheel&, const Wheel&) = default;
};
struct HoverEnter {
  friend bool operator==(const HoverEnter&, const HoverEnter&) = default;
};
struct HoverMove {
  geom::Point pos;
  friend bool operator==(const HoverMove&, const HoverMove&) = default;
};
struct HoverLeave {
  friend bool operator==(const HoverLeave&, const HoverLeave&) = default;
};
// The pointer rested on the control for the hover delay (the tooltip).
struct HoverHold {
  friend bool operator==(const HoverHold&, const HoverHold&) = default;
};
// A key went down or up while the control had focus.
struct Key {
  input::Key key;
  Modifiers mods;
  bool pressed = true;
  friend bool operator==(const Key&, const Key&) = default;
};

using ControlEvent = std::variant<Drop, Press, Release, Click, DragStart, Drag, DragEnd, Wheel, HoverEnter,
                                  HoverMove, HoverLeave, HoverHold, Key>;

}  // namespace quillframe_core::gesture
