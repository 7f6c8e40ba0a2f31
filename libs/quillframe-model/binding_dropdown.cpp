/*
 * A drop-down over a stepped parameter. A click asks the editor for a menu anchored at this
 * control, and the wheel moves the plain value one choice at a time, clamped to the choices.
 * Attach checks that the parameter is stepped and records the choice count and control id that
 * events rely on.
 */
#include "quillframe-model/binding_dropdown.h"

#include <algorithm>
#include <string>

#include "quillframe-base/numeric.h"
#include "quillframe-model/binding_tap.h"

namespace quillframe_model::binding {

namespace num = quillframe_base::num;
using param::ParamKind;

void ParamDropDown::on_event(const ControlEvent& event, Edit& edit) {
  PendingJump no_jump;  // a drop-down never jumps
  // A drop-down never resets or jumps, so it passes a throwaway jump and no drag state. Only taps
  // that are none of these fall through to the wheel.
  switch (tap_click(event, edit, param, no_jump, nullptr, {})) {
    case Tap::None: break;
    case Tap::Clicked:
      // No menu is requested until attach has succeeded and set the control.
      if (control) edit.request(request::Menu{*control, param});
      return;
    default: return;
  }
  if (const auto sign = wheel_sign(event)) {
    // Choice i has the plain value minimum + i, like the menu's rows.
    const float first = edit.model.spec(param).min;
    // Fewer than two choices leave nothing to step to. For example, with 4 choices and min 0 the
    // value is clamped to [0, 3].
    if (steps > 1)
      set_as_gesture(edit, param,
                     num::clamp(edit.model.value(param) - *sign, first, first + static_cast<float>(steps - 1)));
  }
}

WidgetState ParamDropDown::display(const Model& model) const {
  WidgetState s;
  s.value = model.get_normalized(param);
  s.steps = steps;
  return s;
}

Status ParamDropDown::attach(const Control& c, std::span<const ParamSpec> specs, const Layout&) {
  auto spec = spec_of(specs, param);
  if (!spec) return quillframe_base::err(spec.error());
  if (auto ok = control_is("ParamDropDown", c, ControlKind::Dropdown); !ok) return ok;
  if ((*spec)->kind.tag != ParamKind::Tag::Stepped)
    return quillframe_base::err("uses ParamDropDown on param \"" + std::string((*spec)->name) +
                                "\", which is not stepped. Make it ParamSpec::stepped(..) with a label per choice");
  // Capped so the label count fits the 16-bit step field.
  steps = static_cast<std::uint16_t>(std::min<std::size_t>((*spec)->kind.labels.size(), 65535));
  control = c.id;
  return {};
}

}  // namespace quillframe_model::binding
