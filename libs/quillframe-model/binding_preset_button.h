// The preset name control: a click in the zone at either end steps to the
// previous or next preset, a click in the middle opens the preset browser.
#pragma once

#include <cstdint>
#include <optional>

#include "quillframe-core/geometry.h"
#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class PresetButton : public Binding {
 public:
  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {}; }
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<ControlId> control;
  quillframe_core::geom::Rect rect;
  std::int8_t zone = 0;  // of the last press: -1 previous, 0 browse, +1 next
};

}  // namespace quillframe_model::binding
