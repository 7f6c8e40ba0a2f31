/*
 * Paints a meter reading as two columns of equal segments stacked from the bottom, each segment
 * covering an equal slice of min_db..max_db.
 */
#include "quillframe-core/meter_draw.h"

#include "quillframe-base/numeric.h"

namespace quillframe_core::telemetry {

void Meter::draw(paint::Pixmap& target, const geom::Rect& r, const paint::Transform& t, const widget::WidgetState&) {
  const MeterReading shown = *reading->borrow();
  const int count = style.segments < 1 ? 1 : style.segments;
  const float gap = style.gap;
  // Height 134 with 27 segments and gap 1 gives segments 4 pixels tall, and -48..6 dB gives 2 dB
  // per segment.
  const float sh = (r.h - static_cast<float>(count - 1) * gap) / static_cast<float>(count);
  const float step = (style.max_db - style.min_db) / static_cast<float>(count);
  const float cw = (r.w - gap) / 2;
  const float bottom = r.y + r.h;
  for (std::size_t col = 0; col < 2; ++col) {
    const float cx = col == 0 ? r.x : r.x + gap + cw;
    // A mono reading lights both columns from its one channel.
    const std::size_t ch = (col == 1 && shown.channels == 1) ? 0 : col;
    const bool live = ch < shown.channels;
    const float level = shown.level[ch], peak = shown.peak[ch];
    for (int i = 0; i < count; ++i) {
      const float lo = style.min_db + static_cast<float>(i) * step;
      const float hi = lo + step;
      const float mid = (lo + hi) / 2;
      // A segment is lit below the level, or where the held peak falls in (lo, hi]; a reading with
      // no channels leaves every segment unlit.
      const bool lit = live && (lo < level || (lo < peak && peak <= hi));
      const Rgba c = lit ? style.colour_at(mid) : style.unlit_at(mid);
      const float top = bottom - static_cast<float>(i + 1) * sh - static_cast<float>(i) * gap;
      paint::fill_rect(target, {cx, top, cw, sh}, paint::Paint::solid(to_paint(c)), t);
    }
  }
}

}  // namespace quillframe_core::telemetry
