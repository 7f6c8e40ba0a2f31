/*
 * Turns the oscillator's closed switch on or off with a click, and describes that switch as On or
 * Off for hover text.
 */
#include "brontalune/src/closed_key.h"

namespace brontalune::controls {

void ClosedKey::on_event(const ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<quillframe_core::gesture::Click>(event)) return;
  const ParamIndex id = of_shown(view, ids[0], ids[1]);
  // A value at or above 0.5 counts as on, so a click sets it to 0; any lower value is set to 1.
  quillframe_model::binding::set_as_gesture(edit, id, edit.model.value(id) >= 0.5f ? 0.0f : 1.0f);
}

std::optional<std::string> ClosedKey::describe(const Model& model) const {
  const std::uint32_t osc = shown(view);
  const bool on = model.value(ids[osc]) >= 0.5f;
  return "Osc " + std::to_string(osc + 1) + " Closed  " + (on ? "On" : "Off");
}

}  // namespace brontalune::controls
