/*
 * Implements the page tab binding. A left press queues a ShowPage request for the attached
 * control, but only once attach has accepted a Tab control and recorded its id; before that,
 * presses do nothing. Display lights the widget from the optional lamp.
 */
#include "quillframe-model/binding_tab.h"

#include <string>

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;

void TabButton::on_event(const ControlEvent& event, Edit& edit) {
  const auto* p = std::get_if<g::Press>(&event);
  if (p && p->button == quillframe_core::input::PointerButton::Left && control)
    edit.request(request::ShowPage{*control});
}

WidgetState TabButton::display(const Model& model) const {
  WidgetState s;
  // Without a lamp parameter the tab always shows 0.
  s.value = lamp && model.value(*lamp) >= 0.5f ? 1.0f : 0.0f;
  return s;
}

std::vector<ParamIndex> TabButton::params() const {
  if (lamp) return {*lamp};
  return {};
}

Status TabButton::attach(const Control& c, std::span<const ParamSpec>, const Layout&) {
  if (c.kind.tag != ControlKind::Tab) {
    const std::string have(kind_name(c.kind));
    return quillframe_base::err("is a " + have + " but is bound with TabButton, which drives tabs. Use the " + have +
                                "'s own binding");
  }
  control = c.id;
  return {};
}

}  // namespace quillframe_model::binding
