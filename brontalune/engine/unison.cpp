/*
 * Renders up to eight oscillator lanes together, giving each lane the same output bits an
 * Oscillator would. Per-lane segment data sits in two Banks, one holding the previous targets and
 * one the current. Each period runs begin, then start, set or compile per lane, then render or
 * render_sum calls that advance a counter shared by all lanes. The counter blends the banks and
 * glides the segment boundaries, kept in 16.16 units in positions_ and steps_per_sample_. render
 * picks the lone mode when only lane 0 plays, the AVX2 vector_pass when several lanes share a
 * segment count, and scalar_pass otherwise. Segment crossings add jump corrections into a four-tap
 * delay per lane.
 */
#include "brontalune/engine/unison.h"

#include <algorithm>
#include <atomic>

#include <immintrin.h>

#include "brontalune/engine/osc.h"
#include "quillframe-base/numeric.h"

// 8-lane vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::osc {

namespace num = quillframe_base::num;

namespace {

// One full cycle in phase units; phase advances by the increment and wraps by this amount.
constexpr std::int64_t kCycle = std::int64_t{1} << 32;
// Segment crossings per sample of the slowest lane, times 2^32, above which
// the scalar path renders.
constexpr std::uint64_t kDenseCrossings = std::uint64_t{1} << 30;
// The end of the cycle in 16.16 phase units.
constexpr double kCycleEnd = 281474976710656.0;  // 2^48

// Process-wide switch read by may_go_lone; only its on/off value matters, so relaxed ordering is
// enough.
std::atomic<bool> lone_allowed{true};

// no-fma keeps each multiply and add rounded separately, as in the scalar code, so both paths give
// the same bits.
#define BRONTALUNE_AVX2_COMPILE __attribute__((target("avx2,no-fma")))

// Computed as (to - from) * u + from, the same operation order as lerp8, so the scalar and vector
// paths round alike.
float lerp(float from, float to, float u) { return (to - from) * u + from; }

// Evaluates k[0] + e * (k[1] + e * (k[2] + …)) from the highest coefficient down; V may be a float
// or a vector of kernel lanes.
template <class V, std::size_t N>
__attribute__((always_inline)) inline V horner(const std::array<V, N>& k, float e) {
  V acc = k[N - 1];
  for (std::size_t p = N - 1; p-- > 0;) acc = acc * e + k[p];
  return acc;
}

// The correction lane k's output takes where it crosses into segment j, a
// fraction e of a sample before this one: the value, slope and curvature
// jumps there, blended between the two compiled banks at u, through the
// correction kernels (kWide: value and slope in one 8-lane evaluation, for
// code compiled for AVX; the same results).
template <bool kWide, class Bank>
inline Lanes crossing_jump(const Bank& from, const Bank& to, std::size_t j, std::size_t k, float u, float cycles,
                           float e) {
  // Value jumps are blended as stored. Slope and curvature jumps are stored per cycle and scaled
  // by cycles per sample, once and twice, to be per sample.
  const float j0 = lerp(from.value_jumps[j][k], to.value_jumps[j][k], u);
  const float j1 = lerp(from.slope_jumps[j][k], to.slope_jumps[j][k], u) * cycles;
  const float j2 = lerp(from.curvature_jumps[j][k], to.curvature_jumps[j][k], u) * cycles * cycles;
  if constexpr (kWide) {
    // The value and slope kernels are evaluated in one 8-lane Horner and split by the shuffles.
    // Each lane's products and sums are the ones the narrow branch computes.
    const Lanes2 vs = horner(kValueSlopeKernel, e) * Lanes2{j0, j0, j0, j0, j1, j1, j1, j1};
    const Lanes value = __builtin_shufflevector(vs, vs, 0, 1, 2, 3);
    const Lanes slope = __builtin_shufflevector(vs, vs, 4, 5, 6, 7);
    return value + slope + horner(kCurvatureKernel, e) * j2;
  } else {
    return horner(kValueKernel, e) * j0 + horner(kSlopeKernel, e) * j1 + horner(kCurvatureKernel, e) * j2;
  }
}

// Segment counts are held to [1, kSegments]; a count of 0 is treated as one segment.
std::uint64_t clamped_count(std::uint64_t count) {
  return count < 1 ? 1 : (count > curve::kSegments ? curve::kSegments : count);
}

// One lane alone is rendered faster by itself than with seven idle ones.
bool vector_worthwhile(std::uint32_t active) {
  // active & (active - 1) clears the lowest set bit, so it is nonzero only when at least two lanes
  // are active; 0b100 gives 0 and goes to the scalar pass.
  return vector_path_allowed() && (active & (active - 1)) != 0;
}

}  // namespace

// Takes effect at the next may_go_lone check; a unison already in lone mode stays there until
// leave_lone.
void set_lone_path(bool allowed) { lone_allowed.store(allowed, std::memory_order_relaxed); }

// Stores lane k's parameters transposed, with the lane as the last index, so one 8-float load
// gives a value for every lane.
void Unison::Bank::store(std::size_t k, const curve::LaneParams& lane) {
  for (std::size_t s = 0; s < curve::kSegments; ++s) {
    for (std::size_t p = 0; p < 4; ++p) coefficients[s][p][k] = lane.coefficients[s][p];
    value_jumps[s][k] = lane.value_jumps[s];
    slope_jumps[s][k] = lane.slope_jumps[s];
    curvature_jumps[s][k] = lane.curvature_jumps[s];
    starts[s][k] = lane.starts[s];
  }
  mean[k] = lane.mean;
  count[k] = lane.count;
}

// Reverses store for lane k, rebuilding a LaneParams from the bank.
curve::LaneParams Unison::Bank::load(std::size_t k) const {
  curve::LaneParams lane;
  for (std::size_t s = 0; s < curve::kSegments; ++s) {
    for (std::size_t p = 0; p < 4; ++p) lane.coefficients[s][p] = coefficients[s][p][k];
    lane.value_jumps[s] = value_jumps[s][k];
    lane.slope_jumps[s] = slope_jumps[s][k];
    lane.curvature_jumps[s] = curvature_jumps[s][k];
    lane.starts[s] = starts[s][k];
  }
  lane.mean = mean[k];
  lane.count = count[k];
  return lane;
}

// Every lane starts from default parameters at phase 0. Row kSegments is a fixed end-of-cycle
// boundary, the next boundary of each last segment. touched_ is cleared so that these starts do
// not count against lone mode.
Unison::Unison() {
  for (std::size_t k = 0; k < kLanes; ++k) start(k, curve::LaneParams{}, 0);
  positions_[curve::kSegments].fill(kCycleEnd);
  steps_per_sample_[curve::kSegments].fill(0.0);
  touched_ = 0;
}

// Lone mode is allowed only when no lane other than 0 was started or set in this period or the
// previous one; touched_ 1 with recent_ 2 refuses it.
bool Unison::may_go_lone() const {
  return lone_allowed.load(std::memory_order_relaxed) && ((touched_ | recent_) & ~1u) == 0;
}

// Copies lone_'s state back into lane 0 of the banks, the boundary tables, the phase, the segment
// and the delays, so that any bank path can continue from it.
void Unison::leave_lone() {
  if (!lone_mode_) return;
  cache_.lanes_valid = false;
  scalar_valid_ = 0;
  // While pending_ is set, begin has swapped the banks since lone_ last took a target, so lone_'s
  // from and to go into the banks the other way round.
  banks_[to_ ^ 1].store(0, pending_ ? lone_.to_ : lone_.from_);
  banks_[to_].store(0, pending_ ? lone_.from_ : lone_.to_);
  // The shared counter continues from where lone_ had advanced it.
  counter_ = lone_counter();
  for (std::size_t s = 0; s < curve::kSegments; ++s) {
    positions_[s][0] = static_cast<double>(lone_.boundary_positions_[s]);
    steps_per_sample_[s][0] = static_cast<double>(lone_.boundary_steps_[s]);
  }
  phase_[0] = static_cast<double>(lone_.phase_);
  segment_[0] = static_cast<std::int32_t>(lone_.segment_);
  for (std::size_t t = 0; t < 4; ++t) delay_[t][0] = lone_.delay_[t];
  lone_mode_ = false;
  pending_ = false;
}

// steps is held at 1 or more, so the 1 / steps_ used for the blend never divides by zero.
void Unison::begin(std::int64_t steps) {
  cache_.lanes_valid = false;
  scalar_valid_ = 0;
  // The last period's target bank becomes this period's starting bank.
  to_ ^= 1;
  steps_ = steps < 1 ? 1 : steps;
  counter_ = 0;
  // Keeps last period's touched lanes, so lone mode waits a full period after other lanes stop.
  recent_ = touched_;
  touched_ = 0;
  if (lone_mode_) {
    // A second begin swaps the banks back: lone_ is lane 0 again, counter
    // and steps new.
    if (pending_) {
      // A begin with no set in between restarts lone_'s own counter and length for the new period.
      lone_.counter_ = 0;
      lone_.steps_ = steps_;
    }
    // Each begin in lone mode flips pending_: a set is owed after the first, and a second begin
    // swaps the banks back.
    pending_ = !pending_;
  }
}

void Unison::start(std::size_t k, const curve::LaneParams& lane, std::uint32_t phase) {
  touched_ |= 1u << k;
  // Lane 0 can be started into lone mode while no other lane is in use, or whenever lone mode is
  // already on.
  if (k == 0 && (lone_mode_ || may_go_lone())) {
    // Both banks would hold `lane`, so a started lone lane is pending a set
    // whenever the counter is at 0.
    const std::int64_t counter = lone_mode_ ? lone_counter() : counter_;
    lone_.reset(lane, phase);
    lone_mode_ = true;
    // At counter 0 a set for this period still follows; past 0, lone_ keeps the running counter
    // and steps.
    pending_ = counter == 0;
    if (!pending_) {
      lone_.counter_ = counter;
      lone_.steps_ = steps_;
    }
    return;
  }
  // Any other lane, or lane 0 with others in use, is started in the banks.
  leave_lone();
  cache_.lanes_valid = false;
  scalar_valid_ = 0;
  // Both banks get the same parameters, so nothing glides until the next set.
  banks_[0].store(k, lane);
  banks_[1].store(k, lane);
  phase_[k] = static_cast<double>(phase);
  segment_[k] = static_cast<std::int32_t>(lane.segment_at(phase));
  for (std::size_t s = 0; s < curve::kSegments; ++s) {
    // Boundaries sit at the segment starts in 16.16 units with no motion; a start of 1000 is
    // stored as 65536000.
    positions_[s][k] = static_cast<double>(static_cast<std::int64_t>(lane.starts[s]) * 65536);
    steps_per_sample_[s][k] = 0.0;
  }
  // The first two taps hold the current value less the mean, the last two nothing, so the first
  // output samples continue from the start phase.
  const float v = lane.eval(phase) - lane.mean;
  delay_[0][k] = v;
  delay_[1][k] = v;
  delay_[2][k] = 0.0f;
  delay_[3][k] = 0.0f;
}

void Unison::set(std::size_t k, const curve::LaneParams& lane) {
  touched_ |= 1u << k;
  // A lone lane owing a set takes it directly, gliding over the current steps.
  if (k == 0 && lone_mode_ && pending_) {
    lone_.set(lane, steps_);
    pending_ = false;
    return;
  }
  // At counter 0 with lane 0 alone, it is moved out of the banks into lone_, starting from the
  // previous target and its phase, segment and delays.
  if (k == 0 && !lone_mode_ && counter_ == 0 && may_go_lone()) {
    // Lane 0 out of the banks as a begin left it: its starting point is the
    // previous target.
    lone_.to_ = banks_[to_ ^ 1].load(0);
    lone_.phase_ = static_cast<std::int64_t>(phase_[0]);
    lone_.segment_ = static_cast<std::uint64_t>(segment_[0]);
    for (std::size_t t = 0; t < 4; ++t) lone_.delay_[t] = delay_[t][0];
    lone_.set(lane, steps_);
    lone_mode_ = true;
    pending_ = false;
    return;
  }
  // Otherwise the target goes to the current bank and place sets up the glide.
  leave_lone();
  banks_[to_].store(k, lane);
  place(k);
}

// Lane k's new target is stored.
void Unison::place(std::size_t k) {
  // Bank data changed, so the vector cache and every lane's scalar coefficient copy must be
  // reloaded.
  cache_.lanes_valid = false;
  scalar_valid_ = 0;
  const Bank& to = banks_[to_];
  Bank& from = banks_[to_ ^ 1];
  // When the count differs, the starting bank takes the target's data, so the blend has nothing to
  // interpolate.
  if (to.count[k] != from.count[k]) {
    // A new segment count cannot glide: boundaries and coefficients switch
    // together, and the phase is placed in the new lane's segments.
    for (std::size_t s = 0; s < curve::kSegments; ++s) {
      for (std::size_t p = 0; p < 4; ++p) from.coefficients[s][p][k] = to.coefficients[s][p][k];
      from.value_jumps[s][k] = to.value_jumps[s][k];
      from.slope_jumps[s][k] = to.slope_jumps[s][k];
      from.curvature_jumps[s][k] = to.curvature_jumps[s][k];
      from.starts[s][k] = to.starts[s][k];
    }
    from.mean[k] = to.mean[k];
    from.count[k] = to.count[k];
    // LaneParams::segment_at on the new lane.
    const auto phase = static_cast<std::uint32_t>(static_cast<std::int64_t>(phase_[k]));
    const std::uint64_t s = to.count[k] < curve::kSegments ? to.count[k] : curve::kSegments;
    std::uint64_t segment = s < 2 ? 0 : s - 1;
    for (std::uint64_t j = 1; j < s; ++j) {
      if (phase < to.starts[j][k]) {
        segment = j - 1;
        break;
      }
    }
    segment_[k] = static_cast<std::int32_t>(segment);
  }
  // Each boundary starts at the previous start and moves per sample by what boundary_step gives
  // for the two starts over steps_.
  for (std::size_t s = 0; s < curve::kSegments; ++s) {
    const std::int64_t a = from.starts[s][k];
    const std::int64_t b = to.starts[s][k];
    positions_[s][k] = static_cast<double>(a * 65536);
    steps_per_sample_[s][k] = static_cast<double>(boundary_step(a, b, steps_));
  }
}

namespace {

// Eight floats for the compiler's vector arithmetic (two SSE registers where
// AVX is missing). Only inline functions pass them by value.
typedef float F8 __attribute__((vector_size(32)));
// Eight-lane vector types for compile_lanes; a comparison on F8 gives an I8 mask of all ones or
// zeros per lane.
typedef std::int32_t I8 __attribute__((vector_size(32)));

// Broadcasts one float into all eight lanes.
__attribute__((always_inline)) inline F8 splat(float x) { return F8{x, x, x, x, x, x, x, x}; }

// Value, slope and curvature at one end of a segment, one per lane.
struct Edges {
  F8 value, slope, curvature;
};

// LaneParams::compute for eight morphs and increments at once, operation for
// operation, into `to`; a copy per instruction set.
template <int>
__attribute__((always_inline)) inline void compile_lanes(const curve::Curve& a, const curve::Curve& b,
                                                         unsigned points, const float* narrow_in, const F8& morph,
                                                         Unison::Bank& to, double* running_out) {
  using curve::kPoints;
  using curve::kSegments;
  // Segment count s is the clamped inner point count plus one.
  const std::size_t s = (points < curve::kMaxInnerPoints ? points : curve::kMaxInnerPoints) + 1;
  // The morph clamp; a NaN morph plays curve a.
  F8 m = morph != morph ? F8{} : morph;
  m = m < 0.0f ? F8{} : m;
  m = m > 1.0f ? splat(1.0f) : m;
  // keep weighs curve a and m weighs curve b in every blend below.
  const F8 keep = 1.0f - m;
#define BRONTALUNE_LERP(x, y) (splat(x) * keep + splat(y) * m)

  // Negative blended weights count as 0; the remaining weights are then normalised to sum to 1.
  F8 w[kSegments];
  F8 total = F8{};
  for (std::size_t k = 0; k < s; ++k) {
    const F8 x = BRONTALUNE_LERP(a.weights[k], b.weights[k]);
    w[k] = x > 0.0f ? x : F8{};  // num::max(x, 0)
    total += w[k];
  }
  // When every weight is 0 the total is 0, and each segment gets 1/s of the cycle instead; s = 4
  // gives 0.25 each.
  const F8 inv = 1.0f / total;
  const I8 positive = total > 0.0f;
  const float even = 1.0f / static_cast<float>(s);
  for (std::size_t k = 0; k < s; ++k) w[k] = positive ? w[k] * inv : splat(even);

  // Per-lane width below which a segment is played flat.
  F8 narrow;
  __builtin_memcpy(&narrow, narrow_in, sizeof narrow);
  Edges start[kSegments], end[kSegments];
  F8 mean = F8{};
  F8 running = F8{};
  for (std::size_t k = 0; k < s; ++k) {
    const F8 y0 = BRONTALUNE_LERP(a.ys[k], b.ys[k]);
    // The last used segment ends at the curve's final point, not point s; with s = 3 the segments
    // span points 0–1, 1–2 and 2–last.
    const std::size_t last = k + 1 == s ? kPoints - 1 : k + 1;
    const F8 y1 = BRONTALUNE_LERP(a.ys[last], b.ys[last]);
    const F8 d = y1 - y0;
    // Shape values past the table fall back to the last shape.
    const auto index = [](curve::Shape shape) {
      const auto v = static_cast<std::size_t>(shape);
      return v < curve::kShapeCount ? v : curve::kShapeCount - 1;
    };
    const std::size_t sa = index(a.shapes[k]);
    const std::size_t sb = index(b.shapes[k]);
    const F8 k1 = BRONTALUNE_LERP(curve::kShapeRows[0][sa], curve::kShapeRows[0][sb]);
    const F8 k2 = BRONTALUNE_LERP(curve::kShapeRows[1][sa], curve::kShapeRows[1][sb]);
    const F8 k3 = BRONTALUNE_LERP(curve::kShapeRows[2][sa], curve::kShapeRows[2][sb]);
    // The segment's average value: the integral over x in [0, 1] of y0 + d(k1 x + k2 x² + k3 x³)
    // is y0 + d(k1/2 + k2/3 + k3/4).
    const F8 seg_mean = y0 + d * (k1 / 2.0f + k2 / 3.0f + k3 / 4.0f);
    const F8 wk = w[k];
    // A segment at least as wide as the narrow threshold keeps its shape; a narrower one becomes a
    // constant at its mean, with no slope or curvature.
    const I8 wide = wk >= narrow;
    const F8 c1 = d * k1;
    const F8 c2 = d * k2;
    const F8 c3 = d * k3;
    const F8 zero = F8{};
    // Coefficients of the segment polynomial in x, lowest power first, as scalar_pass evaluates
    // them.
    const F8 coefficient[4] = {wide ? y0 : seg_mean, wide ? c1 : zero, wide ? c2 : zero, wide ? c3 : zero};
    for (std::size_t p = 0; p < 4; ++p) __builtin_memcpy(to.coefficients[k][p].data(), &coefficient[p], sizeof(F8));
    const F8 wk2 = wk * wk;
    // Derivatives at x = 0 are divided by the width, and by its square for curvature, to give
    // rates per cycle.
    start[k] = {wide ? y0 : seg_mean, wide ? c1 / wk : zero, wide ? 2.0f * c2 / wk2 : zero};
    // At x = 1 the value is y0 + d(k1 + k2 + k3), the slope c1 + 2c2 + 3c3 and the curvature 2c2 +
    // 6c3, each scaled by width as at the start.
    end[k] = {wide ? (k1 + k2 + k3) * d + y0 : seg_mean, wide ? (c1 + 2.0f * c2 + 3.0f * c3) / wk : zero,
              wide ? (2.0f * c2 + 6.0f * c3) / wk2 : zero};
    // The lane mean is each segment mean weighted by its width.
    mean += wk * seg_mean;
    running += wk;
    // Cumulative width through segment k, per lane; widths 0.25, 0.5, 0.25 give 0.25, 0.75, 1.0,
    // from which compile places the segment starts.
    for (std::size_t j = 0; j < kLanes; ++j) running_out[k * kLanes + j] = static_cast<double>(running[j]);
  }
  // Unused segments get zero coefficients.
  for (std::size_t k = s; k < kSegments; ++k) {
    for (std::size_t p = 0; p < 4; ++p) to.coefficients[k][p].fill(0.0f);
  }
  for (std::size_t k = 0; k < kSegments; ++k) {
    F8 vj = F8{}, sj = F8{}, cj = F8{};
    if (k < s) {
      // Each jump is the start of segment k less the end of the one before; segment 0 is measured
      // against the last used segment, closing the cycle.
      const Edges& before = end[k == 0 ? s - 1 : k - 1];
      vj = start[k].value - before.value;
      sj = start[k].slope - before.slope;
      cj = start[k].curvature - before.curvature;
    }
    // Rows past s keep zero jumps.
    __builtin_memcpy(to.value_jumps[k].data(), &vj, sizeof vj);
    __builtin_memcpy(to.slope_jumps[k].data(), &sj, sizeof sj);
    __builtin_memcpy(to.curvature_jumps[k].data(), &cj, sizeof cj);
  }
  __builtin_memcpy(to.mean.data(), &mean, sizeof mean);
#undef BRONTALUNE_LERP
}

// The same kernel built for AVX2 without FMA; compile_plain builds it for the baseline, and both
// round identically.
BRONTALUNE_AVX2_COMPILE void compile_avx2(const curve::Curve& a, const curve::Curve& b, unsigned points,
                                          const float* narrow, const F8& morph, Unison::Bank& to, double* running) {
  compile_lanes<1>(a, b, points, narrow, morph, to, running);
}

void compile_plain(const curve::Curve& a, const curve::Curve& b, unsigned points, const float* narrow,
                   const F8& morph, Unison::Bank& to, double* running) {
  compile_lanes<0>(a, b, points, narrow, morph, to, running);
}

}  // namespace

void Unison::compile(const curve::Curve& a, const curve::Curve& b, unsigned points,
                     const std::array<std::uint32_t, kLanes>& increments, const std::array<float, kLanes>& morphs) {
  // Marks all eight lanes as used, so lone mode is left and not re-entered next period.
  touched_ |= (1u << kLanes) - 1;
  leave_lone();
  Bank& to = banks_[to_];
  // The same segment count compile_lanes derives, used here for the starts.
  const std::size_t s = (points < curve::kMaxInnerPoints ? points : curve::kMaxInnerPoints) + 1;
  // A segment narrower than one sample (or 1/10000 of the cycle) becomes its mean.
  alignas(32) float narrow[kLanes];
  for (std::size_t k = 0; k < kLanes; ++k) {
    // Narrow threshold as a fraction of a cycle: one sample's phase step, at least 0.0001. An
    // increment of 2^26 gives 1/64.
    narrow[k] = num::max(static_cast<float>(increments[k]) * 0x1p-32f, 0.0001f);
  }
  F8 morph;
  __builtin_memcpy(&morph, morphs.data(), sizeof morph);
  double running[curve::kSegments * kLanes];
  // The AVX2 build is chosen only when the vector path is allowed.
  if (vector_path_allowed()) {
    compile_avx2(a, b, points, narrow, morph, to, running);
  } else {
    compile_plain(a, b, points, narrow, morph, to, running);
  }
  // Segment 0 starts at phase 0; segment j starts at the cumulative width before it times 2^32,
  // converted by num::sat_cast. Unused rows start at 0xFFFFFFFF.
  for (std::size_t k = 0; k < kLanes; ++k) {
    to.starts[0][k] = 0;
    for (std::size_t j = 1; j < curve::kSegments; ++j) {
      to.starts[j][k] =
          j < s ? num::sat_cast<std::uint32_t>(running[(j - 1) * kLanes + k] * 0x1p32) : 0xFFFFFFFFu;
    }
    to.count[k] = s;
    // place then sets each lane's glide from the previous starts to these.
    place(k);
  }
}

// In lone mode: renders lane 0 alone from lone_ (active 1) or only advances
// the counter (active 0), where lone_ holds lane 0 as it stands; otherwise
// moves lane 0 into the banks and renders from them. Out of line, so that
// the banks' dispatch stays as short as it was.
__attribute__((noinline)) void Unison::render_lone(const std::array<std::uint32_t, kLanes>& increments,
                                                   std::uint32_t active, float* out, std::size_t stride,
                                                   std::size_t n, bool summed) {
  // Only bits for the eight lanes are considered.
  const std::uint32_t lanes = active & ((1u << kLanes) - 1);
  // Any lane other than 0 active, or a set still owed, ends lone mode; the call is then repeated
  // on the bank paths.
  if (pending_ || lanes > 1) {
    leave_lone();
    if (summed) {
      render_sum(increments, active, out, n);
    } else {
      render(increments, active, out, stride, n);
    }
    return;
  }
  // The output is zeroed when lane 0 plays or a sum is asked for; with no lane and no sum the
  // buffer is left untouched.
  if (lanes == 1 || summed) std::fill(out, out + n, 0.0f);
  if (lanes == 0) {
    // With nothing active only the counter moves, capped at steps as in the other paths.
    const std::int64_t counter = lone_.counter_ + static_cast<std::int64_t>(n);
    lone_.counter_ = counter < lone_.steps_ ? counter : lone_.steps_;
    return;
  }
  lone_.render(increments[0], out, n);
}

void Unison::render(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                    std::size_t stride, std::size_t n) {
  if (lone_mode_) {
    render_lone(increments, active, out, stride, n, false);
    return;
  }
  // The vector pass is tried only for two or more active lanes; when it declines, the scalar pass
  // renders the run.
  if (vector_worthwhile(active) && vector_pass(increments, active, out, stride, n, false)) return;
  scalar_pass(increments, active, out, stride, n);
}

void Unison::render_sum(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                        std::size_t n) {
  if (lone_mode_) {
    render_lone(increments, active, out, 0, n, true);
    return;
  }
  // A false return from vector_pass has changed no lane state, so a scalar render of the same run
  // follows.
  if (vector_worthwhile(active) && vector_pass(increments, active, out, 0, n, true)) return;
  // With at most one active lane the scalar pass writes straight into out at stride 0.
  if ((active & (active - 1)) == 0) {
    // One lane (or none): its samples are already 0 + sample.
    scalar_pass(increments, active, out, 0, n);
    if (active == 0) std::fill(out, out + n, 0.0f);
    return;
  }
  // Lanes render into rows of kMaxRun samples, so n must not exceed kMaxRun here; inactive rows
  // are never read.
  std::array<std::array<float, kMaxRun>, kLanes> rows;
  scalar_pass(increments, active, rows[0].data(), kMaxRun, n);
  std::fill(out, out + n, 0.0f);
  // Lanes are added in order onto 0, the order the vector pass uses for its sums.
  for (std::size_t k = 0; k < kLanes; ++k) {
    if ((active >> k & 1u) == 0) continue;
    for (std::size_t i = 0; i < n; ++i) out[i] += rows[k][i];
  }
}

// Forces the scalar pass, leaving lone mode first so lane 0 is in the banks.
void Unison::render_scalar(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                           std::size_t stride, std::size_t n) {
  leave_lone();
  scalar_pass(increments, active, out, stride, n);
}

// Forces the vector pass after leaving lone mode; the result is false when the pass declines.
bool Unison::render_vector(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                           std::size_t stride, std::size_t n, bool summed) {
  leave_lone();
  return vector_pass(increments, active, out, stride, n, summed);
}

// Oscillator::render, one lane at a time.
void Unison::scalar_pass(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                         std::size_t stride, std::size_t n) {
  // Per period, to_ ^ 1 is the bank the glide starts from and to_ the one it ends at.
  const Bank& from = banks_[to_ ^ 1];
  const Bank& to = banks_[to_];
  const float inv_steps = 1.0f / static_cast<float>(steps_);
  const std::int64_t steps = steps_;
  std::int64_t end_counter = counter_;
  for (std::size_t k = 0; k < kLanes; ++k) {
    if ((active >> k & 1u) == 0) continue;
    // An increment of 0 is treated as 1, so r stays finite.
    const std::int64_t inc = increments[k] == 0 ? 1 : increments[k];
    const std::uint64_t s = clamped_count(to.count[k]);
    // cycles is the increment as a fraction of a cycle, and r its reciprocal in phase units, used
    // to place crossings within a sample.
    const float cycles = static_cast<float>(inc) * 0x1p-32f;
    const float r = 1.0f / static_cast<float>(inc);
    std::array<std::int64_t, curve::kSegments> positions, per_sample;
    for (std::size_t j = 0; j < curve::kSegments; ++j) {
      // The tables hold integers in doubles, so these casts are exact.
      positions[j] = static_cast<std::int64_t>(positions_[j][k]);
      per_sample[j] = static_cast<std::int64_t>(steps_per_sample_[j][k]);
    }
    std::int64_t counter = counter_;
    auto phase = static_cast<std::int64_t>(phase_[k]);
    auto segment = static_cast<std::uint64_t>(segment_[k]);
    // Boundary j at the current counter, from 16.16 units to phase units. Position 65536000 with
    // step 32768 at counter 4 gives (131072 + 65536000) >> 16 = 1002.
    const auto boundary = [&](std::uint64_t j) { return (counter * per_sample[j] + positions[j]) >> 16; };
    // Taps are kept in the order 0, 2, 1, 3, the layout the correction kernels' lanes use.
    Lanes pending = {delay_[0][k], delay_[2][k], delay_[1][k], delay_[3][k]};
    // Nothing else is written while the lane runs, so its data stays in
    // registers.
    float* __restrict o = out + k * stride;
    // The lane's coefficients are copied once per bank change and reused on every later run.
    Coefficients& lane = scalar_coefficients_[k];
    if ((scalar_valid_ >> k & 1u) == 0) {
      for (std::size_t j = 0; j < curve::kSegments; ++j) {
        for (std::size_t p = 0; p < 4; ++p) {
          lane.from[j][p] = from.coefficients[j][p][k];
          lane.to[j][p] = to.coefficients[j][p][k];
        }
      }
      scalar_valid_ |= 1u << k;
    }
    const float mean_from = from.mean[k], mean_to = to.mean[k];

    for (std::size_t i = 0; i < n; ++i) {
      // The counter advances before use and stops at steps, so the first sample of a period has u
      // = 1/steps and u holds at 1 after.
      counter = counter + 1 < steps ? counter + 1 : steps;
      const float u = static_cast<float>(counter) * inv_steps;
      phase += inc;

      Lanes acc = pending;
      // The last segment ends at the cycle's end; any other ends at the next segment's boundary.
      std::int64_t next = segment + 1 < s ? boundary(segment + 1) : kCycle;
      // A fast lane may cross several boundaries in one sample, up to kMaxCrossings.
      for (std::size_t crossing = 0; crossing < kMaxCrossings && phase >= next; ++crossing) {
        // How far past the boundary the phase has moved, in samples: increment 1000 with phase 300
        // past gives e = 0.3.
        const float e = num::clamp(static_cast<float>(phase - next) * r, 0.0f, 1.0f);
        // Past the last segment the lane wraps to segment 0, and the phase drops by one cycle.
        segment = segment + 1 >= s ? 0 : segment + 1;
        acc += crossing_jump<false>(from, to, segment, k, u, cycles, e);
        if (segment == 0) phase -= kCycle;
        next = segment + 1 < s ? boundary(segment + 1) : kCycle;
      }

      const std::int64_t w = boundary(segment);
      // Coinciding or crossed boundaries would give a span of 0 or less, so the span is held at 1.
      const std::int64_t span = next - w < 2 ? 1 : next - w;
      // x is the position within the segment, clamped to [0, 1].
      const float x = num::clamp(static_cast<float>(phase - w) / static_cast<float>(span), 0.0f, 1.0f);
      Lanes cf, ct;
      __builtin_memcpy(&cf, lane.from[segment].data(), sizeof cf);
      __builtin_memcpy(&ct, lane.to[segment].data(), sizeof ct);
      // Both banks' coefficients blended at u, in the same order as lerp.
      const Lanes c = (ct - cf) * u + cf;
      const float mean = lerp(mean_from, mean_to, u);
      const float v = ((c[3] * x + c[2]) * x + c[1]) * x + c[0] - mean;

      // Adding onto 0.0f gives the bits a render into a zeroed buffer gives; -0.0 becomes +0.0.
      o[i] = 0.0f + acc[0];
      // Taps shift down, and this sample's value enters tap 1, so it reaches the output two
      // samples later. Crossing corrections are added into all four taps.
      pending = Lanes{acc[2], acc[3], acc[1] + v, 0.0f};
    }
    // All lanes start from counter_ and advance alike, so any lane's final counter serves.
    end_counter = counter;
    phase_[k] = static_cast<double>(phase);
    segment_[k] = static_cast<std::int32_t>(segment);
    // The taps go back to their natural order in delay_.
    delay_[0][k] = pending[0];
    delay_[1][k] = pending[2];
    delay_[2][k] = pending[1];
    delay_[3][k] = pending[3];
  }
  cache_.lanes_valid = false;
  // The counter is shared; with no lane active it still advances.
  if (active == 0) {
    // With no lane active the shared counter still advances, capped at steps.
    for (std::size_t i = 0; i < n; ++i) end_counter = end_counter + 1 < steps ? end_counter + 1 : steps;
  }
  counter_ = end_counter;
}

namespace {

// The AVX2 path. Lane k of every vector is lane k of the unison; doubles
// come in two halves (lanes 0..3 and 4..7). No FMA: every product and sum
// rounds as in the scalar path.
#define BRONTALUNE_AVX2 __attribute__((target("avx2,no-fma")))

// A double vector split in two, lanes 0 to 3 in lo and 4 to 7 in hi.
struct Halves {
  __m256d lo, hi;
};

// Aligned loads, so the arrays passed must be 32-byte aligned.
BRONTALUNE_AVX2 inline Halves load_pd(const double* p) { return {_mm256_load_pd(p), _mm256_load_pd(p + 4)}; }

// (counter * step + position) >> 16, exact: every term is an integer below 2^53.
BRONTALUNE_AVX2 inline Halves boundary(__m256d counter, const Halves& step, const Halves& position) {
  // Multiplying by 2^-16 and flooring matches an arithmetic shift right by 16, negative values
  // included, while every value is an integer below 2^53.
  const __m256d scale = _mm256_set1_pd(0x1p-16);
  return {_mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(counter, step.lo), position.lo), scale)),
          _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(counter, step.hi), position.hi), scale))};
}

// Correctly rounded to float, as the scalar path's int64 to float.
BRONTALUNE_AVX2 inline __m256 to_float(__m256d lo, __m256d hi) {
  // Each double holds an exact integer, so one rounding to float gives the same result as the
  // scalar int64 to float conversion.
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
}

// num::clamp(x, 0, 1) per lane.
BRONTALUNE_AVX2 inline __m256 clamp01(__m256 x) {
  // Lanes below 0 become 0 and lanes above 1 become 1.
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 low = _mm256_blendv_ps(x, zero, _mm256_cmp_ps(x, zero, _CMP_LT_OQ));
  return _mm256_blendv_ps(low, one, _mm256_cmp_ps(x, one, _CMP_GT_OQ));
}

// Same operation order as lerp, so each lane rounds as the scalar path does.
BRONTALUNE_AVX2 inline __m256 lerp8(__m256 from, __m256 to, __m256 u) {
  return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(to, from), u), from);
}

// A bit mask of lanes as full-width lane masks.
BRONTALUNE_AVX2 inline __m256i lane_mask(unsigned bits) {
  // Lane k is all ones when bit k is set; bits 0b101 give full masks in lanes 0 and 2.
  const __m256i each = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), each), each);
}

// Sign-extends the eight 32-bit masks to 64 bits, for blends on the two double halves.
BRONTALUNE_AVX2 inline Halves widen(__m256i mask) {
  return {_mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(mask))),
          _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(mask, 1)))};
}

// Evaluates one lane of a correction kernel for eight values of e at once, in the same order as
// horner.
template <std::size_t N>
BRONTALUNE_AVX2 inline __m256 horner8(const std::array<Lanes, N>& k, std::size_t lane, __m256 e) {
  __m256 acc = _mm256_set1_ps(k[N - 1][lane]);
  for (std::size_t p = N - 1; p-- > 0;) acc = _mm256_add_ps(_mm256_mul_ps(acc, e), _mm256_set1_ps(k[p][lane]));
  return acc;
}

// Lane of the scalar accumulator that holds tap t (taps 0, 2, 1, 3 in lanes 0..3).
constexpr std::size_t kLaneOfTap[4] = {0, 2, 1, 3};

// Bit k is set where lane k of a is at least lane k of b.
BRONTALUNE_AVX2 inline unsigned ge_bits(const Halves& a, const Halves& b) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.lo, b.lo, _CMP_GE_OQ))) |
         static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.hi, b.hi, _CMP_GE_OQ))) << 4;
}

}  // namespace

// Lanes that cross together, round by round, segment data chosen by
// comparison (gathers are slow on many processors). Apart from the sample
// loop so that its constants stay out of the loop's registers.
struct UnisonKernels {
  // Serves samples where three or more lanes cross. Each round moves every still-crossing lane one
  // segment on and adds its jump correction to the taps. It then finds the next boundary and drops
  // lanes no longer past it. Finally it reloads the current segment data for every lane that
  // crossed.
  BRONTALUNE_AVX2 __attribute__((noinline)) static void cross_together(Unison& o, unsigned crossing,
                                                                       std::uint64_t s, float uf,
                                                                       std::int64_t counter, Halves& phase,
                                                                       Halves& next, __m256* taps) {
    const Unison::Bank& from = o.banks_[o.to_ ^ 1];
    const Unison::Bank& to = o.banks_[o.to_];
    Unison::Cache& l = o.cache_;
    auto& segment_ = o.segment_;
    const auto& positions_ = o.positions_;
    const auto& steps_per_sample_ = o.steps_per_sample_;
    const __m256 u = _mm256_set1_ps(uf);
    const __m256d c = _mm256_set1_pd(static_cast<double>(counter));
    const __m256 r_v = _mm256_load_ps(l.r.data());
    const __m256 cycles_v = _mm256_load_ps(l.cycles.data());
    const __m256d cycle = _mm256_set1_pd(static_cast<double>(kCycle));
    const __m256i count = _mm256_set1_epi32(static_cast<int>(s));
    const __m256i one_i = _mm256_set1_epi32(1);
    const auto si = static_cast<int>(s);
  // segment_ is read as eight int32 with an aligned load, so it must be 32-byte aligned.
  __m256i segment = _mm256_load_si256(reinterpret_cast<const __m256i*>(segment_.data()));
  // Lanes that crossed at all, kept for the reload after the rounds.
  const __m256i crossed = lane_mask(crossing);
  Halves next_position = load_pd(l.next_position.data()), next_step = load_pd(l.next_step.data());
  // Up to kMaxCrossings rounds, the cap the scalar path uses per sample.
  for (std::size_t round = 0; round < kMaxCrossings && crossing != 0; ++round) {
    const __m256i m = lane_mask(crossing);
    const __m256 mf = _mm256_castsi256_ps(m);
    // e per lane, computed as in the scalar path.
    const __m256 e =
        clamp01(_mm256_mul_ps(to_float(_mm256_sub_pd(phase.lo, next.lo), _mm256_sub_pd(phase.hi, next.hi)), r_v));
    const __m256i following = _mm256_add_epi32(segment, one_i);
    // The next segment, or 0 where it would reach the count: s = 4 and segment 3 give 4, which the
    // mask turns into 0. Only crossing lanes take it.
    segment = _mm256_blendv_epi8(segment, _mm256_and_si256(following, _mm256_cmpgt_epi32(count, following)), m);
    __m256 vf = _mm256_setzero_ps(), vt = vf, sf = vf, st = vf, kf = vf, kt = vf;
    // Jump data is picked by comparing each lane's segment with every used row instead of
    // gathering.
    for (int j = 0; j < si; ++j) {
      const __m256 eq = _mm256_castsi256_ps(_mm256_cmpeq_epi32(segment, _mm256_set1_epi32(j)));
      vf = _mm256_blendv_ps(vf, _mm256_load_ps(from.value_jumps[j].data()), eq);
      vt = _mm256_blendv_ps(vt, _mm256_load_ps(to.value_jumps[j].data()), eq);
      sf = _mm256_blendv_ps(sf, _mm256_load_ps(from.slope_jumps[j].data()), eq);
      st = _mm256_blendv_ps(st, _mm256_load_ps(to.slope_jumps[j].data()), eq);
      kf = _mm256_blendv_ps(kf, _mm256_load_ps(from.curvature_jumps[j].data()), eq);
      kt = _mm256_blendv_ps(kt, _mm256_load_ps(to.curvature_jumps[j].data()), eq);
    }
    // Blended jumps, scaled by cycles and cycles squared as in crossing_jump.
    const __m256 j0 = lerp8(vf, vt, u);
    const __m256 j1 = _mm256_mul_ps(lerp8(sf, st, u), cycles_v);
    const __m256 j2 = _mm256_mul_ps(_mm256_mul_ps(lerp8(kf, kt, u), cycles_v), cycles_v);
    for (std::size_t t = 0; t < 4; ++t) {
      const std::size_t lane = kLaneOfTap[t];
      const __m256 correction =
          _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(horner8(kValueKernel, lane, e), j0),
                                      _mm256_mul_ps(horner8(kSlopeKernel, lane, e), j1)),
                        _mm256_mul_ps(horner8(kCurvatureKernel, lane, e), j2));
      // Only crossing lanes take the correction.
      taps[t] = _mm256_blendv_ps(taps[t], _mm256_add_ps(taps[t], correction), mf);
    }
    // Lanes that wrapped to segment 0 lose one cycle of phase.
    const Halves wrapped = widen(_mm256_and_si256(m, _mm256_cmpeq_epi32(segment, _mm256_setzero_si256())));
    phase = {_mm256_blendv_pd(phase.lo, _mm256_sub_pd(phase.lo, cycle), wrapped.lo),
             _mm256_blendv_pd(phase.hi, _mm256_sub_pd(phase.hi, cycle), wrapped.hi)};
    // The next boundary: segment + 1, or the end of the cycle (row kSegments).
    const __m256i after = _mm256_add_epi32(segment, one_i);
    // Next row: segment + 1 while below the count, otherwise the end-of-cycle row kSegments.
    const __m256i row = _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(curve::kSegments)), after,
                                           _mm256_cmpgt_epi32(count, after));
    for (int j = 1; j <= static_cast<int>(curve::kSegments); ++j) {
      // Only rows 1 to s - 1 and kSegments can be chosen, so the others are skipped.
      if (j >= si && j != static_cast<int>(curve::kSegments)) continue;
      const __m256i eq = _mm256_and_si256(m, _mm256_cmpeq_epi32(row, _mm256_set1_epi32(j)));
      const Halves eqd = widen(eq);
      const Halves p = load_pd(positions_[static_cast<std::size_t>(j)].data());
      const Halves q = load_pd(steps_per_sample_[static_cast<std::size_t>(j)].data());
      next_position = {_mm256_blendv_pd(next_position.lo, p.lo, eqd.lo),
                       _mm256_blendv_pd(next_position.hi, p.hi, eqd.hi)};
      next_step = {_mm256_blendv_pd(next_step.lo, q.lo, eqd.lo), _mm256_blendv_pd(next_step.hi, q.hi, eqd.hi)};
    }
    // The next boundary at the current counter, from the new row.
    next = boundary(c, next_step, next_position);
    // Only lanes still past their new boundary go another round.
    crossing &= ge_bits(phase, next);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(segment_.data()), segment);
  _mm256_store_pd(l.next_position.data(), next_position.lo);
  _mm256_store_pd(l.next_position.data() + 4, next_position.hi);
  _mm256_store_pd(l.next_step.data(), next_step.lo);
  _mm256_store_pd(l.next_step.data() + 4, next_step.hi);
  // The crossed lanes' current segment data.
  Halves cur_position = load_pd(l.cur_position.data()), cur_step = load_pd(l.cur_step.data());
  // Current segment boundaries and coefficients for the crossed lanes, picked by comparison like
  // the jumps.
  __m256 cf[4], ct[4];
  for (std::size_t p = 0; p < 4; ++p) {
    cf[p] = _mm256_load_ps(l.cf[p].data());
    ct[p] = _mm256_load_ps(l.ct[p].data());
  }
  for (int j = 0; j < si; ++j) {
    const __m256i eq = _mm256_and_si256(crossed, _mm256_cmpeq_epi32(segment, _mm256_set1_epi32(j)));
    const __m256 eqf = _mm256_castsi256_ps(eq);
    const Halves eqd = widen(eq);
    const auto js = static_cast<std::size_t>(j);
    const Halves p = load_pd(positions_[js].data());
    const Halves q = load_pd(steps_per_sample_[js].data());
    cur_position = {_mm256_blendv_pd(cur_position.lo, p.lo, eqd.lo), _mm256_blendv_pd(cur_position.hi, p.hi, eqd.hi)};
    cur_step = {_mm256_blendv_pd(cur_step.lo, q.lo, eqd.lo), _mm256_blendv_pd(cur_step.hi, q.hi, eqd.hi)};
    for (std::size_t pw = 0; pw < 4; ++pw) {
      cf[pw] = _mm256_blendv_ps(cf[pw], _mm256_load_ps(from.coefficients[js][pw].data()), eqf);
      ct[pw] = _mm256_blendv_ps(ct[pw], _mm256_load_ps(to.coefficients[js][pw].data()), eqf);
    }
  }
  _mm256_store_pd(l.cur_position.data(), cur_position.lo);
  _mm256_store_pd(l.cur_position.data() + 4, cur_position.hi);
  _mm256_store_pd(l.cur_step.data(), cur_step.lo);
  _mm256_store_pd(l.cur_step.data() + 4, cur_step.hi);
  for (std::size_t p = 0; p < 4; ++p) {
    _mm256_store_ps(l.cf[p].data(), cf[p]);
    _mm256_store_ps(l.ct[p].data(), ct[p]);
  }
  }
};

// Lane k's cached current and next boundaries and coefficients, for segment
// count s.
void Unison::fetch(std::size_t k, std::uint64_t s) {
  // Fills lane k's cache from the banks and tables for its current segment, as the vector pass
  // reads them.
  const Bank& from = banks_[to_ ^ 1];
  const Bank& to = banks_[to_];
  const auto seg = static_cast<std::size_t>(segment_[k]);
  // The next row is segment + 1 within the count, otherwise the end-of-cycle row.
  const std::size_t row = seg + 1 < s ? seg + 1 : curve::kSegments;
  cache_.cur_position[k] = positions_[seg][k];
  cache_.cur_step[k] = steps_per_sample_[seg][k];
  cache_.next_position[k] = positions_[row][k];
  cache_.next_step[k] = steps_per_sample_[row][k];
  for (std::size_t p = 0; p < 4; ++p) {
    cache_.cf[p][k] = from.coefficients[seg][p][k];
    cache_.ct[p][k] = to.coefficients[seg][p][k];
  }
}

// The sample loop runs all lanes at once. At a sample where a few lanes
// cross a boundary, the scalar path's crossing code takes them one by one
// through memory; where many cross, they cross together, segment data chosen
// by comparison (gathers are slow on many processors).
BRONTALUNE_AVX2 bool Unison::vector_pass(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active,
                                         float* out, std::size_t stride, std::size_t n, bool summed) {
  // Declines on processors without AVX2, leaving the run to the scalar pass.
  if (!vector_path_available()) return false;
  active &= (1u << kLanes) - 1;
  // The sample buffer holds kMaxRun samples, so longer runs and empty active sets are declined.
  if (active == 0 || n > kMaxRun) return false;
  const Bank& from = banks_[to_ ^ 1];
  const Bank& to = banks_[to_];
  Cache& l = cache_;
  const __m256i incs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(increments.data()));
  const __m256i known = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.increments.data()));
  // A movemask of -1 means all 32 bytes matched the cached increments.
  const bool new_increments = !l.increments_valid || _mm256_movemask_epi8(_mm256_cmpeq_epi32(incs, known)) != -1;
  if (new_increments) {
    for (std::size_t k = 0; k < kLanes; ++k) {
      // An increment of 0 counts as 1 here too, so r stays finite.
      const std::int64_t inc = increments[k] == 0 ? 1 : increments[k];
      l.inc[k] = static_cast<double>(inc);
      l.cycles[k] = static_cast<float>(inc) * 0x1p-32f;
      l.r[k] = 1.0f / static_cast<float>(inc);
    }
    l.increments = increments;
    l.increments_valid = true;
  }
  // Counts, speed and cached segment data are recomputed only after a bank change, new increments
  // or a new active set.
  if (!l.lanes_valid || new_increments || l.active != active) {
    std::uint64_t count = 0;
    std::uint64_t slowest = ~std::uint64_t{0};
    for (std::size_t k = 0; k < kLanes; ++k) {
      if ((active >> k & 1u) == 0) continue;
      const std::uint64_t lane_s = clamped_count(to.count[k]);
      // The common segment count of the active lanes; counts 4, 4 and 5 give all ones, stored as
      // 0, and the pass declines.
      count = count == 0 || count == lane_s ? lane_s : ~std::uint64_t{0};
      if (increments[k] < slowest) slowest = increments[k];
    }
    l.active = active;
    // 0 marks unequal counts.
    l.count = count == ~std::uint64_t{0} ? 0 : count;
    // Where every lane crosses boundaries at nearly every sample, lane by
    // lane is faster: the crossings of one lane form a chain that the scalar
    // code runs through on branch prediction alone.
    l.dense = slowest * l.count > kDenseCrossings;
    // Cached segments are refetched when invalid or when the common count changed.
    if ((!l.lanes_valid || l.fetched != l.count) && l.count != 0) {
      for (std::size_t k = 0; k < kLanes; ++k) fetch(k, l.count);
      l.fetched = l.count;
      l.lanes_valid = true;
    }
  }
  // Declines before any phase, delay or counter changes, so a scalar pass can render the same run.
  if (l.count == 0 || l.dense) return false;
  const std::uint64_t s = l.count;

  const Halves inc = load_pd(l.inc.data());
  const __m256 mean_from = _mm256_load_ps(from.mean.data());
  const __m256 mean_to = _mm256_load_ps(to.mean.data());
  const __m256i active_mask = lane_mask(active);
  const Halves active_d = widen(active_mask);
  const __m256d two = _mm256_set1_pd(2.0), one = _mm256_set1_pd(1.0);

  // Spill space for lanes that cross one at a time, and the rendered samples, sample-major.
  alignas(32) double phase_a[kLanes], next_a[kLanes];
  alignas(32) float taps_a[4][kLanes];
  alignas(32) float samples[kMaxRun][kLanes];

  // phase_ is read with an aligned load, like the delays below.
  Halves phase = load_pd(phase_.data());
  // Taps in natural order 0 to 3, unlike the scalar accumulator.
  __m256 t0 = _mm256_load_ps(delay_[0].data());
  __m256 t1 = _mm256_load_ps(delay_[1].data());
  __m256 t2 = _mm256_load_ps(delay_[2].data());
  __m256 t3 = _mm256_load_ps(delay_[3].data());

  const float inv_steps = 1.0f / static_cast<float>(steps_);
  std::int64_t counter = counter_;
  const std::int64_t steps = steps_;
  for (std::size_t i = 0; i < n; ++i) {
    // Same counter and u as the scalar path.
    counter = counter + 1 < steps ? counter + 1 : steps;
    const float uf = static_cast<float>(counter) * inv_steps;
    const __m256 u = _mm256_set1_ps(uf);
    const __m256d c = _mm256_set1_pd(static_cast<double>(counter));
    phase = {_mm256_add_pd(phase.lo, inc.lo), _mm256_add_pd(phase.hi, inc.hi)};

    // Boundaries glide with the counter, so the next boundary is recomputed every sample from the
    // cached row.
    Halves next = boundary(c, load_pd(l.next_step.data()), load_pd(l.next_position.data()));
    unsigned crossing = ge_bits(phase, next) & active;
    // Three or more crossing lanes cross together; one or two go one by one through the scalar
    // crossing code.
    if (crossing != 0 && __builtin_popcount(crossing) >= 3) {
      __m256 taps_v[4] = {t0, t1, t2, t3};
      UnisonKernels::cross_together(*this, crossing, s, uf, counter, phase, next, taps_v);
      t0 = taps_v[0];
      t1 = taps_v[1];
      t2 = taps_v[2];
      t3 = taps_v[3];
    } else if (crossing != 0) {
      // Phases, boundaries and taps are spilled so the scalar code can read single lanes.
      _mm256_store_pd(phase_a, phase.lo);
      _mm256_store_pd(phase_a + 4, phase.hi);
      _mm256_store_pd(next_a, next.lo);
      _mm256_store_pd(next_a + 4, next.hi);
      _mm256_store_ps(taps_a[0], t0);
      _mm256_store_ps(taps_a[1], t1);
      _mm256_store_ps(taps_a[2], t2);
      _mm256_store_ps(taps_a[3], t3);
      do {
        // Takes the lowest crossing lane and clears its bit.
        const auto k = static_cast<std::size_t>(__builtin_ctz(crossing));
        crossing &= crossing - 1;
        auto p = static_cast<std::int64_t>(phase_a[k]);
        auto nx = static_cast<std::int64_t>(next_a[k]);
        auto segment = static_cast<std::uint64_t>(segment_[k]);
        const float r = l.r[k], cycles = l.cycles[k];
        // Taps rearranged into the scalar layout 0, 2, 1, 3.
        Lanes acc = {taps_a[0][k], taps_a[2][k], taps_a[1][k], taps_a[3][k]};
        for (std::size_t round = 0; round < kMaxCrossings && p >= nx; ++round) {
          const float e = num::clamp(static_cast<float>(p - nx) * r, 0.0f, 1.0f);
          segment = segment + 1 >= s ? 0 : segment + 1;
          acc += crossing_jump<true>(from, to, segment, k, uf, cycles, e);
          if (segment == 0) p -= kCycle;
          // Next boundary at this counter, in the same integer arithmetic as scalar_pass.
          nx = segment + 1 < s ? (counter * static_cast<std::int64_t>(steps_per_sample_[segment + 1][k]) +
                                  static_cast<std::int64_t>(positions_[segment + 1][k])) >>
                                     16
                               : kCycle;
        }
        // The segment is written at once; cross_together and later samples read segment_.
        segment_[k] = static_cast<std::int32_t>(segment);
        // Back into lane k of the vectors by blending, not through memory: a
        // wide load of narrow stores would wait for them to retire.
        const __m256i lane_k = lane_mask(1u << k);
        const __m256 lane_f = _mm256_castsi256_ps(lane_k);
        const Halves lane_d = widen(lane_k);
        const __m256d pv = _mm256_set1_pd(static_cast<double>(p)), nv = _mm256_set1_pd(static_cast<double>(nx));
        phase = {_mm256_blendv_pd(phase.lo, pv, lane_d.lo), _mm256_blendv_pd(phase.hi, pv, lane_d.hi)};
        next = {_mm256_blendv_pd(next.lo, nv, lane_d.lo), _mm256_blendv_pd(next.hi, nv, lane_d.hi)};
        t0 = _mm256_blendv_ps(t0, _mm256_set1_ps(acc[0]), lane_f);
        t1 = _mm256_blendv_ps(t1, _mm256_set1_ps(acc[2]), lane_f);
        t2 = _mm256_blendv_ps(t2, _mm256_set1_ps(acc[1]), lane_f);
        t3 = _mm256_blendv_ps(t3, _mm256_set1_ps(acc[3]), lane_f);
        // The lane's cached boundaries and coefficients are updated for its new segment.
        const std::size_t row = segment + 1 < s ? segment + 1 : curve::kSegments;
        // Replaces lane k of a cached double array by blending, for the same reason as above.
        const auto put_d = [&](std::array<double, kLanes>& a, double v) BRONTALUNE_AVX2 {
          const Halves old = load_pd(a.data());
          const __m256d x = _mm256_set1_pd(v);
          _mm256_store_pd(a.data(), _mm256_blendv_pd(old.lo, x, lane_d.lo));
          _mm256_store_pd(a.data() + 4, _mm256_blendv_pd(old.hi, x, lane_d.hi));
        };
        const auto put_f = [&](std::array<float, kLanes>& a, float v) BRONTALUNE_AVX2 {
          _mm256_store_ps(a.data(), _mm256_blendv_ps(_mm256_load_ps(a.data()), _mm256_set1_ps(v), lane_f));
        };
        put_d(l.cur_position, positions_[segment][k]);
        put_d(l.cur_step, steps_per_sample_[segment][k]);
        put_d(l.next_position, positions_[row][k]);
        put_d(l.next_step, steps_per_sample_[row][k]);
        for (std::size_t pw = 0; pw < 4; ++pw) {
          put_f(l.cf[pw], from.coefficients[segment][pw][k]);
          put_f(l.ct[pw], to.coefficients[segment][pw][k]);
        }
      } while (crossing != 0);
    }

    // Start of the current segment at this counter; a span below 2 is held at 1, as in
    // scalar_pass.
    const Halves w = boundary(c, load_pd(l.cur_step.data()), load_pd(l.cur_position.data()));
    const __m256d d_lo = _mm256_sub_pd(next.lo, w.lo), d_hi = _mm256_sub_pd(next.hi, w.hi);
    const __m256d span_lo = _mm256_blendv_pd(d_lo, one, _mm256_cmp_pd(d_lo, two, _CMP_LT_OQ));
    const __m256d span_hi = _mm256_blendv_pd(d_hi, one, _mm256_cmp_pd(d_hi, two, _CMP_LT_OQ));
    // x computed as in the scalar path: phase past the start over the span, clamped.
    const __m256 x = clamp01(_mm256_div_ps(
        to_float(_mm256_sub_pd(phase.lo, w.lo), _mm256_sub_pd(phase.hi, w.hi)), to_float(span_lo, span_hi)));
    const __m256 c0 = lerp8(_mm256_load_ps(l.cf[0].data()), _mm256_load_ps(l.ct[0].data()), u);
    const __m256 c1 = lerp8(_mm256_load_ps(l.cf[1].data()), _mm256_load_ps(l.ct[1].data()), u);
    const __m256 c2 = lerp8(_mm256_load_ps(l.cf[2].data()), _mm256_load_ps(l.ct[2].data()), u);
    const __m256 c3 = lerp8(_mm256_load_ps(l.cf[3].data()), _mm256_load_ps(l.ct[3].data()), u);
    // Coefficients and mean blended at u, then the polynomial evaluated by Horner as in the scalar
    // path.
    const __m256 mean = lerp8(mean_from, mean_to, u);
    const __m256 poly = _mm256_add_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(c3, x), c2), x), c1), x), c0);
    const __m256 v = _mm256_sub_ps(poly, mean);

    // Adding to zero turns -0.0 into +0.0, as the scalar path does.
    _mm256_store_ps(samples[i], _mm256_add_ps(_mm256_setzero_ps(), t0));
    // Same tap shift as the scalar path: the new value enters tap 1.
    t0 = t1;
    t1 = _mm256_add_ps(t2, v);
    t2 = t3;
    t3 = _mm256_setzero_ps();
  }

  // Only the active lanes keep what was rendered (segments change only in
  // lanes that cross, which are active).
  const Halves old_phase = load_pd(phase_.data());
  // Inactive lanes keep their phase and delays; their vector lanes ran but are discarded.
  _mm256_store_pd(phase_.data(), _mm256_blendv_pd(old_phase.lo, phase.lo, active_d.lo));
  _mm256_store_pd(phase_.data() + 4, _mm256_blendv_pd(old_phase.hi, phase.hi, active_d.hi));
  const __m256 active_f = _mm256_castsi256_ps(active_mask);
  const __m256 taps[4] = {t0, t1, t2, t3};
  for (std::size_t t = 0; t < 4; ++t) {
    _mm256_store_ps(delay_[t].data(), _mm256_blendv_ps(_mm256_load_ps(delay_[t].data()), taps[t], active_f));
  }
  // Every lane ran from the same counter, so one store covers all of them.
  counter_ = counter;

  // Samples by lane: eight by eight through an 8 x 8 transpose, the rest one
  // by one.
  std::size_t i = 0;
  // Each block of eight samples is transposed, so lanes_out[k] holds samples i to i + 7 of lane k.
  for (; i + 8 <= n; i += 8) {
    __m256 r[8];
    for (std::size_t j = 0; j < 8; ++j) r[j] = _mm256_load_ps(samples[i + j]);
    const __m256 a0 = _mm256_unpacklo_ps(r[0], r[1]), a1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 a2 = _mm256_unpacklo_ps(r[2], r[3]), a3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 a4 = _mm256_unpacklo_ps(r[4], r[5]), a5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 a6 = _mm256_unpacklo_ps(r[6], r[7]), a7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 b0 = _mm256_shuffle_ps(a0, a2, 0x44), b1 = _mm256_shuffle_ps(a0, a2, 0xEE);
    const __m256 b2 = _mm256_shuffle_ps(a1, a3, 0x44), b3 = _mm256_shuffle_ps(a1, a3, 0xEE);
    const __m256 b4 = _mm256_shuffle_ps(a4, a6, 0x44), b5 = _mm256_shuffle_ps(a4, a6, 0xEE);
    const __m256 b6 = _mm256_shuffle_ps(a5, a7, 0x44), b7 = _mm256_shuffle_ps(a5, a7, 0xEE);
    const __m256 lanes_out[8] = {
        _mm256_permute2f128_ps(b0, b4, 0x20), _mm256_permute2f128_ps(b1, b5, 0x20),
        _mm256_permute2f128_ps(b2, b6, 0x20), _mm256_permute2f128_ps(b3, b7, 0x20),
        _mm256_permute2f128_ps(b0, b4, 0x31), _mm256_permute2f128_ps(b1, b5, 0x31),
        _mm256_permute2f128_ps(b2, b6, 0x31), _mm256_permute2f128_ps(b3, b7, 0x31),
    };
    // The sum adds active lanes in order onto zero, the same order as render_sum's scalar loop.
    if (summed) {
      __m256 sum = _mm256_setzero_ps();
      for (std::size_t k = 0; k < kLanes; ++k) {
        if ((active >> k & 1u) != 0) sum = _mm256_add_ps(sum, lanes_out[k]);
      }
      _mm256_storeu_ps(out + i, sum);
    } else {
      for (std::size_t k = 0; k < kLanes; ++k) {
        if ((active >> k & 1u) != 0) _mm256_storeu_ps(out + k * stride + i, lanes_out[k]);
      }
    }
  }
  // Samples after the last full block of eight are written one at a time, in the same order.
  for (; i < n; ++i) {
    if (summed) {
      float sum = 0.0f;
      for (std::size_t k = 0; k < kLanes; ++k) {
        if ((active >> k & 1u) != 0) sum += samples[i][k];
      }
      out[i] = sum;
    } else {
      for (std::size_t k = 0; k < kLanes; ++k) {
        if ((active >> k & 1u) != 0) out[k * stride + i] = samples[i][k];
      }
    }
  }
  return true;
}

}  // namespace brontalune_engine::osc
