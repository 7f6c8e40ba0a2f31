// The host's transport as the engine sees it for one block. Fields the host
// does not give keep these defaults.
#pragma once

#include <cstdint>

namespace quillframe_bridge::transport {

struct Transport {
  double tempo = 120.0;  // beats per minute
  double beats = 0.0;    // song position in beats
  std::uint16_t numerator = 4;
  std::uint16_t denominator = 4;
  bool playing = false;

  friend bool operator==(const Transport&, const Transport&) = default;
};

}  // namespace quillframe_bridge::transport
