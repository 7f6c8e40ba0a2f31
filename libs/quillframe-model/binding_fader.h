// A fader over one parameter. A press beside the cap and a release without
// dragging jump the fader to the pressed point; a press on the cap does not.
// Drags, resets and the wheel follow the knob's rules, measured on the travel.
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-base/numeric.h"
#include "quillframe-core/widget_state.h"
#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

using quillframe_core::widget::FaderGeometry;

class ParamFader : public Binding {
 public:
  explicit ParamFader(ParamIndex param, float fine = 0.1f, float wheel_step = 0.01f)
      : param(param), fine(fine), wheel_step(wheel_step) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  // A fader control over a continuous or stepped parameter; learns the travel.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<FaderGeometry> geometry;
  DragState drag;
  PendingJump pending;
  ParamIndex param;
  float fine;
  float wheel_step;
  std::uint16_t steps = 0;
};

// The usable travel of a fader in pixels.
inline float travel_of(const FaderGeometry& g) { return quillframe_base::num::max(g.length - g.cap, 1.0f); }

}  // namespace quillframe_model::binding
