/*
 * Implements LFO shapes, tempo-synced rates and the per-tick phase advance. Lfo::step adds rate /
 * control_rate to the phase, and on each wrap draws a new xorshift64 value into held before
 * shape_value reads the shape at the new phase. delay_factor fades LFO 1 in after its delay.
 */
#include "brontalune/engine/lfo.h"

#include <cmath>

#include "orvane-dsp/sync.h"
#include "quillframe-base/numeric.h"

namespace brontalune_engine::lfo {

namespace num = quillframe_base::num;

namespace {

// Out-of-range shape values map to the last entry, S&H, for labels, start phases and shape_value
// alike.
std::size_t shape_index(LfoShape shape) {
  const auto v = static_cast<std::size_t>(shape);
  return v < kShapeCount ? v : kShapeCount - 1;
}

}  // namespace

const char* shape_label(LfoShape shape) {
  static constexpr const char* kLabels[kShapeCount] = {"Sine", "Tri", "Saw+", "Saw-", "Square", "S&H"};
  return kLabels[shape_index(shape)];
}

float start_phase(LfoShape shape) {
  static constexpr float kStart[kShapeCount] = {0.0f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f};
  return kStart[shape_index(shape)];
}

float shape_value(LfoShape shape, float p, float held) {
  switch (shape_index(shape)) {
    case 0: {
      // Parabolic sine: peak 1 at p = 0.25, -1 at p = 0.75.
      const float t = (std::fabs(p - 0.5f) - 0.5f) * (p - 0.5f) * 16.0f;
      return t + 0.225f * t * (std::fabs(t) - 1.0f);
    }
    case 1:
      return 1.0f - 4.0f * std::fabs(p - 0.5f);
    case 2:
      return 2.0f * p - 1.0f;
    case 3:
      return 1.0f - 2.0f * p;
    case 4:
      return p < 0.5f ? 1.0f : -1.0f;
    default:
      return held;
  }
}

float LfoSettings::hz(float tempo) const {
  if (!sync) return rate;
  const std::uint64_t row = division < orvane_dsp::sync::SUBDIVISIONS.size() ? division
                                                                             : orvane_dsp::sync::SUBDIVISIONS.size() - 1;
  return tempo / 60.0f / orvane_dsp::sync::SUBDIVISIONS[row].beats;
}

float Lfo::step(float rate, LfoShape shape) {
  // NaN-ignoring limits: a NaN rate runs at the slowest speed.
  const float increment = num::min(num::max(rate, kMinHz), kMaxHz) / control_rate;
  phase = phase + increment;
  if (phase >= 1.0f) {
    // Each xorshift step is invertible, so a nonzero state stays nonzero; the state read as a
    // signed 64-bit value times 2^-63 puts held in -1..1.
    generator ^= generator << 13;
    generator ^= generator >> 7;
    generator ^= generator << 17;
    held = static_cast<float>(static_cast<std::int64_t>(generator)) * 0x1p-63f;
    phase = phase - 1.0f;
  }
  return shape_value(shape, phase, held);
}

float delay_factor(float t, float delay, float fade) {
  // Zero until the delay has passed, then a linear rise over fade seconds; a fade of 0 or less
  // switches fully on at once.
  if (delay > t) return 0.0f;
  if (fade <= 0.0f) return 1.0f;
  return num::min((t - delay) / fade, 1.0f);
}

}  // namespace brontalune_engine::lfo
