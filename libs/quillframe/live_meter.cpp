/*
 * Keeps one control's level meter in step with the live telemetry: update copies the slot's
 * reading into the cell the core meter draws from, and draw leaves painting to the core meter.
 */
#include "quillframe/live_meter.h"

#include "quillframe/editor_state.h"

namespace quillframe::widget {

LiveMeter::LiveMeter(quillframe_core::layout::ControlId control, const quillframe_core::telemetry::MeterStyle& style)
    : control_(control) {
  meter_.style = style;
  reading_ = meter_.reading;
}

bool LiveMeter::update(const editor::EditorState& state) {
  const auto* slot = state.live().meter(control_);
  if (!slot) return false;
  // seen_ makes the first update copy even while the slot's counter is still 0.
  if (seen_ && last_ == slot->changes) return false;
  auto cell = reading_->try_borrow_mut();
  if (!cell) return false;  // being drawn: the next sync publishes it
  seen_ = true;
  last_ = slot->changes;
  **cell = slot->reading;
  return true;
}

void LiveMeter::draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
                     const quillframe_core::paint::Transform& transform,
                     const quillframe_core::widget::WidgetState& state) {
  meter_.draw(target, rect, transform, state);
}

}  // namespace quillframe::widget
