// The editor's zoom steps and the snapping of any zoom to one of them.
#pragma once

#include <array>
#include <cmath>

namespace quillframe_host_native::zoom {

inline constexpr std::array<float, 5> kZoomSteps = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The step nearest to `zoom`. Steps are examined from the smallest and a later
// one wins only when strictly nearer, so a value halfway between two steps
// gives the smaller one. NaN gives the first step.
inline float nearest_zoom(float zoom) {
  float best = kZoomSteps[0];
  float best_distance = std::fabs(zoom - best);
  for (float step : kZoomSteps) {
    const float d = std::fabs(zoom - step);
    if (d < best_distance) {
      best = step;
      best_distance = d;
    }
  }
  return best;
}

// The step for a requested window of w x h logical pixels over a base size of
// bw x bh: the geometric mean of the two side ratios, so a request that
// scales only one side counts half. A ratio that is not finite gives 1.
inline float zoom_for_size(float bw, float bh, double w, double h) {
  const double r = std::sqrt((h / static_cast<double>(bh)) * (w / static_cast<double>(bw)));
  if (!std::isfinite(r)) return 1.0f;
  return nearest_zoom(static_cast<float>(r));
}

}  // namespace quillframe_host_native::zoom
