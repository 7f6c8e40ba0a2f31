// One button of a radio group over a stepped parameter: a click selects the
// button's position.
#pragma once

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class ParamRadio : public Binding {
 public:
  explicit ParamRadio(ParamIndex param) : param(param) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  // A radio control whose group has one button per label; learns the position.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  ParamIndex param;
  float position = 0;
};

}  // namespace quillframe_model::binding
