// A sound's seed: 25 bits written as five Crockford base-32 symbols, most
// significant group first ("00000" .. "ZZZZZ").
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "quillframe/rng.h"

namespace quillframe::random {

struct Seed {
  static constexpr std::uint32_t kMask = 0x1FFFFFF;

  // Only the low 25 bits are meaningful; higher bits are ignored when printed.
  std::uint32_t value = 0;

  // The generator of this seed: `Rng` seeded with the value widened to 64 bits.
  Rng rng() const { return Rng(value); }

  // Five symbols, after trimming white space at both ends. Lower-case letters
  // read as capitals, I and L as 1, O as 0; U and anything outside the
  // alphabet give no seed.
  static std::optional<Seed> parse(std::string_view text);

  // The five-symbol text form.
  std::string text() const;

  friend bool operator==(Seed, Seed) = default;
};

// Always the five symbols: the stream's width and fill are not applied.
inline std::ostream& operator<<(std::ostream& os, Seed s) {
  std::string text = s.text();
  os.width(0);
  return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace quillframe::random
