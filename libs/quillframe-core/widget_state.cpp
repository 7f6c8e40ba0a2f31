/*
 * Converts between a fader's normalised value and positions along its rectangle. of() sizes the
 * cap from the rectangle, cap_at() places the cap for a value, and value_at() turns a pointer's y
 * back into a value measured at the cap's centre.
 */
#include "quillframe-core/widget_state.h"

#include "quillframe-base/numeric.h"

namespace quillframe_core::widget {
namespace num = quillframe_base::num;

FaderGeometry FaderGeometry::of(const geom::Rect& r) {
  return {r.x, r.y, r.w, r.h, num::min(0.6f * r.w, 0.25f * r.h)};
}

geom::Rect FaderGeometry::cap_at(float v) const {
  const float travel = num::max(length - cap, 1.0f);
  return {x, y + (1.0f - num::clamp(v, 0.0f, 1.0f)) * travel, width, cap};
}

float FaderGeometry::value_at(float py) const {
  const float travel = num::max(length - cap, 1.0f);
  return num::clamp(1.0f - (py - (y + cap / 2.0f)) / travel, 0.0f, 1.0f);
}

}  // namespace quillframe_core::widget
