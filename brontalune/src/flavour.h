// The nine flavours of random sound and their recipes.
#pragma once

#include <cstdint>
#include <string_view>

#include "brontalune/src/random_writer.h"

namespace brontalune::random {

class Flavour {
 public:
  enum Value : std::uint8_t { Bass, Keys, Pluck, Lead, Pad, Ensemble, Texture, Rhythm, FX };
  static constexpr int kCount = 9;

  constexpr Flavour(Value v) : value_(v) {}  // NOLINT: implicit from its enumerator
  static Flavour from_index(std::uint64_t index);

  // The flavour the randomiser builds for a seed: the first output of the
  // seed's generator, modulo 9.
  static Flavour of(std::uint32_t seed);

  constexpr std::uint8_t index() const { return value_; }
  constexpr Value value() const { return value_; }
  std::string_view name() const;
  // Output level offset in dB.
  float level_db() const;
  // Effects amount from the fourth character value.
  float effects_amount(float k4) const;
  // Weights of reverb, delay and phaser in the effects choice.
  struct EffectWeights {
    float reverb, delay, phaser;
  };
  EffectWeights effect_weights() const;

  friend constexpr bool operator==(Flavour, Flavour) = default;

 private:
  Value value_;
};

// The four character values drawn by the frame before the recipe: k1 tone,
// k2 (as 1 - k2) envelope times, k3 movement, k4 effects amount.
struct Character {
  float k1, k2, k3, k4;
};

// Runs the flavour's recipe on the working record.
void recipe(Flavour flavour, Sound& sound, const Character& k);

}  // namespace brontalune::random
