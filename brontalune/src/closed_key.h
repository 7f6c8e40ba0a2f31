// The key that opens or closes the shown oscillator's curves.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

class ClosedKey : public Binding {
 public:
  ClosedKey(SharedView view, ParamIndex osc1, ParamIndex osc2) : view(std::move(view)), ids{osc1, osc2} {}
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {ids[0], ids[1]}; }
  // "Osc 2 Closed  On".
  std::optional<std::string> describe(const Model& model) const override;

  SharedView view;
  ParamIndex ids[2];
};

}  // namespace brontalune::controls
