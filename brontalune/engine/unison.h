// The unison members of one drawn oscillator as one object: eight curve
// oscillators (lanes) that glide together (one counter and step count) and
// share a segment count, each with its own compiled lane, phase and
// increment. Every lane plays exactly what an osc::Oscillator given the same
// lanes, starts and increments plays, sample for sample and bit for bit.
// Lanes are stored side by side so that processors with AVX2 render all eight
// in one pass (boundary and phase arithmetic in doubles, which hold the
// integers of the phase exactly, and the same float operations per lane);
// elsewhere, or when forced, a scalar path renders lane by lane. While lane
// 0 is the only one in use it lives in a plain Oscillator, whose state is
// compact (the banks would use one float of every cache line), and moves
// into the banks, exactly, the moment another lane is started, set, compiled
// or rendered.
// Audio thread only; allocation free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/osc.h"

namespace brontalune_engine::osc {

inline constexpr std::size_t kLanes = 8;
// The longest render in one call (a control period).
inline constexpr std::size_t kMaxRun = 64;

// Whether a Unison may keep a lone lane 0 in an Oscillator (true by
// default). Tests turn it off to keep every lane in the banks.
void set_lone_path(bool allowed);

class Unison {
 public:
  // One compiled lane per member, stored lane-minor: [segment][...][lane].
  struct Bank {
    alignas(32) std::array<std::array<std::array<float, kLanes>, 4>, curve::kSegments> coefficients{};
    alignas(32) std::array<std::array<float, kLanes>, curve::kSegments> value_jumps{};
    alignas(32) std::array<std::array<float, kLanes>, curve::kSegments> slope_jumps{};
    alignas(32) std::array<std::array<float, kLanes>, curve::kSegments> curvature_jumps{};
    alignas(32) std::array<float, kLanes> mean{};
    std::array<std::array<std::uint32_t, kLanes>, curve::kSegments> starts{};
    std::array<std::uint64_t, kLanes> count{};

    void store(std::size_t k, const curve::LaneParams& lane);
    curve::LaneParams load(std::size_t k) const;
  };

  // Every lane silent: the default lane at phase 0.
  Unison();

  // Starts a control period gliding over `steps` samples (at least 1): each
  // lane's previous target becomes its starting point. Every lane rendered
  // in the period must then be set (a started lane too).
  void begin(std::int64_t steps);
  // Lane k starts at `phase` on `lane`, as Oscillator(lane, phase).
  void start(std::size_t k, const curve::LaneParams& lane, std::uint32_t phase);
  // Lane k glides to `lane`, as Oscillator::set with the period's steps.
  void set(std::size_t k, const curve::LaneParams& lane);
  // Every lane k glides to curves a and b compiled at increments[k] and
  // morphs[k] with `points` inner points: set(k, lane) with lane.compute(a,
  // b, points, increments[k], morphs[k]), all lanes in one pass. Lanes that
  // are not played may take any increment and morph.
  void compile(const curve::Curve& a, const curve::Curve& b, unsigned points,
               const std::array<std::uint32_t, kLanes>& increments, const std::array<float, kLanes>& morphs);

  // Renders n samples (at most kMaxRun) of the lanes whose bit is set in
  // `active`, lane k at increments[k]: out[k * stride + i] = 0 + sample i.
  // Other lanes are left alone, in state and output.
  void render(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
              std::size_t stride, std::size_t n);
  // The same lanes summed: out[i] = 0 + sample i of each active lane in
  // turn, lane 0 first (what adding each lane's render to a zeroed buffer
  // gives).
  void render_sum(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                  std::size_t n);
  // The two paths over the banks, for tests (lane 0 moved into them
  // first); the vector one returns false (rendering nothing) when the
  // processor lacks AVX2, the active lanes differ in segment count, or their
  // crossings are so dense (a quarter of a crossing per sample and more)
  // that lane by lane is faster. render and render_sum leave a lone lane to
  // the scalar path, or to the Oscillator that holds lane 0 alone.
  void render_scalar(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                     std::size_t stride, std::size_t n);
  bool render_vector(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                     std::size_t stride, std::size_t n, bool summed = false);

  double phase(std::size_t k) const {
    return k == 0 && lone_mode_ ? static_cast<double>(lone_.phase_) : phase_[k];
  }
  std::uint32_t segment(std::size_t k) const {
    return k == 0 && lone_mode_ ? static_cast<std::uint32_t>(lone_.segment_) : segment_[k];
  }
  // Whether lane 0 is held alone in an Oscillator (for tests).
  bool lone() const { return lone_mode_; }
  // Every lane's target (lane 0 moved into the banks first).
  const Bank& targets() {
    leave_lone();
    return banks_[to_];
  }

 private:
  friend struct UnisonKernels;
  std::array<Bank, 2> banks_{};
  std::size_t to_ = 0;  // the bank of the targets; the other holds the starting points
  // Boundaries in 16.16 phase units as exact integers in doubles: position
  // at the start of the period and step per sample. Row kSegments is the end
  // of the cycle (2^32, not moving), which the vector path reads past the
  // last segment.
  alignas(32) std::array<std::array<double, kLanes>, curve::kSegments + 1> positions_{};
  alignas(32) std::array<std::array<double, kLanes>, curve::kSegments + 1> steps_per_sample_{};
  alignas(32) std::array<double, kLanes> phase_{};  // 0..2^32 between samples
  alignas(32) std::array<std::int32_t, kLanes> segment_{};
  alignas(32) std::array<std::array<float, kLanes>, 4> delay_{};  // due in 0, 1, 2, 3 samples
  std::int64_t counter_ = 0;
  std::int64_t steps_ = 1;

  // What the vector path keeps between calls: each lane's current and next
  // boundary (position, step per sample) and current coefficients, valid
  // until the lanes change; and what follows from the increments.
  struct alignas(32) Cache {
    std::array<double, kLanes> cur_position{}, cur_step{}, next_position{}, next_step{};
    std::array<std::array<float, kLanes>, 4> cf{}, ct{};
    std::array<double, kLanes> inc{};
    std::array<float, kLanes> r{}, cycles{};
    std::array<std::uint32_t, kLanes> increments{};
    bool lanes_valid = false;
    bool increments_valid = false;
    // For the lanes of `active`: their shared segment count (0: they differ)
    // and whether their crossings are too dense for this path.
    std::uint32_t active = 0;
    std::uint64_t count = 0;
    std::uint64_t fetched = 0;  // the segment count the lanes were fetched for
    bool dense = false;
  };
  Cache cache_{};
  // The scalar path's copy of each lane's coefficients, segment by segment
  // (four floats together, as it lerps them), valid until the lanes change.
  struct Coefficients {
    alignas(16) std::array<std::array<float, 4>, curve::kSegments> from{}, to{};
  };
  std::array<Coefficients, kLanes> scalar_coefficients_{};
  std::uint32_t scalar_valid_ = 0;  // one bit per lane

  // Lane 0 alone. While lone_mode_ is set, lane 0's state is in lone_ and
  // its place in the banks is stale. With pending_ clear, lone_ is lane 0
  // as it stands (from_ and to_ the two banks, counter_ and steps_ the
  // unison's). With pending_ set, a begin came after that: the banks have
  // swapped (lone_.to_ is the starting point, lone_.from_ the stale target),
  // the counter is 0 and steps_ is the unison's; set(0, lane) is then
  // exactly lone_.set(lane, steps_).
  Oscillator lone_{};
  bool lone_mode_ = false;
  bool pending_ = false;
  // Lanes started, set or compiled since the last begin, and in
  // the period before: lone mode is entered only where lane 0 has been
  // alone in both, so that a caller setting several lanes one by one does
  // not move lane 0 back and forth every period.
  std::uint32_t touched_ = 0;
  std::uint32_t recent_ = 0;

  void place(std::size_t k);
  void fetch(std::size_t k, std::uint64_t s);
  bool may_go_lone() const;
  void render_lone(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                   std::size_t stride, std::size_t n, bool summed);
  // render_scalar and render_vector over the banks as they stand.
  void scalar_pass(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                   std::size_t stride, std::size_t n);
  bool vector_pass(const std::array<std::uint32_t, kLanes>& increments, std::uint32_t active, float* out,
                   std::size_t stride, std::size_t n, bool summed);
  // Moves lane 0 from lone_ into the banks (nothing when not in lone mode).
  void leave_lone();
  // The lone lane's counter as the banks would hold it (its steps are
  // always the unison's).
  std::int64_t lone_counter() const { return pending_ ? 0 : lone_.counter_; }
};

}  // namespace brontalune_engine::osc
