/*
 * Implements the toggle binding. Any click writes the opposite of the parameter's rounded
 * normalized position as one gesture, and display reports the normalized value with two steps.
 * Attach rejects the wrong control kind, a skin whose frame count is not two, and a non-toggle
 * parameter, each with a message that names the binding or spec to use instead.
 */
#include "quillframe-model/binding_toggle.h"

#include <string>

#include "quillframe-base/numeric.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
using param::ParamKind;

void ParamToggle::on_event(const ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<g::Click>(event)) return;
  // Flipping the rounded position rather than the raw one keeps the written value at 0 or 1, even
  // when the stored position lies between them.
  const float r = quillframe_base::num::round(edit.get_normalized(param));
  set_normalized_as_gesture(edit, param, 1.0f - r);
}

WidgetState ParamToggle::display(const Model& model) const {
  WidgetState s;
  s.value = model.get_normalized(param);
  s.steps = 2;
  return s;
}

Status ParamToggle::attach(const Control& control, std::span<const ParamSpec> specs, const Layout&) {
  auto spec = spec_of(specs, param);
  if (!spec) return quillframe_base::err(spec.error());
  if (control.kind.tag != ControlKind::Toggle && control.kind.tag != ControlKind::Button) {
    const std::string have(kind_name(control.kind));
    return quillframe_base::err("is a " + have +
                                " but is bound with ParamToggle, which drives toggles and buttons. Use the " + have +
                                "'s own binding");
  }
  // A skin is optional; only a present skin is checked, and it must have exactly 2 frames.
  if (control.skin && control.skin->frames.size() != 2) {
    const std::string frames = std::to_string(control.skin->frames.size());
    return quillframe_base::err("has skin \"" + std::string(control.skin->name) + "\" of " + frames + " frames, a " +
                                frames +
                                "-way switch, but is bound with ParamToggle, which flips between two. Bind it with "
                                "ParamSelector to a stepped param");
  }
  if ((*spec)->kind.tag != ParamKind::Tag::Toggle)
    return quillframe_base::err("uses ParamToggle on param \"" + std::string((*spec)->name) +
                                "\", which is not a toggle. Make it ParamSpec::toggle(..)");
  return {};
}

}  // namespace quillframe_model::binding
