// Stereo-linked output peak limiter with 2 ms look-ahead.
//   peak = max over the newest lookahead+1 samples of max(|L|, |R|)
//   target = peak <= 0.931 ? 1 : 0.931 / peak, smoothed (2 ms attack, 100 ms release)
//   out = clip(gain * input delayed by lookahead, -1, 1)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "orvane-fx/fx.h"

namespace orvane_fx::util::limiter {

// Sliding maximum over the last `length` levels: a monotonic queue of time
// stamps (levels strictly decreasing, oldest first) over a ring of levels.
// Each stamp enters and leaves the queue once: amortised O(1) per sample.
struct PeakWindow {
  std::vector<float> levels;           // C entries, indexed by time & level_mask
  std::vector<std::uint64_t> queue;    // C entries
  std::uint64_t level_mask = 0;
  std::uint64_t time = 0;
  std::uint64_t queue_mask = 0;
  std::uint64_t head = 0;
  std::uint64_t count = 0;
  std::uint64_t length = 0;

  // capacity must be a power of two, 1 <= length <= capacity.
  PeakWindow(std::uint64_t capacity, std::uint64_t window_length);
  void reset();
  // Takes the newest level and returns the largest level in the window.
  float push(float level);
};

// A delay ring with a power-of-two length.
struct DelayRing {
  std::vector<float> buffer;
  std::uint64_t length = 0;
  std::uint64_t mask = 0;
  std::uint64_t write = 0;

  explicit DelayRing(std::uint64_t ring_length);
  void reset();
};

struct StereoLimiter {
  static constexpr float kThreshold = 0.931f;
  static constexpr double kLookaheadSeconds = 0.002;
  static constexpr double kMemorySeconds = 0.05;  // sizes the delay rings and the window
  static constexpr float kAttackSeconds = 0.002f;
  static constexpr float kReleaseSeconds = 0.1f;

  DelayRing delay_left;
  DelayRing delay_right;
  PeakWindow window;
  std::uint64_t lookahead;
  float gain = 1.0f;
  float threshold = kThreshold;
  float attack_coefficient;
  float release_coefficient;
  float min_gain = 1.0f;  // smallest gain since the last take_min_gain or reset

  explicit StereoLimiter(float sample_rate);
  void reset();
  fx::Stereo process(float left, float right);
  void process_block(std::span<float> left, std::span<float> right);
  // The smallest gain since the last call (for the gain-reduction meter); starts over at 1.
  float take_min_gain();
};
static_assert(fx::FxKernel<StereoLimiter>);

}  // namespace orvane_fx::util::limiter
