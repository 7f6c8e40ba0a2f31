#include "quillframe-model/binding_fader.h"

#include "quillframe-model/binding_knob.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
using quillframe_core::input::PointerButton;

void ParamFader::on_event(const ControlEvent& event, Edit& edit) {
  if (const auto* p = std::get_if<g::Press>(&event)) {
    if (!(p->button == PointerButton::Left)) return;
    pending = {};
    if (geometry && !geometry->cap_at(edit.get_normalized(param)).contains(p->pos.x, p->pos.y))
      pending = {true, geometry->value_at(p->pos.y)};
  } else if (const auto* c = std::get_if<g::Click>(&event)) {
    if (c->count >= 2 || c->mods.command) {
      pending = {};
      edit.reset(param);
    } else if (pending.active) {
      const float v = pending.value;
      pending = {};
      set_normalized_as_gesture(edit, param, v);
    }
  } else if (std::holds_alternative<g::DragStart>(event)) {
    pending = {};
    knob_gesture(event, edit, param, drag, 1.0f, fine, wheel_step, steps);
  } else if (std::holds_alternative<g::Drag>(event)) {
    if (geometry) knob_gesture(event, edit, param, drag, travel_of(*geometry), fine, wheel_step, steps);
  } else {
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
  geometry = FaderGeometry::of(control.rect);
  return {};
}

}  // namespace quillframe_model::binding
