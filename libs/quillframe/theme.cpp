/*
 * Keeps a per-thread pointer to the theme that painters read, and draws the panel close cross from
 * it. make_current swaps the pointer and returns the old one, which Restore puts back, so nested
 * `with` calls unwind in order. current copies whatever is installed, or the defaults when nothing
 * is.
 */
#include "quillframe/theme.h"

#include <utility>

#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/widget.h"
#include "quillframe/panel_paint.h"

namespace quillframe::theme {

namespace {
// The theme of the render under way on this thread (the editor state's
// own), or null outside one: the defaults.
thread_local const Theme* CURRENT = nullptr;
}  // namespace

// Returns a copy, so a caller keeps its colours even after the pointed-to theme stops being
// current.
Theme current() { return CURRENT ? *CURRENT : Theme{}; }

const Theme* detail::make_current(const Theme* theme) { return std::exchange(CURRENT, theme); }

float close_arm(const quillframe_core::geom::Rect& rect) {
  // A 20 by 12 rect gives max(2.4, 2.5) = 2.5; a 30 by 30 rect gives 6.
  return quillframe_base::num::max(0.2f * quillframe_base::num::min(rect.w, rect.h), 2.5f);
}

void draw_close(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect, bool hovered,
                const quillframe_core::paint::Transform& transform) {
  namespace paint = quillframe_core::paint;
  const Theme theme = current();
  if (hovered) {
    // When rounded_rect yields no path the highlight is skipped, but the cross is still drawn.
    if (auto box = quillframe_core::widget::rounded_rect(rect, 3))
      paint::fill_path(target, *box, paint::Paint::solid(paint_colour(theme, kHover)), paint::FillRule::Winding,
                       transform);
  }
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  const float e = close_arm(rect);
  paint::PathBuilder cross;
  cross.move_to(cx - e, cy - e);
  cross.line_to(cx + e, cy + e);
  cross.move_to(cx + e, cy - e);
  cross.line_to(cx - e, cy + e);
  if (auto path = std::move(cross).finish()) {
    paint::Stroke stroke;
    stroke.width = 1.4f;
    stroke.cap = paint::LineCap::Round;
    stroke.miter_limit = 4;
    paint::stroke_path(target, *path, paint::Paint::solid(paint_colour(theme, hovered ? kText : kClose)), stroke,
                       transform);
  }
}

}  // namespace quillframe::theme
