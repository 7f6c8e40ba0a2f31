/*
 * High-passes both stereo channels in place with a zero-delay one-pole whose coefficient
 * set_cutoff derives from the cutoff and sample rate. The constructor applies the lowest cutoff,
 * so the filter works before any set_cutoff. process_block walks its input in runs ending on
 * 256-sample chunk boundaries counted across calls, skips the arithmetic for silent input over
 * zero states, and flushes tiny states to exact zero after a fully silent chunk.
 */
#include "orvane-fx/cleanup.h"

#include <algorithm>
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
    // The trapezoidal step: low is the low-pass output, s advances by the step twice, and
    // subtracting low from the input leaves the high-pass.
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
  // Example: 20 Hz at 48 kHz gives t ≈ tan(0.001309) ≈ 0.001309 and g ≈ 0.001307, well inside the
  // clamp.
  const float g = num::min(num::max(t / (1.0f + t), 1e-5f), 0.999f);
  g_left = g;
  g_right = g;
}

void CleanupFilter::process_block(std::span<float> left, std::span<float> right) {
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t done = 0; done < n;) {
    // Each run stops at the chunk boundary: a 100-sample block arriving with chunk_fill 200 is
    // split into runs of 56 and 44.
    const std::size_t run = std::min<std::size_t>(n - done, kChunk - chunk_fill);
    const std::span<float> l = left.subspan(done, run);
    const std::span<float> r = right.subspan(done, run);
    const bool silent = all_zero(l) && all_zero(r);
    if (!(silent && s_left == 0.0f && s_right == 0.0f)) {
      filter(l, g_left, s_left);
      filter(r, g_right, s_right);
    }
    chunk_silent = chunk_silent && silent;
    chunk_fill += static_cast<std::uint32_t>(run);
    if (chunk_fill == kChunk) {
      // The flush happens only at a chunk's end, so a silent run inside a sounding chunk keeps its
      // decaying state.
      if (chunk_silent && std::fabs(s_left) < kSettled && std::fabs(s_right) < kSettled) {
        s_left = 0.0f;
        s_right = 0.0f;
      }
      chunk_fill = 0;
      chunk_silent = true;
    }
    done += run;
  }
}

void CleanupFilter::clear() {
  s_left = 0.0f;
  s_right = 0.0f;
  chunk_fill = 0;
  chunk_silent = true;
}

}  // namespace orvane_fx::cleanup
