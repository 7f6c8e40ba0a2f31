// A drop-down field over a stepped parameter: a click asks the editor for the
// menu of positions, the wheel moves one choice (up picks the previous one).
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class ParamDropDown : public Binding {
 public:
  explicit ParamDropDown(ParamIndex param) : param(param) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<ControlId> control;
  ParamIndex param;
  std::uint16_t steps = 0;
};

}  // namespace quillframe_model::binding
