// A stepped selector drawn as a fader, or a multi-position switch: a press
// always jumps to the pressed position, only a command-click resets, drags
// have no fine mode, and the wheel moves one position.
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-model/binding_fader.h"

namespace quillframe_model::binding {

class ParamSelector : public Binding {
 public:
  explicit ParamSelector(ParamIndex param) : param(param) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {param}; }
  // A selector, or a toggle control whose skin has one frame per position,
  // over a stepped parameter.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<FaderGeometry> geometry;
  DragState drag;
  PendingJump pending;
  ParamIndex param;
  std::uint16_t steps = 0;
};

}  // namespace quillframe_model::binding
