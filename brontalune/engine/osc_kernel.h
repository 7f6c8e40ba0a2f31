// One sample of one curve oscillator, step by step: the pieces that the
// plain form (Oscillator::render, one oscillator) and the vector form (eight
// oscillators side by side, osc_group.cpp) both run, so that the algorithm
// is written once. Internal to the engine; every function is inline and
// compiles into whichever instruction set its caller is built for, with the
// same float operations in the same order.
#pragma once

#include <cstdint>

#include "brontalune/engine/osc.h"
#include "quillframe-base/numeric.h"

// 8-wide vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::osc {

inline constexpr std::int64_t kCycle = std::int64_t{1} << 32;

template <class V, std::size_t N>
__attribute__((always_inline)) inline V horner(const std::array<V, N>& k, float e) {
  V acc = k[N - 1];
  for (std::size_t p = N - 1; p-- > 0;) acc = acc * e + k[p];
  return acc;
}

// What one render call holds fixed for one oscillator.
struct Pitch {
  std::int64_t inc;    // phase units per sample, at least 1
  std::uint64_t s;     // segment count, 1..7
  float r;             // 1 / inc: samples per phase unit
  Taps per_sample;     // (1, C, C, 1) with C = inc * 2^-32 cycles per sample
  Taps per_sample2;    // (1, 1, C, 1): the curvature is scaled twice

  Pitch(std::uint32_t increment, std::uint64_t count)
      : inc(increment == 0 ? 1 : increment),
        s(played_segments(count)),
        r(1.0f / static_cast<float>(inc)) {
    const float cycles = static_cast<float>(inc) * 0x1p-32f;
    per_sample = Taps{1.0f, cycles, cycles, 1.0f};
    per_sample2 = Taps{1.0f, 1.0f, cycles, 1.0f};
  }
};

struct Kernel {
  // Oscillator::render in the instruction set of its caller (osc.cpp).
  template <bool kWide>
  static void render(Oscillator& o, std::uint32_t increment, float* out, std::size_t n);

  // Oscillator::set in the instruction set of its caller (osc.cpp), and the
  // glide it begins: from `start` to `target` (which have the same segment
  // count) over `steps` samples.
  static void set(Oscillator& o, const curve::LaneParams& lane, std::int64_t steps);
  static void glide(Oscillator& o, const curve::LaneParams& start, const curve::LaneParams& target,
                    std::int64_t steps);

  static std::uint64_t count(const Oscillator& o) { return o.to_.count; }

  // Boundary k at glide sample `counter`, in phase units.
  static std::int64_t boundary(const Oscillator& o, std::int64_t counter, std::uint64_t k) {
    return (counter * o.boundary_steps_[k] + o.boundary_positions_[k]) >> 16;
  }
  // The end of `segment`: the next boundary, or the end of the cycle.
  static std::int64_t next_boundary(const Oscillator& o, const Pitch& p, std::int64_t counter,
                                    std::uint64_t segment) {
    return segment + 1 < p.s ? boundary(o, counter, segment + 1) : kCycle;
  }

  // Every boundary the phase has passed: enters the next segment, adds its
  // jumps' corrections to `acc` and wraps the phase at the end of the cycle;
  // `next` is left at the end of the segment reached. kWide, for code built
  // for AVX: value and slope kernels in one 8-wide evaluation (the same
  // results as two 4-wide ones, which plain SSE code runs faster).
  template <bool kWide>
  __attribute__((always_inline)) static void cross(const Oscillator& o, const Pitch& p, std::int64_t counter,
                                                   float u, std::int64_t& phase, std::uint64_t& segment,
                                                   std::int64_t& next, Taps& acc) {
    for (std::size_t crossing = 0; crossing < kMaxCrossings && phase >= next; ++crossing) {
      const float e = quillframe_base::num::clamp(static_cast<float>(phase - next) * p.r, 0.0f, 1.0f);
      segment = segment + 1 >= p.s ? 0 : segment + 1;
      // lerp(from, to, u) of the three jumps at once; slope per sample and
      // curvature per sample squared.
      const Taps j = (o.jump_glides_[segment] * u + o.from_jumps_[segment]) * p.per_sample * p.per_sample2;
      if constexpr (kWide) {
        const Taps2 vs = horner(kValueSlopeKernel, e) * Taps2{j[0], j[0], j[0], j[0], j[1], j[1], j[1], j[1]};
        const Taps value = __builtin_shufflevector(vs, vs, 0, 1, 2, 3);
        const Taps slope = __builtin_shufflevector(vs, vs, 4, 5, 6, 7);
        acc += value + slope + horner(kCurvatureKernel, e) * j[2];
      } else {
        acc += horner(kValueKernel, e) * j[0] + horner(kSlopeKernel, e) * j[1] + horner(kCurvatureKernel, e) * j[2];
      }
      if (segment == 0) phase -= kCycle;
      next = next_boundary(o, p, counter, segment);
    }
  }

  // The naive value: the cubic of `segment` glided at u, at the phase's
  // place between its boundaries w and next, less the glided mean.
  static float naive(const Oscillator& o, std::uint64_t segment, std::int64_t phase, std::int64_t w,
                     std::int64_t next, float u) {
    const std::int64_t span = next - w < 2 ? 1 : next - w;
    const float x =
        quillframe_base::num::clamp(static_cast<float>(phase - w) / static_cast<float>(span), 0.0f, 1.0f);
    const Taps c = o.coefficient_glides_[segment] * u + o.from_coefficients_[segment];
    const float mean = o.mean_glide_ * u + o.from_mean_;
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0] - mean;
  }

  // The delay line as the accumulator reads it (due in 0, 2, 1, 3 samples),
  // and back.
  static Taps pending(const Oscillator& o) { return Taps{o.delay_[0], o.delay_[2], o.delay_[1], o.delay_[3]}; }
  static void keep(Oscillator& o, const Taps& pending) {
    o.delay_ = {pending[0], pending[2], pending[1], pending[3]};
  }
  // After output acc[0]: the entry due in one sample, the one due in two
  // plus the new naive value, the one due in three, and an empty one.
  // kWide: the same lanes by shuffles (acc[1] + v is lane 1 of acc + v).
  template <bool kWide>
  __attribute__((always_inline)) static Taps shifted(const Taps& acc, float v) {
    if constexpr (kWide) {
      const Taps sum = acc + Taps{v, v, v, v};
      const Taps moved = __builtin_shufflevector(acc, sum, 2, 3, 5, 5);
      return __builtin_shufflevector(moved, Taps{}, 0, 1, 2, 4);
    } else {
      return Taps{acc[2], acc[3], acc[1] + v, 0.0f};
    }
  }

  // The glide counter one sample on, and the blend position u it gives.
  static std::int64_t advance(std::int64_t counter, std::int64_t steps) {
    return counter + 1 < steps ? counter + 1 : steps;
  }

  // Access for the vector form, which keeps the per-sample state in vectors
  // and the per-segment data in the oscillator.
  static std::int64_t& counter(Oscillator& o) { return o.counter_; }
  static std::int64_t steps(const Oscillator& o) { return o.steps_; }
  static std::int64_t& phase(Oscillator& o) { return o.phase_; }
  static std::uint64_t& segment(Oscillator& o) { return o.segment_; }
  static const std::array<float, 4>& delay(const Oscillator& o) { return o.delay_; }
  static std::array<float, 4>& delay(Oscillator& o) { return o.delay_; }
  static std::int64_t position(const Oscillator& o, std::uint64_t k) { return o.boundary_positions_[k]; }
  static std::int64_t step(const Oscillator& o, std::uint64_t k) { return o.boundary_steps_[k]; }
  static const Taps& coefficients(const Oscillator& o, std::uint64_t k) { return o.from_coefficients_[k]; }
  static const Taps& coefficient_glide(const Oscillator& o, std::uint64_t k) { return o.coefficient_glides_[k]; }
  static float mean(const Oscillator& o) { return o.from_mean_; }
  static float mean_glide(const Oscillator& o) { return o.mean_glide_; }
};

}  // namespace brontalune_engine::osc
