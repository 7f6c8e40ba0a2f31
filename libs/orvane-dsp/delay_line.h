// A single delay line for modulated delays: a power-of-two ring, two banks of
// two-pole resonator coefficients fixed at construction with their states,
// and a jitter amount for its read modulation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane_dsp::fx::delay_line {

// A power-of-two ring of f32; `write` is the newest sample.
struct DelayBuffer {
  std::vector<float> buffer;  // sized once
  std::size_t mask = 0;
  std::size_t write = 0;

  explicit DelayBuffer(std::size_t capacity);  // a power of two
  std::size_t capacity() const { return mask + 1; }
  void clear();
  std::string debug() const;
};

// Coefficients of y = x - a1 y1 - a2 y2 for a pole pair at angular frequency
// omega (rad/s) decaying at sigma (1/s): r = exp(-sigma / SR), a1 = -2 r cos(omega / SR), a2 = r^2.
struct ResonatorBank {
  float a1 = 0.0f;
  float a2 = 0.0f;
  float y1 = 0.0f;
  float y2 = 0.0f;

  ResonatorBank(double omega, double sigma, float sample_rate);
};

struct ModDelayLine {
  DelayBuffer ring;
  std::array<ResonatorBank, 2> banks;
  float sample_rate;
  float jitter_amount = 0.0f;  // 0..1
  float jitter_state = 0.0f;

  // Room for max_seconds plus two samples of interpolation.
  ModDelayLine(float max_seconds, float sample_rate);

  void set_jitter_amount(float amount);
  // Ring and filter states to zero; settings and jitter stay.
  void clear();
};

}  // namespace orvane_dsp::fx::delay_line
