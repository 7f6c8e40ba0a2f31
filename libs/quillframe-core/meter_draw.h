// The segmented two-column level meter. Its reading lives in a cell shared
// with the live telemetry, which publishes new levels into it.
#pragma once

#include "quillframe-base/cell.h"
#include "quillframe-core/meter.h"
#include "quillframe-core/widget.h"

namespace quillframe_core::telemetry {

// The paint colour of a meter colour.
inline paint::Color to_paint(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

class Meter final : public widget::Widget {
 public:
  Meter() : reading(quillframe_base::make_shared_cell<MeterReading>()) {}
  quillframe_base::Shared<MeterReading> reading;
  MeterStyle style;

  // Segments from the bottom, lit up to the level and at the held peak; no
  // background of its own. Ignores the widget state.
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const widget::WidgetState& state) override;
};

}  // namespace quillframe_core::telemetry
