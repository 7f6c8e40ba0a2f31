#include "orvane-fx/cleanup.h"

#include <cmath>
#include <numbers>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::cleanup {
namespace {

namespace num = quillframe_base::num;

// States this small on silent input are taken as settled.
constexpr float kSettled = 1e-7f;

bool all_zero(std::span<const float> x) {
  for (float v : x)
    if (v != 0.0f) return false;
  return true;
}

void filter(std::span<float> x, float g, float& s) {
  for (float& v : x) {
    const float step = (v - s) * g;
    const float low = s + step;
    s = low + step;
    v = v - low;
  }
}

}  // namespace

CleanupFilter::CleanupFilter(float sr) : sample_rate(sr) { set_cutoff(kMinCutoff); }

void CleanupFilter::set_cutoff(float cutoff_hz) {
  const float upper = 0.45f * sample_rate;
  quillframe_base::check(upper >= kMinCutoff,
                         "high-pass needs 0.45 x sample rate of at least 20 Hz");
  const float f = num::min(num::max(cutoff_hz, kMinCutoff), upper);
  const float t = std::tan(std::numbers::pi_v<float> * f / sample_rate);
  const float g = num::min(num::max(t / (1.0f + t), 1e-5f), 0.999f);
  g_left = g;
  g_right = g;
}

void CleanupFilter::process_block(std::span<float> left, std::span<float> right) {
  if (std::fabs(s_left) < kSettled && std::fabs(s_right) < kSettled && all_zero(left) && all_zero(right)) {
    s_left = 0.0f;
    s_right = 0.0f;
    return;
  }
  filter(left, g_left, s_left);
  filter(right, g_right, s_right);
}

}  // namespace orvane_fx::cleanup
