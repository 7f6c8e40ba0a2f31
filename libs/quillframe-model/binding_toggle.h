// A two-way switch or button over a toggle parameter: a click flips it.
#pragma once

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class ParamToggle : public Binding {
 public:
  explicit ParamToggle(ParamIndex param) : param(param) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  // A toggle or button control (a skin, if any, of two frames) over a toggle.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  ParamIndex param;
};

}  // namespace quillframe_model::binding
