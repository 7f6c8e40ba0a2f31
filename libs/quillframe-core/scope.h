// The oscilloscope widget: a trace through the latest sample window, which
// the live telemetry refills through the shared sample cell.
#pragma once

#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-core/meter.h"
#include "quillframe-core/widget.h"

namespace quillframe_core::telemetry {

class Scope final : public widget::Widget {
 public:
  Scope() : samples(quillframe_base::make_shared_cell<std::vector<float>>()) {}
  ScopeSettings settings;
  quillframe_base::Shared<std::vector<float>> samples;  // oldest first

  // The trace across the rectangle, a flat line through its middle when there
  // are no samples; the optional centre line on top. Ignores the widget state.
  // Stops on a negative range.
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const widget::WidgetState& state) override;
};

}  // namespace quillframe_core::telemetry
