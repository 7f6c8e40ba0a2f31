// 2:1 resampling filters built from one 85-tap minimum-phase low-pass at a
// quarter of the doubled rate (the taps sum to 2; the even taps and the odd
// taps each sum to 1, so each polyphase branch has unity gain at DC).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>

namespace orvane_dsp::steep {

inline constexpr std::size_t kTaps = 85;
extern const std::array<float, kTaps> kPrototype;

// Doubled-rate output from base-rate input: zero-stuffing followed by the
// prototype, evaluated as its even phase (first) and odd phase (second).
struct SteepInterpolatorF32 {
  static constexpr std::size_t kHistory = 48;

  std::array<float, 2 * kHistory> buffer{};  // each sample stored twice: windows are contiguous
  std::size_t position = 0;

  void clear();
  std::pair<float, float> process(float x);
};

// Base-rate output from doubled-rate input: y = 0.5 * sum h[k] u[m - k].
struct SteepDecimatorF32 {
  static constexpr std::size_t kHistory = kTaps;

  std::array<float, 2 * kHistory> buffer{};
  std::size_t position = 0;

  void clear();
  float process(float first, float second);
};

// sum taps[k] * signal[start + k]; stops when the taps run past the signal.
double dot(std::span<const double> taps, std::span<const double> signal, std::size_t start);

}  // namespace orvane_dsp::steep
