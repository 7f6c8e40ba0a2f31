// The key that chooses which curve side, A or B, the curve editor edits.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

class EditKey : public Binding {
 public:
  EditKey(SharedView view, Side side) : view(std::move(view)), side(side) {}
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  // "Edit curve A" or "Edit curve B".
  std::optional<std::string> describe(const Model&) const override;

  SharedView view;
  Side side;
};

}  // namespace brontalune::controls
