/*
 * Draws the scope trace. It borrows the shared samples, spreads them evenly across the rectangle,
 * clamps each to plus or minus range and scales it about the vertical centre. It then strokes the
 * trace with round caps and joins, and draws the optional centre line over it.
 */
#include "quillframe-core/scope.h"

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/meter_draw.h"

namespace quillframe_core::telemetry {

namespace num = quillframe_base::num;

void Scope::draw(paint::Pixmap& target, const geom::Rect& r, const paint::Transform& t, const widget::WidgetState&) {
  const ScopeSettings& s = settings;
  const float cy = r.y + r.h / 2;
  paint::PathBuilder b;
  {
    // The borrow ends at the closing brace, before any stroking.
    const auto held = samples->borrow();
    const std::vector<float>& v = *held;
    if (v.empty()) {
      b.move_to(r.x, cy);
      b.line_to(r.x + r.w, cy);
    } else {
      quillframe_base::check(!(s.range < 0), "a scope's range must not be negative");
      // A sample at plus or minus range lands s.width from the edge. Example: h 100, width 4 and
      // range 1 give k = 46.
      const float k = num::max(r.h / 2 - s.width, 0.0f) / s.range;
      const std::size_t n = v.size();
      // Five samples over w 100 give dx 25; a single sample uses divisor 1 and sits at r.x.
      const float dx = r.w / static_cast<float>((n < 2 ? 2 : n) - 1);
      for (std::size_t i = 0; i < n; ++i) {
        const float px = r.x + static_cast<float>(i) * dx;
        const float py = cy - num::clamp(v[i], -s.range, s.range) * k;
        if (i == 0) {
          b.move_to(px, py);
        } else {
          b.line_to(px, py);
        }
      }
    }
  }
  paint::Stroke stroke;
  stroke.width = s.width;
  stroke.cap = paint::LineCap::Round;
  stroke.join = paint::LineJoin::Round;
  if (auto path = std::move(b).finish()) paint::stroke_path(target, *path, paint::Paint::solid(to_paint(s.colour)), stroke, t);
  if (s.centre_line) {
    paint::PathBuilder c;
    c.move_to(r.x, cy);
    c.line_to(r.x + r.w, cy);
    paint::Stroke cs;
    cs.width = s.centre_line->width;
    if (auto path = std::move(c).finish())
      paint::stroke_path(target, *path, paint::Paint::solid(to_paint(s.centre_line->colour)), cs, t);
  }
}

}  // namespace quillframe_core::telemetry
