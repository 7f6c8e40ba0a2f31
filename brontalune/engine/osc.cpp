#include "brontalune/engine/osc.h"

#include <atomic>

#include "quillframe-base/numeric.h"

// 8-lane vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::osc {

namespace num = quillframe_base::num;

namespace {

constexpr std::int64_t kCycle = std::int64_t{1} << 32;

// One power of a kernel, given in tap order and stored in lane order.
constexpr Lanes taps(float t0, float t1, float t2, float t3) { return Lanes{t0, t2, t1, t3}; }

template <class V, std::size_t N>
__attribute__((always_inline)) inline V horner(const std::array<V, N>& k, float e) {
  V acc = k[N - 1];
  for (std::size_t p = N - 1; p-- > 0;) acc = acc * e + k[p];
  return acc;
}

}  // namespace

// Jump placed 2 - E samples after the current output (in the delayed naive
// signal); I is the integral of the centred cubic B-spline (support 4
// samples), H the unit step. Value: I - H at each tap. Slope: the
// antiderivative of the value kernel from where it begins. Curvature: the
// antiderivative of the slope kernel minus I / 6, so it ends at 0 too.
const std::array<Lanes, kValueOrder + 1> kValueKernel = {
    taps(0.0f, 1.0f / 24.0f, -1.0f / 2.0f, -1.0f / 24.0f),
    taps(0.0f, 1.0f / 6.0f, 2.0f / 3.0f, 1.0f / 6.0f),
    taps(0.0f, 1.0f / 4.0f, 0.0f, -1.0f / 4.0f),
    taps(0.0f, 1.0f / 6.0f, -1.0f / 3.0f, 1.0f / 6.0f),
    taps(1.0f / 24.0f, -1.0f / 8.0f, 1.0f / 8.0f, -1.0f / 24.0f),
};
const std::array<Lanes, kSlopeOrder + 1> kSlopeKernel = {
    taps(0.0f, 1.0f / 120.0f, 7.0f / 30.0f, 1.0f / 120.0f),
    taps(0.0f, 1.0f / 24.0f, -1.0f / 2.0f, -1.0f / 24.0f),
    taps(0.0f, 1.0f / 12.0f, 1.0f / 3.0f, 1.0f / 12.0f),
    taps(0.0f, 1.0f / 12.0f, 0.0f, -1.0f / 12.0f),
    taps(0.0f, 1.0f / 24.0f, -1.0f / 12.0f, 1.0f / 24.0f),
    taps(1.0f / 120.0f, -1.0f / 40.0f, 1.0f / 40.0f, -1.0f / 120.0f),
};
const std::array<Lanes, kCurvatureOrder + 1> kCurvatureKernel = {
    taps(0.0f, -1.0f / 180.0f, 0.0f, 1.0f / 180.0f),
    taps(0.0f, -7.0f / 360.0f, 11.0f / 90.0f, -7.0f / 360.0f),
    taps(0.0f, -1.0f / 48.0f, -1.0f / 4.0f, 1.0f / 48.0f),
    taps(0.0f, 0.0f, 1.0f / 6.0f, 0.0f),
    taps(-1.0f / 144.0f, 1.0f / 24.0f, -1.0f / 48.0f, -1.0f / 72.0f),
    taps(0.0f, 1.0f / 120.0f, -1.0f / 60.0f, 1.0f / 120.0f),
    taps(1.0f / 720.0f, -1.0f / 240.0f, 1.0f / 240.0f, -1.0f / 720.0f),
};

namespace {

std::array<Lanes2, kSlopeOrder + 1> value_slope_kernel() {
  std::array<Lanes2, kSlopeOrder + 1> k{};
  for (std::size_t p = 0; p <= kSlopeOrder; ++p) {
    const Lanes v = p <= kValueOrder ? kValueKernel[p] : Lanes{};
    const Lanes s = kSlopeKernel[p];
    k[p] = Lanes2{v[0], v[1], v[2], v[3], s[0], s[1], s[2], s[3]};
  }
  return k;
}

}  // namespace

const std::array<Lanes2, kSlopeOrder + 1> kValueSlopeKernel = value_slope_kernel();

KernelTaps kernel_taps(float e) {
  const Lanes v = horner(kValueKernel, e);
  const Lanes s = horner(kSlopeKernel, e);
  const Lanes k = horner(kCurvatureKernel, e);
  return {{v[0], v[2], v[1], v[3]}, {s[0], s[2], s[1], s[3]}, {k[0], k[2], k[1], k[3]}};
}

Oscillator::Oscillator(const curve::LaneParams& lane, std::uint32_t phase)
    : from_(lane), to_(lane), phase_(phase), segment_(lane.segment_at(phase)) {
  for (std::size_t k = 0; k < curve::kSegments; ++k) {
    boundary_positions_[k] = static_cast<std::int64_t>(lane.starts[k]) * 65536;
  }
  const float v = lane.eval(phase) - lane.mean;
  delay_ = {v, v, 0.0f, 0.0f};
  prepare_glides();
}

void Oscillator::prepare_glides() {
  for (std::size_t k = 0; k < curve::kSegments; ++k) {
    const Lanes from = {from_.value_jumps[k], from_.slope_jumps[k], from_.curvature_jumps[k], 0.0f};
    const Lanes to = {to_.value_jumps[k], to_.slope_jumps[k], to_.curvature_jumps[k], 0.0f};
    from_jumps_[k] = from;
    jump_glides_[k] = to - from;
    Lanes cf, ct;
    __builtin_memcpy(&cf, from_.coefficients[k].data(), sizeof cf);
    __builtin_memcpy(&ct, to_.coefficients[k].data(), sizeof ct);
    coefficient_glides_[k] = ct - cf;
  }
  mean_glide_ = to_.mean - from_.mean;
}

void Oscillator::set(const curve::LaneParams& lane, std::int64_t steps) {
  from_ = to_;
  to_ = lane;
  if (to_.count != from_.count) {
    // A new segment count cannot glide: boundaries and coefficients switch
    // together, and the phase is placed in the new lane's segments.
    from_ = lane;
    segment_ = lane.segment_at(static_cast<std::uint32_t>(phase_));
  }
  steps_ = steps < 1 ? 1 : steps;
  counter_ = 0;
  for (std::size_t k = 0; k < curve::kSegments; ++k) {
    const std::int64_t from = from_.starts[k];
    const std::int64_t to = to_.starts[k];
    boundary_positions_[k] = from * 65536;
    boundary_steps_[k] = boundary_step(from, to, steps_);
  }
  prepare_glides();
}

namespace {

std::atomic<bool> vector_allowed{true};

bool cpu_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

}  // namespace

void set_vector_path(bool allowed) { vector_allowed.store(allowed, std::memory_order_relaxed); }
bool vector_path_available() { return cpu_has_avx2(); }
bool vector_path_allowed() { return vector_allowed.load(std::memory_order_relaxed) && cpu_has_avx2(); }

// kWide: compiled for AVX, where value and slope take one 8-lane
// evaluation; the results are the same either way.
struct OscillatorLoop {
  template <bool kWide>
  __attribute__((always_inline)) static inline void run(Oscillator& o, std::uint32_t increment, float* out,
                                                         std::size_t n) {
    const std::int64_t inc = increment == 0 ? 1 : increment;
    const std::uint64_t s =
        o.to_.count < 1 ? 1 : (o.to_.count > curve::kSegments ? curve::kSegments : o.to_.count);
    const float cycles = static_cast<float>(inc) * 0x1p-32f;
    const float r = 1.0f / static_cast<float>(inc);
    const float inv_steps = 1.0f / static_cast<float>(o.steps_);
    // x * 1 is x: the value jump passes unscaled.
    const Lanes per_sample = {1.0f, cycles, cycles, 1.0f};
    const Lanes per_sample2 = {1.0f, 1.0f, cycles, 1.0f};
    // The state lives in locals for the loop: `out` may alias nothing here,
    // but the compiler cannot know that of the float members.
    std::int64_t counter = o.counter_;
    const std::int64_t steps = o.steps_;
    std::int64_t phase = o.phase_;
    std::uint64_t segment = o.segment_;
    const auto boundary = [&](std::uint64_t k) {
      return (counter * o.boundary_steps_[k] + o.boundary_positions_[k]) >> 16;
    };
    // Lanes due in 0, 2, 1 and 3 samples.
    Lanes pending = {o.delay_[0], o.delay_[2], o.delay_[1], o.delay_[3]};

    for (std::size_t i = 0; i < n; ++i) {
      counter = counter + 1 < steps ? counter + 1 : steps;
      const float u = static_cast<float>(counter) * inv_steps;
      phase += inc;

      Lanes acc = pending;
      std::int64_t next = segment + 1 < s ? boundary(segment + 1) : kCycle;
      for (std::size_t crossing = 0; crossing < kMaxCrossings && phase >= next; ++crossing) {
        const float e = num::clamp(static_cast<float>(phase - next) * r, 0.0f, 1.0f);
        segment = segment + 1 >= s ? 0 : segment + 1;
        // lerp(from, to, u) of the three jumps at once; slope per sample and
        // curvature per sample squared.
        const Lanes j = (o.jump_glides_[segment] * u + o.from_jumps_[segment]) * per_sample * per_sample2;
        if constexpr (kWide) {
          const Lanes2 vs = horner(kValueSlopeKernel, e) * Lanes2{j[0], j[0], j[0], j[0], j[1], j[1], j[1], j[1]};
          const Lanes value = __builtin_shufflevector(vs, vs, 0, 1, 2, 3);
          const Lanes slope = __builtin_shufflevector(vs, vs, 4, 5, 6, 7);
          acc += value + slope + horner(kCurvatureKernel, e) * j[2];
        } else {
          acc += horner(kValueKernel, e) * j[0] + horner(kSlopeKernel, e) * j[1] + horner(kCurvatureKernel, e) * j[2];
        }
        if (segment == 0) phase -= kCycle;
        next = segment + 1 < s ? boundary(segment + 1) : kCycle;
      }

      const std::int64_t w = boundary(segment);
      const std::int64_t span = next - w < 2 ? 1 : next - w;
      const float x = num::clamp(static_cast<float>(phase - w) / static_cast<float>(span), 0.0f, 1.0f);
      Lanes cf;
      __builtin_memcpy(&cf, o.from_.coefficients[segment].data(), sizeof cf);
      const Lanes c = o.coefficient_glides_[segment] * u + cf;
      const float mean = o.mean_glide_ * u + o.from_.mean;
      const float v = ((c[3] * x + c[2]) * x + c[1]) * x + c[0] - mean;

      out[i] += acc[0];
      if constexpr (kWide) {
        // The same lanes by shuffles: acc[1] + v is lane 1 of acc + v.
        const Lanes sum = acc + Lanes{v, v, v, v};
        const Lanes moved = __builtin_shufflevector(acc, sum, 2, 3, 5, 5);
        pending = __builtin_shufflevector(moved, Lanes{}, 0, 1, 2, 4);
      } else {
        pending = Lanes{acc[2], acc[3], acc[1] + v, 0.0f};
      }
    }
    o.counter_ = counter;
    o.phase_ = phase;
    o.segment_ = segment;
    o.delay_ = {pending[0], pending[2], pending[1], pending[3]};
  }
};

namespace {

__attribute__((target("avx2,no-fma"))) void render_avx2(Oscillator& o, std::uint32_t increment, float* out,
                                                        std::size_t n) {
  OscillatorLoop::run<true>(o, increment, out, n);
}

void render_plain(Oscillator& o, std::uint32_t increment, float* out, std::size_t n) {
  OscillatorLoop::run<false>(o, increment, out, n);
}

}  // namespace

void Oscillator::render(std::uint32_t increment, float* out, std::size_t n) {
  if (vector_path_allowed()) {
    render_avx2(*this, increment, out, n);
  } else {
    render_plain(*this, increment, out, n);
  }
}

}  // namespace brontalune_engine::osc
