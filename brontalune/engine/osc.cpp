#include "brontalune/engine/osc.h"

#include "quillframe-base/numeric.h"

namespace brontalune_engine::osc {

namespace num = quillframe_base::num;

namespace {

constexpr std::int64_t kCycle = std::int64_t{1} << 32;

// One power of a kernel, given in tap order and stored in lane order.
constexpr Lanes taps(float t0, float t1, float t2, float t3) { return Lanes{t0, t2, t1, t3}; }

template <std::size_t N>
Lanes horner(const std::array<Lanes, N>& k, float e) {
  Lanes acc = k[N - 1];
  for (std::size_t p = N - 1; p-- > 0;) acc = acc * e + k[p];
  return acc;
}

float lerp(float from, float to, float u) { return (to - from) * u + from; }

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
}

void Oscillator::render(std::uint32_t increment, float* out, std::size_t n) {
  const std::int64_t inc = increment == 0 ? 1 : increment;
  const std::uint64_t s = to_.count < 1 ? 1 : (to_.count > curve::kSegments ? curve::kSegments : to_.count);
  const float cycles = static_cast<float>(inc) * 0x1p-32f;
  const float r = 1.0f / static_cast<float>(inc);
  const float inv_steps = 1.0f / static_cast<float>(steps_);
  // The state lives in locals for the loop: `out` may alias nothing here, but
  // the compiler cannot know that of the float members.
  std::int64_t counter = counter_;
  const std::int64_t steps = steps_;
  std::int64_t phase = phase_;
  std::uint64_t segment = segment_;
  const auto boundary = [&](std::uint64_t k) {
    return (counter * boundary_steps_[k] + boundary_positions_[k]) >> 16;
  };
  // Lanes due in 0, 2, 1 and 3 samples.
  Lanes pending = {delay_[0], delay_[2], delay_[1], delay_[3]};

  for (std::size_t i = 0; i < n; ++i) {
    counter = counter + 1 < steps ? counter + 1 : steps;
    const float u = static_cast<float>(counter) * inv_steps;
    phase += inc;

    Lanes acc = pending;
    std::int64_t next = segment + 1 < s ? boundary(segment + 1) : kCycle;
    for (std::size_t crossing = 0; crossing < kMaxCrossings && phase >= next; ++crossing) {
      const float e = num::clamp(static_cast<float>(phase - next) * r, 0.0f, 1.0f);
      segment = segment + 1 >= s ? 0 : segment + 1;
      const std::size_t k = segment;
      const float j0 = lerp(from_.value_jumps[k], to_.value_jumps[k], u);
      const float j1 = lerp(from_.slope_jumps[k], to_.slope_jumps[k], u) * cycles;
      const float j2 = lerp(from_.curvature_jumps[k], to_.curvature_jumps[k], u) * cycles * cycles;
      acc += horner(kValueKernel, e) * j0 + horner(kSlopeKernel, e) * j1 + horner(kCurvatureKernel, e) * j2;
      if (segment == 0) phase -= kCycle;
      next = segment + 1 < s ? boundary(segment + 1) : kCycle;
    }

    const std::int64_t w = boundary(segment);
    const std::int64_t span = next - w < 2 ? 1 : next - w;
    const float x = num::clamp(static_cast<float>(phase - w) / static_cast<float>(span), 0.0f, 1.0f);
    Lanes cf, ct;
    __builtin_memcpy(&cf, from_.coefficients[segment].data(), sizeof cf);
    __builtin_memcpy(&ct, to_.coefficients[segment].data(), sizeof ct);
    const Lanes c = (ct - cf) * u + cf;
    const float mean = lerp(from_.mean, to_.mean, u);
    const float v = ((c[3] * x + c[2]) * x + c[1]) * x + c[0] - mean;

    out[i] += acc[0];
    pending = Lanes{acc[2], acc[3], acc[1] + v, 0.0f};
  }
  counter_ = counter;
  phase_ = phase;
  segment_ = segment;
  delay_ = {pending[0], pending[2], pending[1], pending[3]};
}

}  // namespace brontalune_engine::osc
