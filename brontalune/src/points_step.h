// The keys that add or remove one inner point of the shown oscillator's curves.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

class PointsStep : public Binding {
 public:
  PointsStep(SharedView view, ParamIndex osc1, ParamIndex osc2, std::int8_t step)
      : view(std::move(view)), ids{osc1, osc2}, step(step) {}
  // Points + step, kept within 0..6; no edit when that changes nothing.
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {ids[0], ids[1]}; }
  // "Osc 1 Points  3  (add one)".
  std::optional<std::string> describe(const Model& model) const override;

  SharedView view;
  ParamIndex ids[2];
  std::int8_t step;
};

}  // namespace brontalune::controls
