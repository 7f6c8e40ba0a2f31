/*
 * A stepped selector drawn as a fader, or a multi-position toggle. Taps jump to the pressed
 * position, drags move the value linearly over the travel with no fine mode, and the wheel moves
 * one position. Attach records the step count and geometry; without them drags and the wheel do
 * nothing.
 */
#include "quillframe-model/binding_selector.h"

#include <algorithm>
#include <string>

#include "quillframe-base/numeric.h"
#include "quillframe-model/binding_tap.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
namespace num = quillframe_base::num;
using param::ParamKind;

void ParamSelector::on_event(const ControlEvent& event, Edit& edit) {
  const auto jump_to = [&](const g::Press& p) -> std::optional<float> {
    // Unlike the fader, this jumps even on the cap, and only before attach is there no jump.
    if (!geometry) return std::nullopt;
    return geometry->value_at(p.pos.y);
  };
  // Default tap options leave double-click reset off, so only a command-click resets.
  if (tap_gesture(event, edit, param, pending, &drag, {}, jump_to) != Tap::None) return;
  // This method has no DragStart branch, so a drag moves the value only when drag was already made
  // active; tap_gesture receives &drag for this.
  if (const auto* d = std::get_if<g::Drag>(&event)) {
    if (!drag.active || !geometry) return;
    // No fine factor: with a travel of 100 px, a drag of -25 px raises the value by 0.25.
    drag.value = num::clamp(drag.value - d->delta.y / travel_of(*geometry), 0.0f, 1.0f);
    edit.set_normalized(param, drag.value);
  } else if (std::holds_alternative<g::DragEnd>(event)) {
    if (!drag.active) return;
    drag = {};
    edit.end(param);
  } else if (const auto sign = wheel_sign(event)) {
    // Each notch moves one position: with 5 steps that is 0.25 in normalized terms. With fewer
    // than two steps the wheel is ignored.
    if (steps >= 2)
      set_normalized_as_gesture(edit, param, edit.get_normalized(param) + *sign / static_cast<float>(steps - 1));
  }
}

WidgetState ParamSelector::display(const Model& model) const {
  WidgetState s;
  s.value = model.get_normalized(param);
  s.steps = steps;
  return s;
}

Status ParamSelector::attach(const Control& control, std::span<const ParamSpec> specs, const Layout&) {
  auto spec = spec_of(specs, param);
  if (!spec) return quillframe_base::err(spec.error());
  // A toggle control is accepted without the selector kind check, but only over a stepped
  // parameter, and its skin must match.
  const bool on_toggle = control.kind.tag == ControlKind::Toggle;
  if (!on_toggle)
    if (auto ok = control_is("ParamSelector", control, ControlKind::Selector); !ok) return ok;
  const ParamSpec& s = **spec;
  const std::string name(s.name);
  if (s.kind.tag != ParamKind::Tag::Stepped)
    return quillframe_base::err("uses ParamSelector on param \"" + name +
                                "\", which is not stepped. Make it ParamSpec::stepped(..), or use a fader for a "
                                "continuous param");
  const std::size_t labels = s.kind.labels.size();
  // A toggle without a skin skips the frame count check.
  if (on_toggle && control.skin && control.skin->frames.size() != labels)
    return quillframe_base::err("is a toggle with skin \"" + std::string(control.skin->name) + "\" of " +
                                std::to_string(control.skin->frames.size()) + " frames, but param \"" + name +
                                "\" has " + std::to_string(labels) +
                                " positions. Give the skin one frame per position, foot first (down, middle, up)");
  // Capped so the label count fits the 16-bit step field.
  steps = static_cast<std::uint16_t>(std::min<std::size_t>(labels, 65535));
  geometry = FaderGeometry::of(control.rect);
  return {};
}

}  // namespace quillframe_model::binding
