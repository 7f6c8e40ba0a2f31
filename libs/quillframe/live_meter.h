// The framework's level meter: shows what the live telemetry publishes into
// the control's meter slot, redrawn only when the slot publishes.
#pragma once

#include <cstdint>

#include "quillframe-base/cell.h"
#include "quillframe-core/meter_draw.h"
#include "quillframe/widget.h"

namespace quillframe::widget {

class LiveMeter final : public EditorWidget {
 public:
  // A fresh reading (no channels, minus infinity) shared by the core meter
  // and this widget.
  LiveMeter(quillframe_core::layout::ControlId control, const quillframe_core::telemetry::MeterStyle& style);

  // Copies the slot's reading when its publication counter moved.
  bool update(const editor::EditorState& state) override;
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

 private:
  bool seen_ = false;
  std::uint64_t last_ = 0;
  quillframe_core::telemetry::Meter meter_;
  quillframe_base::Shared<quillframe_core::telemetry::MeterReading> reading_;
  quillframe_core::layout::ControlId control_;
};

}  // namespace quillframe::widget
