// A display-only control over one parameter per oscillator: it reports the
// shown oscillator's parameter, so the display repaints when that changes.
#pragma once

#include "brontalune/src/product_binding.h"

namespace brontalune::controls {

class Shows : public Binding {
 public:
  Shows(SharedView view, ParamIndex osc1, ParamIndex osc2) : view(std::move(view)), ids{osc1, osc2} {}
  void on_event(const ControlEvent&, Edit&) override {}
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {of_shown(view, ids[0], ids[1])}; }

  SharedView view;
  ParamIndex ids[2];
};

}  // namespace brontalune::controls
