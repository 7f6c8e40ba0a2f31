// Slow smooth random walks: on the segment widths and point heights of the
// drawn curves (VoiceWalks), and on the pitch of each stack member
// (DriftWalks). All generators derive from the patch seed and the voice slot,
// and every walk advances only at control ticks, so the same notes in the same
// slots wobble the same way bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/side.h"

namespace brontalune_engine::walk {

// "A" or "B".
const char* side_text(Side side);

// Walk depths of one curve: segment widths 0..1, point heights 0..0.5.
struct WalkDepths {
  std::array<float, curve::kSegments> segments{};
  std::array<float, curve::kPoints> points{};

  // Field-wise IEEE equality.
  bool eq(const WalkDepths& other) const { return *this == other; }
  bool operator==(const WalkDepths&) const = default;
};

// xorshift64* transition of a non-zero state.
inline void step_generator(std::uint64_t& x) {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
}

// Steps the generator and returns a uniform draw in -1..1.
inline double uniform(std::uint64_t& x) {
  step_generator(x);
  const auto scrambled = static_cast<std::int64_t>(x * 0x2545F4914F6CDD1Dull);
  return static_cast<double>(scrambled >> 11) * 0x1p-52;
}

// SplitMix64 output function of z; never 0.
std::uint64_t finalize(std::uint64_t z);
// A generator state from a seed and a slot number.
std::uint64_t mix(std::uint64_t a, std::uint64_t b);

// N smooth random functions of time, one per index. Each has knots (sums of
// three uniforms, spread -3..3 with variance 1) at random spacing, joined by
// a cubic Hermite spline; its current span runs from p1 to p2 and x is the
// position in it, 0..1. The walks are held in columns, one array per field,
// so that a tick's advance and evaluation are plain loops over all of them
// that the compiler vectorizes; the knot shifts, which draw from the
// generator, run walk by walk in index order.
template <std::size_t N>
struct Walks {
  std::array<float, N> p0{}, p1{}, p2{}, p3{};
  std::array<float, N> c0{}, c1{}, c2{}, c3{};
  std::array<float, N> d0 = ones(), d1 = ones(), d2 = ones();
  std::array<float, N> x{};

  // Draws walk i afresh in its steady state (16 draws).
  void start(std::size_t i, std::uint64_t& generator);
  // Every walk i advances by rates[i] / d1 (rates in spans per tick; a rate
  // that is not finite counts as 0); then, in index order, each walk that
  // has passed the end of its span shifts its knots on, drawing from
  // `generator`; values[i] is then walk i's value.
  void step(std::uint64_t& generator, const std::array<float, N>& rates, std::array<float, N>& values);
  float value(std::size_t i) const { return ((c3[i] * x[i] + c2[i]) * x[i] + c1[i]) * x[i] + c0[i]; }

 private:
  static constexpr std::array<float, N> ones() {
    std::array<float, N> a{};
    a.fill(1.0f);
    return a;
  }
  void shift(std::size_t i, std::uint64_t& generator);
  void fit(std::size_t i);
};

inline constexpr std::size_t kVoiceWalks = 30;
inline constexpr std::size_t kDriftWalks = 8;

// Speeds of the 30 walks of one oscillator: its Walk Rate spread over one
// octave and shuffled by the seed.
struct WalkRates {
  std::uint64_t seed = 0;
  float rate;  // Hz last used
  float dt;    // control period last used, seconds
  std::array<float, kVoiceWalks> multipliers;
  std::array<float, kVoiceWalks> rates;  // spans per tick
  float base = 0.0f;                     // rate * dt, the drift walks' speed
  float spread = 1.0f;                   // octaves covered by the multipliers

  // Seeded with 1 at 1 Hz and a control period of 1/750 s.
  WalkRates();
  // Recomputes only what changed: a new seed reshuffles, a new rate rescales.
  void set(std::uint64_t new_seed, float new_rate, float new_dt);
};

// The 30 walks of one oscillator of one voice slot, sharing one generator.
// Side A: walks 0..6 on segments 1..7, 7..14 on Start Y .. End Y; side B: +15.
struct VoiceWalks {
  Walks<kVoiceWalks> walks{};
  std::array<float, kVoiceWalks> values{};
  std::uint64_t generator;

  // Idle walks (value 0) seeded from (seed, slot).
  VoiceWalks(std::uint64_t seed, std::uint64_t slot);
  void start();
  void step(const WalkRates& rates);
  // The curve with its walks applied where a curve of `points` inner points
  // (6 at most) reads it: the weights of its segments scaled by
  // e^(depth * value), the heights of its start, inner points and end moved
  // by depth * value and kept in -1..1. A depth of 0, and every segment and
  // point past the used ones, leaves the value exactly as drawn.
  curve::Curve apply(const curve::Curve& curve, const WalkDepths& depths, Side side, unsigned points) const;
};

// The pitch-drift walks of one oscillator of one slot; walk k drives member k.
struct DriftWalks {
  Walks<kDriftWalks> walks{};
  std::array<float, kDriftWalks> values{};
  std::uint64_t generator;

  DriftWalks(std::uint64_t seed, std::uint64_t slot);
  void start();
  void step(const WalkRates& rates);
};

// Oscillator 2's walks use the seed combined with this.
inline constexpr std::uint64_t kOsc2SeedMask = 0xA0761D6478BD642Full;

}  // namespace brontalune_engine::walk
