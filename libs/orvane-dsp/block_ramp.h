// The state of a per-block parameter ramp, kept as four raw 64-bit words so
// that it can be copied and compared bit for bit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace orvane_dsp::block_ramp {

struct BlockRamp {
  // A fresh ramp holds 1/32 as a 64-bit float in its first word, zeros elsewhere.
  static constexpr double kDefaultStep = 0.03125;

  std::array<std::uint64_t, 4> words{std::bit_cast<std::uint64_t>(kDefaultStep), 0, 0, 0};

  bool operator==(const BlockRamp&) const = default;
};

}  // namespace orvane_dsp::block_ramp
