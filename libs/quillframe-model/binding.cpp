/*
 * Helpers that the control bindings share: kind names for error texts, the checks attach uses to
 * vet a control and a parameter index, edits shaped as one gesture, and the wheel's direction.
 */
#include "quillframe-model/binding.h"

#include <array>

namespace quillframe_model::binding {

std::string_view kind_name(const ControlKind& kind) {
  static constexpr std::array<std::string_view, 13> kNames{
      "knob", "fader", "selector", "toggle", "button", "dropdown", "preset",
      "action", "scope", "meter", "canvas", "radio", "tab",
  };
  // The tag indexes the names in order; at throws std::out_of_range for a tag of 13 or more.
  return kNames.at(kind.tag);
}

Status control_is(std::string_view binding, const Control& control, const ControlKind& kind) {
  if (control.kind == kind) return {};
  const std::string have(kind_name(control.kind));
  // A knob under a binding named "fader" gives "is a knob but is bound with fader, which drives
  // faders. Use the knob's own binding".
  return quillframe_base::err("is a " + have + " but is bound with " + std::string(binding) + ", which drives " +
                              std::string(kind_name(kind)) + "s. Use the " + have + "'s own binding");
}

Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, ParamIndex index) {
  if (index < specs.size()) return &specs[index];
  // Index 5 with 3 specs gives "is bound to param 5 but the param table has only 3 entries".
  return quillframe_base::err("is bound to param " + std::to_string(index) + " but the param table has only " +
                              std::to_string(specs.size()) + " entries");
}

void set_as_gesture(Edit& edit, ParamIndex p, float value) {
  edit.begin(p);
  edit.set(p, value);
  edit.end(p);
}

void set_normalized_as_gesture(Edit& edit, ParamIndex p, float position) {
  edit.begin(p);
  edit.set_normalized(p, position);
  edit.end(p);
}

std::optional<float> wheel_sign(const ControlEvent& event) {
  // Any other kind of event gives no direction.
  const auto* w = std::get_if<quillframe_core::gesture::Wheel>(&event);
  if (!w) return std::nullopt;
  if (w->delta.y > 0) return 1.0f;
  if (w->delta.y < 0) return -1.0f;
  return std::nullopt;  // no movement, or NaN
}

}  // namespace quillframe_model::binding
