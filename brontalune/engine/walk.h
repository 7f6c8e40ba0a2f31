// Slow smooth random walks: on the segment widths and point heights of the
// drawn curves (VoiceWalks), and on the pitch of each stack member
// (DriftWalks). All generators derive from the patch seed and the voice slot,
// and every walk advances only at control ticks, so the same notes in the same
// slots wobble the same way bit for bit.
#pragma once

#include <array>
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

// One smooth random function of time: knots (sums of three uniforms, spread
// -3..3 with variance 1) at random spacing, joined by a cubic Hermite spline.
// The current span runs from p1 to p2; x is the position in it, 0..1.
struct Walk {
  float p0 = 0, p1 = 0, p2 = 0, p3 = 0;
  float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  float d0 = 1, d1 = 1, d2 = 1;
  float x = 0;

  // Draws a fresh walk in its steady state (16 draws).
  void start(std::uint64_t& generator);
  // Advances by rate / d1 (rate in spans per tick) and returns the value.
  float step(std::uint64_t& generator, float rate);
  float value() const { return ((c3 * x + c2) * x + c1) * x + c0; }
  // The two halves of step: x moves by rate / d1 (a rate that is not
  // finite counts as 0); then, while x >= 1, the knots shift on.
  void advance(float rate) {
    if (!(rate - rate == 0.0f)) rate = 0.0f;  // not finite
    x = x + rate / d1;
  }
  void shift(std::uint64_t& generator);

 private:
  void fit();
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
  std::array<Walk, kVoiceWalks> walks{};
  std::array<float, kVoiceWalks> values{};
  std::uint64_t generator;

  // Idle walks (value 0) seeded from (seed, slot).
  VoiceWalks(std::uint64_t seed, std::uint64_t slot);
  void start();
  void step(const WalkRates& rates);
  // The curve with its walks applied: weights scaled by e^(depth * value),
  // heights moved by depth * value and kept in -1..1. A depth of 0 leaves the
  // value exactly as drawn.
  curve::Curve apply(const curve::Curve& curve, const WalkDepths& depths, Side side) const;
};

// The pitch-drift walks of one oscillator of one slot; walk k drives member k.
struct DriftWalks {
  std::array<Walk, kDriftWalks> walks{};
  std::array<float, kDriftWalks> values{};
  std::uint64_t generator;

  DriftWalks(std::uint64_t seed, std::uint64_t slot);
  void start();
  void step(const WalkRates& rates);
};

// Oscillator 2's walks use the seed combined with this.
inline constexpr std::uint64_t kOsc2SeedMask = 0xA0761D6478BD642Full;

}  // namespace brontalune_engine::walk
