/*
 * Turns the editor's sample ring into the samples the scope shows, and paints them. update goes on
 * only when the live read counter has moved and the interval since the last accepted change has
 * passed. It then windows the whole ring, cuts the window at the trigger, and keeps the result
 * only if it differs from shown. draw paints the guide lines and the centre line, then maps each
 * shown sample to a point across the rectangle and passes them to the borrowed trace renderer.
 */
#include "orvane-ui/scope.h"

#include <algorithm>
#include <cmath>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe/editor_state.h"

namespace orvane_ui::scope {

namespace num = quillframe_base::num;
using quillframe_core::geom::Rect;
using quillframe_core::paint::Color;
using quillframe_core::paint::Paint;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

std::optional<std::size_t> first_rising_cross(std::span<const float> values, std::size_t count, std::size_t limit) {
  if (count == 0) return std::nullopt;
  quillframe_base::check(count <= values.size(), "orvane_ui: scope trigger past its values");
  // The loop reads values[i], so i stops at count - 1 even when limit is larger.
  const std::size_t last = std::min(count - 1, limit);
  for (std::size_t i = 1; i <= last; ++i)
    if (values[i - 1] <= 0 && values[i] > 0) return i;
  return std::nullopt;
}

std::size_t trigger(std::span<const float> values, std::size_t count, float fraction) {
  // count 5 with fraction 0.5 gives limit 2. The tests show that a negative fraction gives 0.
  const auto limit = num::sat_cast<std::size_t>(std::floor(static_cast<float>(count) * fraction));
  if (limit == 0) return 0;
  // With no crossing the limit itself is returned: 8 rising positives with fraction 0.5 give 4.
  return first_rising_cross(values, count, limit).value_or(limit);
}

void window(std::span<const float> source, std::size_t count, std::size_t n, std::size_t stride,
            std::vector<float>& out) {
  out.clear();
  // n x stride <= count, written so that it cannot overflow.
  if (n == 0 || count == 0 || (stride != 0 && n > count / stride)) return;
  quillframe_base::check(count <= source.size(), "orvane_ui: scope window past its source");
  // The oldest sample taken: count 4096, n 384 and stride 4 give 4095 - 1532 = 2563, so out ends
  // at the newest sample.
  const std::size_t start = count - 1 - stride * (n - 1);
  for (std::size_t k = 0; k < n; ++k) out.push_back(source[start + k * stride]);
}

bool Scope::update(const quillframe::editor::EditorState& state) {
  const auto& live = state.live();
  if (taken && *taken == live.scope_reads) return false;
  // A throttled call returns before it takes the counter, so a later tick tries the same reads
  // again. The interval counts from the last accepted change, not from the last read.
  if (interval_ms > 0 && accepted_at && state.now() - *accepted_at < interval_ms) return false;
  taken = live.scope_reads;
  const std::span<const float> ring(*live.ring);
  scope::window(ring, ring.size(), n, stride, window);
  const std::size_t len = window.size();
  const std::size_t t = std::min(trigger(window, len, fraction), len);
  const std::span<const float> next(window.data() + t, len - t);
  // Unchanged samples still use up the counter but leave accepted_at alone, so there is no redraw
  // and the interval does not restart.
  if (next.size() == shown.size() && std::equal(next.begin(), next.end(), shown.begin())) return false;
  shown.assign(next.begin(), next.end());
  accepted_at = state.now();
  return true;
}

void Scope::draw(Pixmap& target, const Rect& rect, const Transform& transform,
                 const quillframe_core::widget::WidgetState&) {
  // Plain names, not a structured binding: the lambdas below use them.
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  const auto fill = [&](float ry, const Rgba& c) {
    quillframe_core::paint::fill_rect(target, Rect{x, ry, w, 1}, Paint::solid(Color::from_u8(c[0], c[1], c[2], c[3])),
                                      transform);
  };
  // A range of 0 or less (or NaN) has no scale: everything sits on the centre.
  const bool scaled = range > 0;
  if (scaled) {
    for (const Guide& g : guides) {
      // Each guide is a pair of rows mirrored about the centre. A level equal to range lands on
      // the top and bottom edges, and the -0.5 centres the one-pixel row on the mapped height.
      fill(y + h * (1 - g.level / range) / 2 - 0.5f, g.colour);
      fill(y + h * (1 + g.level / range) / 2 - 0.5f, g.colour);
    }
  }
  if (centre_line) fill(y + h / 2 - 0.5f, centre_colour);
  // With fewer than two samples only the lines are painted.
  if (shown.size() < 2) return;
  quillframe_base::check(h >= 2, "orvane_ui: a scope rectangle must be at least 2 pixels high");

  // The clip is the rectangle in device pixels, moved by the rounded translation.
  auto clip = rect.to_physical(transform.sx);
  clip.x = num::sat_cast<std::int32_t>(static_cast<float>(clip.x) + num::round(transform.tx));
  clip.y = num::sat_cast<std::int32_t>(static_cast<float>(clip.y) + num::round(transform.ty));
  const float m1 = static_cast<float>(shown.size() - 1);
  std::size_t k = 0;
  // k counts calls, so call i gets x + 1 + i(w - 2)/(size - 1); the samples spread from x + 1 to x
  // + w - 1.
  const auto to_point = [&](float v) {
    float px = x + 1 + static_cast<float>(k++) * (w - 2) / m1;
    float py = y + h / 2;
    // The value is clamped to plus or minus range and the point is kept one pixel inside the
    // rectangle. With y 10, h 20 and range 1, the value 0.5 maps to 15 and 5 maps to 11.
    if (scaled) py = num::clamp(y + h * (1 - num::clamp(v, -range, range) / range) / 2, y + 1, y + h - 1);
    transform.map_point(px, py);
    return trace::TracePoint{px, py};
  };
  auto tr = trace->borrow_mut();
  tr->draw_samples(target, shown.begin(), shown.end(), to_point, style, clip, transform.sx);
}

}  // namespace orvane_ui::scope
