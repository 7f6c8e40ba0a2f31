/*
 * A fader over one parameter. Taps go first through tap_gesture, which may jump to the pressed
 * point or reset on a double click. Drags, drag ends and the wheel go through the knob's rules.
 * Drag distance is measured against the travel learnt at attach, so a fader that never attached
 * ignores drags.
 */
#include "quillframe-model/binding_fader.h"

#include "quillframe-model/binding_knob.h"
#include "quillframe-model/binding_tap.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;

void ParamFader::on_event(const ControlEvent& event, Edit& edit) {
  // No jump before attach or when the press lands on the cap; otherwise the target is the value at
  // the pressed height.
  const auto jump_to = [&](const g::Press& p) -> std::optional<float> {
    if (!geometry || geometry->cap_at(edit.get_normalized(param)).contains(p.pos.x, p.pos.y)) return std::nullopt;
    return geometry->value_at(p.pos.y);
  };
  // Any tap that tap_gesture consumes ends handling here. It gets &drag so it shares the drag
  // state with the knob rules below.
  if (tap_gesture(event, edit, param, pending, &drag, {.double_click_resets = true}, jump_to) != Tap::None) return;
  if (std::holds_alternative<g::Drag>(event)) {
    if (geometry) knob_gesture(event, edit, param, drag, travel_of(*geometry), fine, wheel_step, steps);
  } else {
    // Only drags divide by travel, so 1 is a placeholder that the other events never read.
    knob_gesture(event, edit, param, drag, 1.0f, fine, wheel_step, steps);  // drag end, wheel
  }
}

WidgetState ParamFader::display(const Model& model) const {
  WidgetState s;
  s.value = model.get_normalized(param);
  return s;
}

Status ParamFader::attach(const Control& control, std::span<const ParamSpec> specs, const Layout&) {
  auto r = attach_continuous("ParamFader", control, ControlKind::Fader, specs, param, steps);
  if (!r) return quillframe_base::err(r.error());
  steps = *r;
  // The travel is learnt only here, so drags are dropped until attach succeeds.
  geometry = FaderGeometry::of(control.rect);
  return {};
}

}  // namespace quillframe_model::binding
