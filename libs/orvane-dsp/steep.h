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

// A left and a right filter stepped together: each is left exactly as its own
// process would leave it and gives the same bits, the two channels' products
// side by side in one 8-lane register where the processor has AVX.
// Interpolation returns {left first, left second, right first, right second}.
std::array<float, 4> process_pair(SteepInterpolatorF32& left, SteepInterpolatorF32& right, float x_left,
                                  float x_right);
std::pair<float, float> process_pair(SteepDecimatorF32& left, SteepDecimatorF32& right, float first_left,
                                     float second_left, float first_right, float second_right);

// Whether process_pair may use the vector path (on by default; tests turn it
// off to compare it with the plain path).
void set_vector_path(bool allowed);

// sum taps[k] * signal[start + k]; stops when the taps run past the signal.
double dot(std::span<const double> taps, std::span<const double> signal, std::size_t start);

}  // namespace orvane_dsp::steep
