#include "brontalune/engine/osc.h"

#include "brontalune/engine/osc_kernel.h"
#include "orvane-dsp/vector.h"

namespace brontalune_engine::osc {

namespace {

// One power of a kernel, given in tap order and stored in accumulator order.
constexpr Taps taps(float t0, float t1, float t2, float t3) { return Taps{t0, t2, t1, t3}; }

}  // namespace

// Jump placed 2 - E samples after the current output (in the delayed naive
// signal); I is the integral of the centred cubic B-spline (support 4
// samples), H the unit step. Value: I - H at each tap. Slope: the
// antiderivative of the value kernel from where it begins. Curvature: the
// antiderivative of the slope kernel minus I / 6, so it ends at 0 too.
const std::array<Taps, kValueOrder + 1> kValueKernel = {
    taps(0.0f, 1.0f / 24.0f, -1.0f / 2.0f, -1.0f / 24.0f),
    taps(0.0f, 1.0f / 6.0f, 2.0f / 3.0f, 1.0f / 6.0f),
    taps(0.0f, 1.0f / 4.0f, 0.0f, -1.0f / 4.0f),
    taps(0.0f, 1.0f / 6.0f, -1.0f / 3.0f, 1.0f / 6.0f),
    taps(1.0f / 24.0f, -1.0f / 8.0f, 1.0f / 8.0f, -1.0f / 24.0f),
};
const std::array<Taps, kSlopeOrder + 1> kSlopeKernel = {
    taps(0.0f, 1.0f / 120.0f, 7.0f / 30.0f, 1.0f / 120.0f),
    taps(0.0f, 1.0f / 24.0f, -1.0f / 2.0f, -1.0f / 24.0f),
    taps(0.0f, 1.0f / 12.0f, 1.0f / 3.0f, 1.0f / 12.0f),
    taps(0.0f, 1.0f / 12.0f, 0.0f, -1.0f / 12.0f),
    taps(0.0f, 1.0f / 24.0f, -1.0f / 12.0f, 1.0f / 24.0f),
    taps(1.0f / 120.0f, -1.0f / 40.0f, 1.0f / 40.0f, -1.0f / 120.0f),
};
const std::array<Taps, kCurvatureOrder + 1> kCurvatureKernel = {
    taps(0.0f, -1.0f / 180.0f, 0.0f, 1.0f / 180.0f),
    taps(0.0f, -7.0f / 360.0f, 11.0f / 90.0f, -7.0f / 360.0f),
    taps(0.0f, -1.0f / 48.0f, -1.0f / 4.0f, 1.0f / 48.0f),
    taps(0.0f, 0.0f, 1.0f / 6.0f, 0.0f),
    taps(-1.0f / 144.0f, 1.0f / 24.0f, -1.0f / 48.0f, -1.0f / 72.0f),
    taps(0.0f, 1.0f / 120.0f, -1.0f / 60.0f, 1.0f / 120.0f),
    taps(1.0f / 720.0f, -1.0f / 240.0f, 1.0f / 240.0f, -1.0f / 720.0f),
};

namespace {

std::array<Taps2, kSlopeOrder + 1> value_slope_kernel() {
  std::array<Taps2, kSlopeOrder + 1> k{};
  for (std::size_t p = 0; p <= kSlopeOrder; ++p) {
    const Taps v = p <= kValueOrder ? kValueKernel[p] : Taps{};
    const Taps s = kSlopeKernel[p];
    k[p] = Taps2{v[0], v[1], v[2], v[3], s[0], s[1], s[2], s[3]};
  }
  return k;
}

}  // namespace

const std::array<Taps2, kSlopeOrder + 1> kValueSlopeKernel = value_slope_kernel();

KernelTaps kernel_taps(float e) {
  const Taps v = horner(kValueKernel, e);
  const Taps s = horner(kSlopeKernel, e);
  const Taps k = horner(kCurvatureKernel, e);
  return {{v[0], v[2], v[1], v[3]}, {s[0], s[2], s[1], s[3]}, {k[0], k[2], k[1], k[3]}};
}

Oscillator::Oscillator(const curve::LaneParams& lane, std::uint32_t phase)
    : to_(lane), phase_(phase), segment_(lane.segment_at(phase)) {
  for (std::size_t k = 0; k < curve::kSegments; ++k) {
    boundary_positions_[k] = static_cast<std::int64_t>(lane.starts[k]) * 65536;
  }
  const float v = lane.eval(phase) - lane.mean;
  delay_ = {v, v, 0.0f, 0.0f};
  Kernel::glide(*this, lane, lane, steps_);
}

__attribute__((always_inline)) inline void Kernel::glide(Oscillator& o, const curve::LaneParams& start,
                                                         const curve::LaneParams& target, std::int64_t steps) {
  const std::uint64_t used = played_segments(target.count);
  for (std::size_t k = 0; k < used; ++k) {
    const std::int64_t from = start.starts[k];
    o.boundary_positions_[k] = from * 65536;
    o.boundary_steps_[k] = boundary_step(from, target.starts[k], steps);
    Taps cf, ct;
    __builtin_memcpy(&cf, start.coefficients[k].data(), sizeof cf);
    __builtin_memcpy(&ct, target.coefficients[k].data(), sizeof ct);
    o.from_coefficients_[k] = cf;
    o.coefficient_glides_[k] = ct - cf;
    const Taps jf = {start.value_jumps[k], start.slope_jumps[k], start.curvature_jumps[k], 0.0f};
    const Taps jt = {target.value_jumps[k], target.slope_jumps[k], target.curvature_jumps[k], 0.0f};
    o.from_jumps_[k] = jf;
    o.jump_glides_[k] = jt - jf;
  }
  o.from_mean_ = start.mean;
  o.mean_glide_ = target.mean - start.mean;
}

__attribute__((always_inline)) inline void Kernel::set(Oscillator& o, const curve::LaneParams& lane,
                                                       std::int64_t steps) {
  o.steps_ = steps < 1 ? 1 : steps;
  o.counter_ = 0;
  if (lane.count != o.to_.count) {
    // A new segment count cannot glide: boundaries and coefficients switch
    // together, and the phase is placed in the new lane's segments.
    o.segment_ = lane.segment_at(static_cast<std::uint32_t>(o.phase_));
    glide(o, lane, lane, o.steps_);
  } else {
    // The glide starts where the last one was going.
    glide(o, o.to_, lane, o.steps_);
  }
  o.to_ = lane;
}

namespace {

void set_plain(Oscillator& o, const curve::LaneParams& lane, std::int64_t steps) { Kernel::set(o, lane, steps); }

#if ORVANE_DSP_VECTOR
ORVANE_DSP_AVX2 void set_avx2(Oscillator& o, const curve::LaneParams& lane, std::int64_t steps) {
  Kernel::set(o, lane, steps);
}
#endif

}  // namespace

void Oscillator::set(const curve::LaneParams& lane, std::int64_t steps) {
#if ORVANE_DSP_VECTOR
  if (orvane_dsp::vector::enabled()) {
    set_avx2(*this, lane, steps);
    return;
  }
#endif
  set_plain(*this, lane, steps);
}

// Oscillator::render's loop, compiled twice: for the plain instruction set
// and, where it is compiled in, for AVX2 (kWide: value and slope kernels in
// one 8-wide evaluation). The same float operations either way.
template <bool kWide>
__attribute__((always_inline)) inline void Kernel::render(Oscillator& o, std::uint32_t increment, float* out,
                                                          std::size_t n) {
  const Pitch p(increment, o.to_.count);
  const float inv_steps = 1.0f / static_cast<float>(o.steps_);
  // The state lives in locals for the loop: `out` may alias nothing here,
  // but the compiler cannot know that of the float members.
  std::int64_t counter = o.counter_;
  const std::int64_t steps = o.steps_;
  std::int64_t phase = o.phase_;
  std::uint64_t segment = o.segment_;
  Taps pending = Kernel::pending(o);
  for (std::size_t i = 0; i < n; ++i) {
    counter = Kernel::advance(counter, steps);
    const float u = static_cast<float>(counter) * inv_steps;
    phase += p.inc;
    Taps acc = pending;
    std::int64_t next = Kernel::next_boundary(o, p, counter, segment);
    Kernel::cross<kWide>(o, p, counter, u, phase, segment, next, acc);
    const float v = Kernel::naive(o, segment, phase, Kernel::boundary(o, counter, segment), next, u);
    out[i] += acc[0];
    pending = Kernel::shifted<kWide>(acc, v);
  }
  o.counter_ = counter;
  o.phase_ = phase;
  o.segment_ = segment;
  Kernel::keep(o, pending);
}

namespace {

void render_plain(Oscillator& o, std::uint32_t increment, float* out, std::size_t n) {
  Kernel::render<false>(o, increment, out, n);
}

#if ORVANE_DSP_VECTOR
ORVANE_DSP_AVX2 void render_avx2(Oscillator& o, std::uint32_t increment, float* out, std::size_t n) {
  Kernel::render<true>(o, increment, out, n);
}
#endif

}  // namespace

void Oscillator::render(std::uint32_t increment, float* out, std::size_t n) {
#if ORVANE_DSP_VECTOR
  if (orvane_dsp::vector::enabled()) {
    render_avx2(*this, increment, out, n);
    return;
  }
#endif
  render_plain(*this, increment, out, n);
}

}  // namespace brontalune_engine::osc
