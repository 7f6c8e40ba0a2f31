// The faceplate's preset control: a rounded box with a step arrow at each
// end and, between them, the current preset's name (or "Init"), a changed
// mark, or for a moment the status text of the last preset operation. It only
// draws; clicks go to the control's binding, whose step zones are exactly
// the arrow zones drawn here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillframe-core/geometry.h"
#include "quillframe/lettering.h"
#include "quillframe/widget.h"

namespace quillframe::presets {

// The arrow zone's width at each end of a control w wide: min(w / 4, 16).
float arrow_zone(float w);

class PresetField final : public widget::EditorWidget {
 public:
  PresetField();

  bool update(const editor::EditorState& state) override;
  // Reads only the hover flag of the widget state.
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

  const std::optional<std::string>& name() const { return name_; }
  const std::optional<std::string>& status() const { return status_; }
  bool modified() const { return modified_; }

 private:
  std::optional<std::string> name_;
  std::optional<std::string> status_;
  bool modified_ = false;
  tooltip::Lettering lettering_;
};

// An open chevron 3 wide and 6 high centred on (cx, cy), pointing right for
// direction +1 and left for -1; `rgba` holds R in its lowest byte, then G, B
// and A, not premultiplied.
void arrow(quillframe_core::paint::Pixmap& target, std::uint32_t rgba, const quillframe_core::paint::Transform& transform,
           float cx, float cy, float direction);

// Whether the name fits between the arrow zones at size 11 and that scale,
// leaving the 2-pixel start and the 8-pixel mark slot.
bool name_fits(const quillframe_core::geom::Rect& rect, std::string_view name, float scale);

}  // namespace quillframe::presets
