/*
 * A button or action control that asks the editor to open a panel keyed by this control's id, and
 * lights while the lit predicate holds.
 */
#include "quillframe-model/binding_panel.h"

#include <string>

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;

void PanelButton::on_event(const ControlEvent& event, Edit& edit) {
  // Clicks before a successful attach request nothing.
  if (std::holds_alternative<g::Click>(event) && control) edit.request(request::Panel{*control});
}

WidgetState PanelButton::display(const Model& model) const {
  WidgetState s;
  // An empty predicate counts as unlit rather than being called.
  s.value = lit && lit(model) ? 1.0f : 0.0f;
  return s;
}

Status PanelButton::attach(const Control& c, std::span<const ParamSpec>, const Layout&) {
  if (c.kind.tag != ControlKind::Button && c.kind.tag != ControlKind::Action)
    return quillframe_base::err("is a " + std::string(kind_name(c.kind)) +
                                " but is bound with PanelButton, which opens a panel from a button or action. Make "
                                "it button.<name> or action.<name>");
  control = c.id;
  return {};
}

}  // namespace quillframe_model::binding
