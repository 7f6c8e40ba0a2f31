/*
 * One button of a radio group over a stepped parameter. A click sets the parameter to the button's
 * position, and display lights the button when the value equals that position. Attach checks that
 * the group size matches the parameter's label count and learns the position from the control. For
 * example, in a 3-button group over labels a, b, c, the button at position 2 sets the value to 2.
 */
#include "quillframe-model/binding_radio.h"

#include <string>

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
using param::ParamKind;

void ParamRadio::on_event(const ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<g::Click>(event)) return;
  // Clicking the button that is already selected makes no edit, so no empty undo step or host
  // gesture is produced.
  if (edit.model.value(param) == position) return;
  set_as_gesture(edit, param, position);
}

WidgetState ParamRadio::display(const Model& model) const {
  WidgetState s;
  s.value = model.value(param) == position ? 1.0f : 0.0f;
  // Two steps, so each button draws as plainly on or off.
  s.steps = 2;
  return s;
}

Status ParamRadio::attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) {
  auto spec = spec_of(specs, param);
  if (!spec) return quillframe_base::err(spec.error());
  // The check is done here instead of with control_is, so the message can name the control's own
  // kind.
  if (control.kind.tag != ControlKind::Radio) {
    const std::string have(kind_name(control.kind));
    return quillframe_base::err("is a " + have +
                                " but is bound with ParamRadio, which drives radio buttons "
                                "(radio.<group>.<position>). Use the " +
                                have + "'s own binding");
  }
  const ParamSpec& s = **spec;
  const std::string name(s.name), group(control.kind.group);
  if (s.kind.tag != ParamKind::Tag::Stepped)
    return quillframe_base::err("uses ParamRadio on param \"" + name +
                                "\", which is not stepped. Make it ParamSpec::stepped(..) with one label per "
                                "button of group \"" +
                                group + "\"");
  // The group is counted in the layout, so every button in it must agree with the same parameter.
  const std::size_t buttons = layout.radio_group(control.kind.group).size();
  if (buttons != s.kind.labels.size())
    return quillframe_base::err("is in radio group \"" + group + "\", which has " + std::to_string(buttons) +
                                " buttons, but param \"" + name + "\" has " + std::to_string(s.kind.labels.size()) +
                                " positions. Give the param one label per button");
  // The position is taken as a plain parameter value, to be compared exactly in on_event and
  // display.
  position = static_cast<float>(control.kind.position);
  return {};
}

}  // namespace quillframe_model::binding
