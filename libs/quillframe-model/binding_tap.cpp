/*
 * Implements the click and drag-start half of the shared tap rules; the header's tap_gesture
 * template handles presses and then falls through to this.
 */
#include "quillframe-model/binding_tap.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;

Tap tap_click(const ControlEvent& event, Edit& edit, ParamIndex param, PendingJump& pending, DragState* drag,
              TapRules rules) {
  if (const auto* c = std::get_if<g::Click>(&event)) {
    // A reset click is a command-click, or, when double_click_resets is set, a click counted 2 or
    // more. Edit::reset opens and closes its own gesture, so the reset lands as one undo step.
    if (c->mods.command || (rules.double_click_resets && c->count >= 2)) {
      pending = {};
      edit.reset(param);
      return Tap::Reset;
    }
    if (!pending.active) return Tap::Clicked;
    const float v = pending.value;
    pending = {};
    set_normalized_as_gesture(edit, param, v);
    return Tap::Jumped;
  }
  if (std::holds_alternative<g::DragStart>(event)) {
    pending = {};
    if (drag) {
      edit.begin(param);
      *drag = {true, edit.get_normalized(param)};
    }
    return Tap::DragStarted;
  }
  return Tap::None;
}

}  // namespace quillframe_model::binding
