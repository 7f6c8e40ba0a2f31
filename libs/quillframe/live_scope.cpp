/*
 * Keeps the oscilloscope widget in step with the live telemetry: update copies the scope window
 * into the sample list the core scope draws from, and draw leaves painting to the core scope.
 */
#include "quillframe/live_scope.h"

#include "quillframe/editor_state.h"

namespace quillframe::widget {

LiveScope::LiveScope(const quillframe_core::telemetry::ScopeSettings& settings) {
  scope_.settings = settings;
  samples_ = scope_.samples;
}

bool LiveScope::update(const editor::EditorState& state) {
  const auto& live = state.live();
  // One counter covers the whole window; seen_ makes the first update copy even while it is still
  // 0.
  if (seen_ && last_ == live.window_changes) return false;
  auto cell = samples_->try_borrow_mut();
  if (!cell) return false;  // being drawn: the next sync copies it
  seen_ = true;
  last_ = live.window_changes;
  (*cell)->assign(live.window.begin(), live.window.end());  // keeps the list's capacity
  return true;
}

void LiveScope::draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
                     const quillframe_core::paint::Transform& transform,
                     const quillframe_core::widget::WidgetState& state) {
  scope_.draw(target, rect, transform, state);
}

}  // namespace quillframe::widget
