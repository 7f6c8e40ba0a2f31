/*
 * Seeds and steps the generator. The constructor mixes the seed into a non-zero state, and
 * next_u64 advances it one xorshift step. unit and below each derive one value from exactly one
 * step.
 */
#include "quillframe/rng.h"

namespace quillframe::random {

namespace {
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kMix2 = 0x94D049BB133111EBull;
constexpr std::uint64_t kStar = 0x2545F4914F6CDD1Dull;
constexpr float kTwoPowMinus24 = 5.9604645e-8f;
}  // namespace

Rng::Rng(std::uint64_t seed) {
  std::uint64_t z = seed + kGolden;
  z = (z ^ (z >> 30)) * kMix1;
  z = (z ^ (z >> 27)) * kMix2;
  z = z ^ (z >> 31);
  // An all-zero state would stay zero under the xorshift shifts forever.
  state_ = z == 0 ? 1 : z;
}

std::uint64_t Rng::next_u64() {
  std::uint64_t x = state_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state_ = x;
  return x * kStar;
}

float Rng::unit() {
  // The 24-bit integer converts to float exactly; the scale is a power of two.
  return static_cast<float>(next_u64() >> 40) * kTwoPowMinus24;
}

std::uint64_t Rng::below(std::uint64_t n) {
  quillframe_base::check(n > 0, "Rng::below(0)");
  return next_u64() % n;
}

}  // namespace quillframe::random
