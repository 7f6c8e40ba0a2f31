// A knob over one parameter: vertical drags move it (200 px the whole range,
// ten times finer with shift), a double click or command-click resets it, the
// wheel steps it.
#pragma once

#include <cstdint>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class ParamKnob : public Binding {
 public:
  explicit ParamKnob(ParamIndex param, float drag_pixels = 200.0f, float fine = 0.1f, float wheel_step = 0.01f)
      : param(param), drag_pixels(drag_pixels), fine(fine), wheel_step(wheel_step) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  // A knob control over a continuous or stepped parameter.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  DragState drag;
  ParamIndex param;
  float drag_pixels;
  float fine;
  float wheel_step;
  std::uint16_t steps = 0;  // label count of a stepped parameter
};

// The attach rule knobs and faders share: the parameter exists, the control is
// of `kind`, and the parameter is not a toggle. Gives the steps: the label
// count of a stepped parameter, else `steps` unchanged.
Result<std::uint16_t> attach_continuous(std::string_view binding, const Control& control, const ControlKind& kind,
                                        std::span<const ParamSpec> specs, ParamIndex param,
                                        std::uint16_t steps);

// The drag, drag end, reset and wheel rules of knobs and faders; `travel` is
// the pixel length of the whole range. Returns whether the event was one of them.
bool knob_gesture(const ControlEvent& event, Edit& edit, ParamIndex param, DragState& drag, float travel, float fine,
                  float wheel_step, std::uint16_t steps);

}  // namespace quillframe_model::binding
