/*
 * Builds the slow random walks: a xorshift generator seeded through the SplitMix64 finalizer draws
 * knots and span lengths for Walks, which evaluates one cubic Hermite span per walk and shifts on
 * when its position passes 1. WalkRates turns a rate and a control period into per-walk speeds,
 * with multipliers shuffled by seed. VoiceWalks and DriftWalks each own one generator; start draws
 * their walks and step advances them. VoiceWalks::apply bends a curve by the current values.
 */
#include "brontalune/engine/walk.h"

#include <cmath>
#include <limits>
#include <utility>

#include "quillframe-base/numeric.h"

namespace brontalune_engine::walk {

namespace num = quillframe_base::num;

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kDriftSalt = 0xD81F7ED500000000ull;
constexpr std::uint64_t kShuffleSalt = 0xD80DCD7831849571ull;
// Scale of the Hermite spans, bringing the walk's spread back to variance 1.
constexpr std::uint32_t kSpanGainBits = 0x3F8D83B6u;  // 1.105582
// A rate so large that a tick would shift more knots than this is treated as
// a restart of the current span instead of an unbounded loop.
constexpr int kMaxShifts = 1024;

// Each uniform has variance 1/3, so the sum of three spans -3..3 with variance 1.
float knot(std::uint64_t& g) {
  const double u1 = uniform(g);
  const double u2 = uniform(g);
  const double u3 = uniform(g);
  return static_cast<float>(u1 + u2 + u3);
}

float span(std::uint64_t& g) { return static_cast<float>(uniform(g)) * 0.5f + 1.0f; }

}  // namespace

const char* side_text(Side side) { return side == Side::A ? "A" : "B"; }

std::uint64_t finalize(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Zero becomes 1 because xorshift stays at 0 forever from a zero state.
  return z == 0 ? 1 : z;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) { return finalize(a ^ (b * kGolden)); }

template <std::size_t N>
void Walks<N>::fit(std::size_t i) {
  // Span-scaled tangents. With these coefficients, value at x = 0 is gain * p1, and c0 + c1 + c2 +
  // c3 works out to gain * p2 at x = 1.
  const float m1 = (p2[i] - p0[i]) * d1[i] / (d0[i] + d1[i]);
  const float m2 = (p3[i] - p1[i]) * d1[i] / (d1[i] + d2[i]);
  const float gain = num::from_bits(kSpanGainBits);
  c0[i] = p1[i] * gain;
  c1[i] = m1 * gain;
  c2[i] = (3.0f * (p2[i] - p1[i]) - 2.0f * m1 - m2) * gain;
  c3[i] = (2.0f * (p1[i] - p2[i]) + m1 + m2) * gain;
}

template <std::size_t N>
void Walks<N>::start(std::size_t i, std::uint64_t& g) {
  p0[i] = knot(g);
  p1[i] = knot(g);
  p2[i] = knot(g);
  p3[i] = knot(g);
  // Length-weighted current span: its square is uniform over 0.25..2.25.
  d1[i] = std::sqrt(static_cast<float>(uniform(g)) + 1.0f + 0.25f);
  d0[i] = span(g);
  d2[i] = span(g);
  x[i] = (static_cast<float>(uniform(g)) + 1.0f) * 0.5f;
  fit(i);
}

template <std::size_t N>
void Walks<N>::step(std::uint64_t& g, const std::array<float, N>& rates, std::array<float, N>& values) {
  // Advancing draws nothing, so all walks advance first and the few that
  // pass the end of their span shift after, in index order: the draws come
  // in the same order as walk by walk.
  unsigned passed = 0;
  for (std::size_t i = 0; i < N; ++i) {
    // rate - rate is 0 only for a finite rate; NaN and infinities give NaN, the test fails, and
    // the rate counts as 0.
    const float rate = rates[i] - rates[i] == 0.0f ? rates[i] : 0.0f;
    x[i] = x[i] + rate / d1[i];
    passed |= x[i] >= 1.0f ? 1u : 0u;
  }
  if (passed != 0) {
    for (std::size_t i = 0; i < N; ++i) {
      if (x[i] >= 1.0f) shift(i, g);
    }
  }
  for (std::size_t i = 0; i < N; ++i) values[i] = value(i);
}

template <std::size_t N>
void Walks<N>::shift(std::size_t i, std::uint64_t& g) {
  int shifts = 0;
  while (x[i] >= 1.0f) {
    if (shifts == kMaxShifts) {
      x[i] = 0.0f;
      break;
    }
    // The overshoot is rescaled from the old span's length to the new one's. Example: x = 1.2, d1
    // = 1 and d2 = 1.5 give 0.2 / 1.5, about 0.133.
    x[i] = (x[i] - 1.0f) * d1[i] / d2[i];
    p0[i] = p1[i];
    p1[i] = p2[i];
    p2[i] = p3[i];
    p3[i] = knot(g);
    d0[i] = d1[i];
    d1[i] = d2[i];
    d2[i] = span(g);
    ++shifts;
  }
  if (shifts > 0) fit(i);
}

// The member definitions live here, so only these three sizes link.
template struct Walks<1>;
template struct Walks<kVoiceWalks>;
template struct Walks<kDriftWalks>;

WalkRates::WalkRates()
    : rate(std::numeric_limits<float>::quiet_NaN()), dt(std::numeric_limits<float>::quiet_NaN()) {
  multipliers.fill(1.0f);
  rates.fill(0.0f);
  set(1, 1.0f, 1.0f / 750.0f);
}

void WalkRates::set(std::uint64_t new_seed, float new_rate, float new_dt) {
  // NaN never compares equal, so a NaN argument always recomputes.
  if (new_rate == rate && new_seed == seed && new_dt == dt) return;
  if (std::isnan(rate) || new_seed != seed) {
    for (std::size_t i = 0; i < kVoiceWalks; ++i) {
      // With spread 1, walk 0 gets 2^(0.5/30 - 0.5), about 0.715, and walk 29 about 1.398.
      const double octaves =
          static_cast<double>(spread) * ((static_cast<double>(i) + 0.5) / static_cast<double>(kVoiceWalks) - 0.5);
      multipliers[i] = static_cast<float>(std::exp2(octaves));
    }
    std::uint64_t g = finalize(new_seed ^ kShuffleSalt);
    // Fisher–Yates shuffle from the last index down, with each partner drawn from 0..i.
    for (std::size_t i = kVoiceWalks - 1; i >= 1; --i) {
      step_generator(g);
      const std::size_t j = static_cast<std::size_t>((g * 0x2545F4914F6CDD1Dull) % (i + 1));
      std::swap(multipliers[i], multipliers[j]);
    }
  }
  seed = new_seed;
  rate = new_rate;
  dt = new_dt;
  base = num::max(new_rate, 0.0f) * new_dt;
  // Example: 1 Hz and a 1/750 s period give a base of about 0.00133 spans per tick.
  if (!std::isfinite(base)) base = 0.0f;
  for (std::size_t i = 0; i < kVoiceWalks; ++i) rates[i] = multipliers[i] * base;
}

VoiceWalks::VoiceWalks(std::uint64_t seed, std::uint64_t slot) : generator(mix(seed, slot + 1)) {}

void VoiceWalks::start() {
  for (std::size_t i = 0; i < kVoiceWalks; ++i) {
    walks.start(i, generator);
    values[i] = walks.value(i);
  }
}

void VoiceWalks::step(const WalkRates& rates) { walks.step(generator, rates.rates, values); }

curve::Curve VoiceWalks::apply(const curve::Curve& c, const WalkDepths& depths, Side side, unsigned points) const {
  const std::size_t b = side == Side::A ? 0 : 15;
  // Segments 0..used and points 0..used and End, as the compiler reads them.
  const std::size_t used = points < curve::kMaxInnerPoints ? points : curve::kMaxInnerPoints;
  curve::Curve out = c;
  for (std::size_t j = 0; j <= used; ++j) {
    // A zero depth skips the multiply, keeping the drawn weight exact.
    if (depths.segments[j] != 0.0f) out.weights[j] = out.weights[j] * std::exp(depths.segments[j] * values[b + j]);
  }
  const auto move = [&](std::size_t k) {
    if (depths.points[k] != 0.0f) {
      out.ys[k] = num::clamp(out.ys[k] + depths.points[k] * values[b + curve::kSegments + k], -1.0f, 1.0f);
    }
  };
  for (std::size_t k = 0; k <= used; ++k) move(k);
  move(curve::kPoints - 1);
  return out;
}

DriftWalks::DriftWalks(std::uint64_t seed, std::uint64_t slot)
    : generator(finalize(seed ^ kDriftSalt ^ ((slot + 1) * kGolden))) {}

void DriftWalks::start() {
  for (std::size_t k = 0; k < kDriftWalks; ++k) {
    walks.start(k, generator);
    values[k] = walks.value(k);
  }
}

void DriftWalks::step(const WalkRates& rates) {
  std::array<float, kDriftWalks> speeds;
  // Every drift walk moves at the base speed, with no multiplier.
  speeds.fill(rates.base);
  walks.step(generator, speeds, values);
}

}  // namespace brontalune_engine::walk
