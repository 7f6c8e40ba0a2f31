/*
 * Implements attach for the display-only binding. Scope, meter and canvas controls attach with no
 * check of parameters or layout, and any other kind fails with a message pointing to that kind's
 * own binding.
 */
#include "quillframe-model/binding_unbound.h"

#include <string>

namespace quillframe_model::binding {

Status Unbound::attach(const Control& c, std::span<const ParamSpec>, const Layout&) {
  const auto tag = c.kind.tag;
  if (tag == ControlKind::Scope || tag == ControlKind::Meter || tag == ControlKind::Canvas) return {};
  const std::string have(kind_name(c.kind));
  return quillframe_base::err("is a " + have +
                              " but is bound with Unbound, which binds only display controls (scope, meter, canvas). "
                              "Use the " +
                              have + "'s own binding");
}

}  // namespace quillframe_model::binding
