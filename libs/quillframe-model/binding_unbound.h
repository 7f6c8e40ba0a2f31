// The binding of display-only controls (scopes, meters, canvases): no
// parameters, nothing to draw from the model, every gesture ignored.
#pragma once

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class Unbound : public Binding {
 public:
  void on_event(const ControlEvent&, Edit&) override {}
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;
};

}  // namespace quillframe_model::binding
