/*
 * Rules shared by knobs and faders: attach_continuous validates the parameter and gives the step
 * count, and knob_gesture turns drags, resets and wheel turns into edits. A drag runs as one
 * begin/end pair around its set_normalized calls, with drag.value accumulating the position so
 * clamping at an end does not lose track. ParamKnob supplies its own drag state and pixel span to
 * these helpers.
 */
#include "quillframe-model/binding_knob.h"

#include <algorithm>

#include "quillframe-base/numeric.h"

namespace quillframe_model::binding {

namespace num = quillframe_base::num;
namespace g = quillframe_core::gesture;
using param::ParamKind;
using param::Taper;

Result<std::uint16_t> attach_continuous(std::string_view binding, const Control& control, const ControlKind& kind,
                                        std::span<const ParamSpec> specs, ParamIndex param,
                                        std::uint16_t steps) {
  auto spec = spec_of(specs, param);
  if (!spec) return quillframe_base::err(spec.error());
  if (auto ok = control_is(binding, control, kind); !ok) return quillframe_base::err(ok.error());
  const ParamSpec& s = **spec;
  // A toggle has only two states, so continuous dragging is refused.
  if (s.kind.tag == ParamKind::Tag::Toggle) {
    const std::string b(binding);
    return quillframe_base::err("uses " + b + " on param \"" + std::string(s.name) +
                                "\", which is discrete (a toggle). " + b +
                                " needs a continuous param; use a selector, toggle or radio control for discrete ones");
  }
  // For a stepped parameter the label count, capped to 16 bits, becomes the step count used by the
  // wheel.
  if (s.kind.tag == ParamKind::Tag::Stepped)
    return static_cast<std::uint16_t>(std::min<std::size_t>(s.kind.labels.size(), 65535));
  return steps;  // unchanged for a continuous parameter
}

bool knob_gesture(const ControlEvent& event, Edit& edit, ParamIndex param, DragState& drag, float travel, float fine,
                  float wheel_step, std::uint16_t steps) {
  if (std::holds_alternative<g::DragStart>(event)) {
    edit.begin(param);
    // Seeded from the current value so the drag moves relative to where the knob already is.
    drag = {true, edit.get_normalized(param)};
  } else if (const auto* d = std::get_if<g::Drag>(&event)) {
    // A drag whose start was never seen does not change the value.
    if (!drag.active) return true;
    // Moving up (negative y) raises the value. For example, with a travel of 200, no fine factor
    // and a delta.y of -20, the value rises by 0.1.
    drag.value = num::clamp(drag.value - d->delta.y * fine_factor(d->mods, fine) / travel, 0.0f, 1.0f);
    edit.set_normalized(param, drag.value);
  } else if (std::holds_alternative<g::DragEnd>(event)) {
    if (!drag.active) return true;
    drag = {};
    edit.end(param);
  } else if (const auto* c = std::get_if<g::Click>(&event)) {
    if (c->count >= 2 || c->mods.command) edit.reset(param);
  } else if (const auto sign = wheel_sign(event)) {
    const auto& w = std::get<g::Wheel>(event);
    // A stepped parameter moves one plain step per notch. Otherwise the normalized value moves by
    // delta.y × wheel_step × the fine factor, so 3 × 0.01 gives 0.03.
    if (steps >= 2)
      set_as_gesture(edit, param, edit.model.value(param) + *sign);
    else
      set_normalized_as_gesture(edit, param,
                                edit.get_normalized(param) + fine_factor(w.mods, fine) * w.delta.y * wheel_step);
  } else {
    // Tells the caller the event was none of these, so it may handle it itself.
    return false;
  }
  return true;
}

void ParamKnob::on_event(const ControlEvent& event, Edit& edit) {
  knob_gesture(event, edit, param, drag, drag_pixels, fine, wheel_step, steps);
}

WidgetState ParamKnob::display(const Model& model) const {
  WidgetState s;
  s.value = model.get_normalized(param);
  // Only a continuous bipolar parameter draws from the middle (0.5); stepped and other parameters
  // draw from 0.
  s.origin = steps == 0 && model.spec(param).taper.kind == Taper::Kind::Bipolar ? 0.5f : 0.0f;
  s.steps = steps;
  return s;
}

Status ParamKnob::attach(const Control& control, std::span<const ParamSpec> specs, const Layout&) {
  auto r = attach_continuous("ParamKnob", control, ControlKind::Knob, specs, param, steps);
  if (!r) return quillframe_base::err(r.error());
  steps = *r;
  return {};
}

}  // namespace quillframe_model::binding
