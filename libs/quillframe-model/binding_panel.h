// A button or action that opens the panel the product registered for it; it
// lights while `lit` says so.
#pragma once

#include <functional>
#include <optional>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class PanelButton : public Binding {
 public:
  explicit PanelButton(std::function<bool(const Model&)> lit) : lit(std::move(lit)) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {}; }
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::function<bool(const Model&)> lit;
  std::optional<ControlId> control;
};

}  // namespace quillframe_model::binding
