// One-pole parameter smoother shared by the effect blocks.
//   current' = current + (target - current) * coefficient
// Snaps to the target once within 1e-6 of it, or as soon as a step no longer
// moves in single precision (otherwise a non-zero target is never reached and
// a mix of 1 keeps leaking a trace of the dry signal).
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

namespace orvane_fx::smoother {

struct Smoother {
  static constexpr float kSnap = 1e-6f;

  float current = 0.0f;
  float target = 0.0f;
  float coefficient = 1.0f;

  // Coefficient for a time constant of `seconds` at `rate` Hz:
  // 1 - exp(-1 / max(seconds * rate, 1)).
  static float coefficient_for(float seconds, float rate) {
    double samples = static_cast<double>(seconds) * static_cast<double>(rate);
    if (!(samples > 1.0)) samples = 1.0;  // also catches NaN
    return static_cast<float>(-std::expm1(-1.0 / samples));
  }

  Smoother() = default;
  Smoother(float value, float coeff) : current(value), target(value), coefficient(coeff) {}

  // Current and target both become `value` (no glide).
  void snap(float value) {
    current = value;
    target = value;
  }

  // True when a step would leave `current` unchanged.
  bool settled() const { return current == target; }

  float step() {
    const float next = current + (target - current) * coefficient;
    current = (std::fabs(target - next) < kSnap || next == current) ? target : next;
    return current;
  }

  // One step per element of `out`, writing each new value.
  void run(std::span<float> out) {
    for (float& v : out) v = step();
  }
};

}  // namespace orvane_fx::smoother
