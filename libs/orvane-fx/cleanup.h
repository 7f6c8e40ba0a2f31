// The input high-pass of the effect chain: a zero-delay one-pole per channel
// that removes DC and subsonic rumble before the effects.
#pragma once

#include <cstdint>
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
  // Samples of the current 256-sample chunk seen so far, counted across calls
  // so that the chunks lie on the filter's own sample count, not on the blocks.
  std::uint32_t chunk_fill = 0;
  bool chunk_silent = true;  // every input sample of the current chunk was 0

  // Stops when 0.45 x sample_rate is below 20 Hz (the cutoff's range would be empty).
  explicit CleanupFilter(float sample_rate);

  // f = clamp(cutoff, 20, 0.45 SR); g = t / (1 + t) with t = tan(pi f / SR),
  // limited to [1e-5, 0.999]; the same for both channels.
  void set_cutoff(float cutoff_hz);

  static constexpr std::uint32_t kChunk = 256;

  // High-passes both slices (of equal length) in place: v = (x - s) g,
  // low = s + v, s = low + v, x -= low. At the end of a chunk whose input was
  // silent throughout, states below 1e-7 are set to exactly 0, so that the
  // silence after a sound becomes exact zeros a chunk later, whatever the
  // block sizes. Silent input on states of 0 is left alone (the filter would
  // give the same zeros).
  void process_block(std::span<float> left, std::span<float> right);
  // States to 0 and a new chunk begins; the coefficients stay.
  void clear();
};

}  // namespace orvane_fx::cleanup
