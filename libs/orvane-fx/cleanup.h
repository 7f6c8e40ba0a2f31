// The input high-pass of the effect chain: a zero-delay one-pole per channel
// that removes DC and subsonic rumble before the effects.
#pragma once

#include <span>

namespace orvane_fx::cleanup {

struct CleanupFilter {
  // The lowest cutoff; also the lowest upper bound 0.45 x SR may take.
  static constexpr float kMinCutoff = 20.0f;

  float g_left = 0.0f;
  float s_left = 0.0f;
  float g_right = 0.0f;
  float s_right = 0.0f;
  float sample_rate = 0.0f;

  // Stops when 0.45 x sample_rate is below 20 Hz (the cutoff's range would be empty).
  explicit CleanupFilter(float sample_rate);

  // f = clamp(cutoff, 20, 0.45 SR); g = t / (1 + t) with t = tan(pi f / SR),
  // limited to [1e-5, 0.999]; the same for both channels.
  void set_cutoff(float cutoff_hz);

  // High-passes both slices in place: v = (x - s) g, low = s + v, s = low + v,
  // x -= low. Silent slices on settled states are left alone and the states
  // set to exactly 0.
  void process_block(std::span<float> left, std::span<float> right);
};

}  // namespace orvane_fx::cleanup
