// Tempo-sync divisions of a beat: the positions of every division parameter
// index this table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane_dsp::sync {

struct Subdivision {
  std::string_view label;
  float beats;  // length in quarter-note beats
};

// Plain 1/2^k lasts 4/2^k beats; a dot multiplies by 1.5, a "T" by 2/3.
inline constexpr std::array<Subdivision, 18> SUBDIVISIONS = {{
    {"1/1", 4.0f},
    {"1/1.", 6.0f},
    {"1/1T", 2.6666667f},
    {"1/2", 2.0f},
    {"1/2.", 3.0f},
    {"1/2T", 1.3333334f},
    {"1/4", 1.0f},
    {"1/4.", 1.5f},
    {"1/4T", 0.6666667f},
    {"1/8", 0.5f},
    {"1/8.", 0.75f},
    {"1/8T", 0.33333334f},
    {"1/16", 0.25f},
    {"1/16.", 0.375f},
    {"1/16T", 0.16666667f},
    {"1/32", 0.125f},
    {"1/32.", 0.1875f},
    {"1/32T", 0.083333336f},
}};

// The labels alone, in the same order, for the division parameters' steps.
inline constexpr std::array<std::string_view, SUBDIVISIONS.size()> SUBDIVISION_LABELS = [] {
  std::array<std::string_view, SUBDIVISIONS.size()> out{};
  for (std::size_t i = 0; i < SUBDIVISIONS.size(); ++i) out[i] = SUBDIVISIONS[i].label;
  return out;
}();

}  // namespace orvane_dsp::sync
