// The two drawn curves of an oscillator, A and B, between which it morphs.
#pragma once

#include <cstdint>

namespace brontalune_engine::walk {

enum class Side : std::uint8_t { A = 0, B = 1 };

}  // namespace brontalune_engine::walk
