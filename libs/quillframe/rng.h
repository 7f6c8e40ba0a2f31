// The editor's reproducible random-number generator: a SplitMix64 finaliser
// turns any 64-bit seed into a non-zero state, and xorshift64* (shifts 12, 25,
// 27) produces the stream. Every derived draw takes exactly one step, so a
// sequence of draws is fixed by the seed alone, bit for bit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "quillframe-base/check.h"

namespace quillframe::random {

// One entry of a weighted table for `Rng::pick`. Weights need not sum to 1.
template <typename T>
struct Weighted {
  T item;
  float weight;
};

class Rng {
 public:
  // Seeds through the SplitMix64 finaliser; a zero result becomes state 1.
  explicit Rng(std::uint64_t seed);

  std::uint64_t state() const { return state_; }

  // One xorshift64* step; the multiplied output.
  std::uint64_t next_u64();
  // k / 2^24 for the top 24 bits k of one output: [0, 1), never 1.
  float unit();
  // One output modulo n. n must be > 0.
  std::uint64_t below(std::uint64_t n);

  // Weighted choice with one step: r = unit * (sum of weights), then the first
  // entry whose weight exceeds what is left of r. If rounding leaves nothing
  // chosen, the last entry with a positive weight (else the last entry).
  template <typename T>
  T pick(std::span<const Weighted<T>> table);
  template <typename T>
  T pick(std::initializer_list<Weighted<T>> table) {
    return pick(std::span<const Weighted<T>>(table.begin(), table.size()));
  }

 private:
  std::uint64_t state_;
};

template <typename T>
T Rng::pick(std::span<const Weighted<T>> table) {
  quillframe_base::check(!table.empty(), "Rng::pick on an empty table");
  float total = -0.0f;
  for (const auto& e : table) total += e.weight;
  float r = unit() * total;
  for (const auto& e : table) {
    if (e.weight > r) return e.item;
    r -= e.weight;
  }
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (it->weight > 0.0f) return it->item;
  return table.back().item;
}

}  // namespace quillframe::random
