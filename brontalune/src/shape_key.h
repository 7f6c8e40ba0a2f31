// The keys that give the selected segment one of the five shapes, and the
// reading of which segment-shape parameter is selected.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

// The shape parameter of the selected segment on the shown oscillator and
// edited side; none without a selection or when the selected segment is not
// in use.
std::optional<ParamIndex> selected_shape(const editor::View& view, std::span<const float> values);

class ShapeKey : public Binding {
 public:
  ShapeKey(SharedView view, std::uint8_t shape) : view(std::move(view)), shape(shape) {}
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  std::optional<std::string> describe(const Model& model) const override;

  SharedView view;
  std::uint8_t shape;  // 0 Step, 1 Linear, 2 Sine, 3 Cosine, 4 Smooth
};

}  // namespace brontalune::controls
