// A page tab: a press asks the editor to show the tab's page. An optional
// lamp parameter lights the tab when it is 0.5 or more.
#pragma once

#include <optional>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class TabButton : public Binding {
 public:
  explicit TabButton(std::optional<ParamIndex> lamp = std::nullopt) : lamp(lamp) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override;
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<ParamIndex> lamp;
  std::optional<ControlId> control;
};

}  // namespace quillframe_model::binding
