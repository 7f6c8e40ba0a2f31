// The press, click and drag-start rules that faders, selectors and drop-downs
// share: a left press may leave a jump pending, a reset click drops it and
// resets the parameter, any other click makes the pending jump as one
// gesture, and a drag start drops it (and opens the drag where the binding
// drags).
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

// What the event came to.
enum class Tap : std::uint8_t {
  None,         // not a press, click or drag start: the binding's own rules apply
  Pressed,      // a press; with the left button the jump is pending (or cleared)
  Reset,        // a reset click: the jump dropped, the parameter reset
  Jumped,       // a plain click made the pending jump
  Clicked,      // a plain click with no jump pending
  DragStarted,  // the jump dropped; with a drag state, the drag opened
};

struct TapRules {
  bool double_click_resets = false;  // a click of count 2 or more resets, as command does
};

// Handles one event. `jump_to` (the left press) gives the normalized value to
// jump to on the click, or none for no jump. Without `drag` a drag start only
// drops the jump.
template <class JumpTo>
Tap tap_gesture(const ControlEvent& event, Edit& edit, ParamIndex param, PendingJump& pending, DragState* drag,
                TapRules rules, JumpTo&& jump_to);

// The click and drag-start half, for bindings without press jumps.
Tap tap_click(const ControlEvent& event, Edit& edit, ParamIndex param, PendingJump& pending, DragState* drag,
              TapRules rules);

template <class JumpTo>
Tap tap_gesture(const ControlEvent& event, Edit& edit, ParamIndex param, PendingJump& pending, DragState* drag,
                TapRules rules, JumpTo&& jump_to) {
  if (const auto* p = std::get_if<quillframe_core::gesture::Press>(&event)) {
    if (!(p->button == quillframe_core::input::PointerButton::Left)) return Tap::Pressed;
    pending = {};
    if (const std::optional<float> target = jump_to(*p)) pending = {true, *target};
    return Tap::Pressed;
  }
  return tap_click(event, edit, param, pending, drag, rules);
}

}  // namespace quillframe_model::binding
