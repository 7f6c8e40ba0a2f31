/*
 * A look-ahead peak limiter for a stereo pair. Each sample is written to two delay rings and its
 * louder magnitude to PeakWindow, a sliding-window maximum covering the look-ahead span plus one
 * sample. The gain moves toward threshold / peak with the attack coefficient while falling and the
 * release coefficient while rising, then scales the sample read lookahead samples back, clamped to
 * ±1. min_gain records the deepest gain until take_min_gain collects it.
 */
#include "orvane-fx/limiter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "orvane-fx/smoother.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::util::limiter {

namespace num = quillframe_base::num;

namespace {

std::uint64_t memory_samples(float sample_rate) {
  // floor(kMemorySeconds x SR) + 1 samples; the callers round this up to a power of two.
  return num::sat_cast<std::uint64_t>(std::floor(StereoLimiter::kMemorySeconds * sample_rate)) + 1;
}

}  // namespace

// levels holds the recent levels by time index; queue holds indices whose levels fall from head to
// tail, so the head is always the window maximum.
PeakWindow::PeakWindow(std::uint64_t capacity, std::uint64_t window_length)
    : levels(capacity, 0.0f),
      queue(capacity, 0),
      level_mask(capacity - 1),
      queue_mask(capacity - 1),
      length(window_length) {
  quillframe_base::check(std::has_single_bit(capacity) && window_length >= 1 && window_length <= capacity,
                         "PeakWindow: capacity must be a power of two holding the window");
}

void PeakWindow::reset() {
  std::fill(levels.begin(), levels.end(), 0.0f);
  time = 0;
  head = 0;
  count = 0;
}

float PeakWindow::push(float level) {
  time = (time + 1) & level_mask;
  levels[time] = level;
  // Only the head can have expired, because older indices behind it were popped when newer, louder
  // levels arrived.
  if (count > 0 && queue[head] == ((time - length) & level_mask)) {
    head = (head + 1) & queue_mask;
    --count;
  }
  while (count > 0 && level >= levels[queue[(head + count - 1) & queue_mask]]) --count;
  queue[(head + count) & queue_mask] = time;
  ++count;
  return levels[queue[head]];
}

DelayRing::DelayRing(std::uint64_t ring_length)
    : buffer(ring_length, 0.0f), length(ring_length), mask(ring_length - 1) {}

void DelayRing::reset() {
  std::fill(buffer.begin(), buffer.end(), 0.0f);
  write = 0;
}

// With a look-ahead of L samples the window spans L + 1 levels, the sample about to be output (age
// L) and every newer one, so the gain already answers any peak still in the delay.
StereoLimiter::StereoLimiter(float sample_rate)
    : delay_left(std::bit_ceil(std::max<std::uint64_t>(memory_samples(sample_rate), 2))),
      delay_right(delay_left.length),
      window(std::bit_ceil(memory_samples(sample_rate)),
             std::min(num::sat_cast<std::uint64_t>(std::floor(kLookaheadSeconds * sample_rate)) + 1,
                      std::bit_ceil(memory_samples(sample_rate)))),
      lookahead(num::sat_cast<std::uint64_t>(std::floor(kLookaheadSeconds * sample_rate))),
      attack_coefficient(smoother::Smoother::coefficient_for(kAttackSeconds, sample_rate)),
      release_coefficient(smoother::Smoother::coefficient_for(kReleaseSeconds, sample_rate)) {}

void StereoLimiter::reset() {
  delay_left.reset();
  delay_right.reset();
  window.reset();
  gain = 1.0f;
  min_gain = 1.0f;
}

fx::Stereo StereoLimiter::process(float left, float right) {
  quillframe_base::check(delay_left.length >= 3, "limiter: delay ring shorter than 3 samples");
  delay_left.buffer[delay_left.write] = left;
  delay_left.write = (delay_left.write + 1) & delay_left.mask;
  delay_right.buffer[delay_right.write] = right;
  delay_right.write = (delay_right.write + 1) & delay_right.mask;

  const float peak = window.push(num::max(std::fabs(left), std::fabs(right)));
  // Example: with a threshold of 1, a peak of 2 gives a target of 0.5; peaks at or below the
  // threshold target 1.
  const float target = peak <= threshold ? 1.0f : num::min(num::max(threshold / peak, 0.0f), 1.0f);
  // Falling gain uses the attack coefficient, rising gain the release coefficient.
  const float next = gain + (target - gain) * (gain <= target ? release_coefficient : attack_coefficient);
  // The release would otherwise stall a little below unity in single precision.
  gain = (next == gain) ? target : next;
  min_gain = num::min(min_gain, gain);

  // The sample written d writes before the newest one (an integral delay:
  // the interpolation fraction is 0).
  const std::uint64_t d = std::min(std::max<std::uint64_t>(lookahead, 1), delay_left.length - 2);
  // write - 1 is the newest sample; d steps back from it and the mask wraps the index into the
  // ring.
  const std::uint64_t read = (delay_left.length + (delay_left.write - 1) - d) & delay_left.mask;
  return {num::min(num::max(gain * delay_left.buffer[read], -1.0f), 1.0f),
          num::min(num::max(gain * delay_right.buffer[read], -1.0f), 1.0f)};
}

void StereoLimiter::process_block(std::span<float> left, std::span<float> right) {
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const fx::Stereo y = process(left[i], right[i]);
    left[i] = y.left;
    right[i] = y.right;
  }
}

float StereoLimiter::take_min_gain() {
  const float g = min_gain;
  // Resetting to 1 makes each call report the minimum since the previous call.
  min_gain = 1.0f;
  return g;
}

}  // namespace orvane_fx::util::limiter
