// The curve oscillator: plays a compiled curve as a band-limited periodic
// waveform. It evaluates the current segment's cubic (the naive value,
// delayed by two samples) and, at every boundary crossing, adds four-sample
// correction kernels for the jumps in value, slope and curvature: the
// difference between a transition smoothed by a cubic B-spline four samples
// wide and the hard transition. Curve changes glide over a number of samples.
// Audio thread only; allocation free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brontalune/engine/curve.h"

namespace brontalune_engine::osc {

// The four taps of the accumulator, in the order of the outputs due in 0, 2,
// 1 and 3 samples.
typedef float Taps __attribute__((vector_size(16)));
// Two kernels side by side (one AVX register, or two SSE ones).
typedef float Taps2 __attribute__((vector_size(32)));

// Correction kernels as polynomials in E (the crossing's distance before the
// current sample, 0..1), lowest power first, each power a vector in
// accumulator order (taps 0, 2, 1, 3).
inline constexpr int kValueOrder = 4;
inline constexpr int kSlopeOrder = 5;
inline constexpr int kCurvatureOrder = 6;
extern const std::array<Taps, kValueOrder + 1> kValueKernel;
extern const std::array<Taps, kSlopeOrder + 1> kSlopeKernel;
extern const std::array<Taps, kCurvatureOrder + 1> kCurvatureKernel;
// The value kernel (entries 0..3; its missing top power is 0, which changes
// nothing: 0 * E + k is k) beside the slope kernel (entries 4..7): one 8-wide
// evaluation gives both, exactly as two 4-wide ones.
extern const std::array<Taps2, kSlopeOrder + 1> kValueSlopeKernel;

// The three kernels at E, in tap order 0..3 (for inspection and tests).
struct KernelTaps {
  std::array<float, 4> value, slope, curvature;
};
KernelTaps kernel_taps(float e);

inline constexpr std::size_t kMaxCrossings = 15;

// A lane's segment count as the oscillator plays it: 1..7.
inline std::uint64_t played_segments(std::uint64_t count) {
  return count < 1 ? 1 : (count > curve::kSegments ? curve::kSegments : count);
}

// A boundary's glide step per sample in 16.16 phase units: (to - from) *
// 65536 / steps (steps at least 1) rounded toward zero, as an arithmetic
// shift with the rounding bias when steps is a power of two.
inline std::int64_t boundary_step(std::int64_t from, std::int64_t to, std::int64_t steps) {
  const std::int64_t d = (to - from) * 65536;
  if ((steps & (steps - 1)) == 0) {
    const int shift = __builtin_ctzll(static_cast<unsigned long long>(steps));
    const std::int64_t bias = (d >> 63) & (steps - 1);
    return (d + bias) >> shift;
  }
  return d / steps;
}

class Oscillator {
 public:
  // Silence: the default lane at phase 0.
  Oscillator() : Oscillator(curve::LaneParams{}, 0) {}
  // Starts at `phase`; the first two samples are the curve's value there.
  Oscillator(const curve::LaneParams& lane, std::uint32_t phase);

  // Glides to `lane` over `steps` samples (at least 1). When the segment
  // count changes the new lane applies at once, boundaries and coefficients
  // together. Compiled for AVX2 too, where the vector forms are on.
  void set(const curve::LaneParams& lane, std::int64_t steps);
  // Adds n samples to out[0..n) at `increment` phase units per sample
  // (2^32 = one cycle; 0 is treated as 1). The reference that every lane of
  // a group (osc_group.h) plays bit for bit; compiled for AVX2 too, where
  // the vector forms are on, with the same results.
  void render(std::uint32_t increment, float* out, std::size_t n);
  void reset(const curve::LaneParams& lane, std::uint32_t phase) { *this = Oscillator(lane, phase); }

  std::int64_t phase() const { return phase_; }
  std::uint64_t segment() const { return segment_; }

 private:
  // The per-sample steps that the plain form and the group's vector form
  // share (osc_kernel.h) read and move the state in place.
  friend struct Kernel;

  // The glide's target, and the start of the next glide.
  curve::LaneParams to_;
  // What the sample loop blends, laid out for it: per segment the glide's
  // starting coefficients and jumps (value, slope, curvature, 0), and how
  // far each glides (to_ less the start), with the mean alike; worked out
  // whenever a glide begins. Here and in the boundaries only the segments of
  // the lanes (used_segments) are kept up to date; the sample loop reads no
  // others.
  std::array<Taps, curve::kSegments> from_coefficients_{};
  std::array<Taps, curve::kSegments> from_jumps_{};
  std::array<Taps, curve::kSegments> coefficient_glides_{};
  std::array<Taps, curve::kSegments> jump_glides_{};
  float from_mean_ = 0.0f;
  float mean_glide_ = 0.0f;
  std::array<std::int64_t, curve::kSegments> boundary_positions_{};  // 16.16 phase units
  std::array<std::int64_t, curve::kSegments> boundary_steps_{};
  std::int64_t counter_ = 0;
  std::int64_t steps_ = 1;
  std::int64_t phase_ = 0;  // 0..2^32 between samples
  std::uint64_t segment_ = 0;
  std::array<float, 4> delay_{};  // pending outputs due in 0, 1, 2, 3 samples

  // The lanes' segment count (the glide's start has the same), 1..7.
  std::size_t used_segments() const { return played_segments(to_.count); }
};

}  // namespace brontalune_engine::osc
