// Static descriptions of the faceplate's images and control skins. The
// decoding and scaling side (rasters, skin rasters, the image store) builds on
// these records.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-core/geometry.h"

namespace quillframe_core::raster {

// PNG bytes embedded in the program, for one device scale.
struct EmbeddedSource {
  float scale;
  std::span<const std::uint8_t> png;
};

// An image supplied by name at run time, for one device scale.
struct NamedSource {
  float scale;
  std::string_view name;
};

// One PNG source: bytes in the program, or the name of an image supplied at
// run time.
using Source = std::variant<std::span<const std::uint8_t>, std::string_view>;

struct ScaledSource {
  float scale;
  Source source;
};

// One image at a few fixed scales (entries need not be sorted), with its
// logical size, the same for every scale.
struct EmbeddedPngs {
  std::variant<std::span<const EmbeddedSource>, std::span<const NamedSource>> sources;
  geom::Size size;

  // The entries in stored order.
  std::vector<ScaledSource> scales() const {
    std::vector<ScaledSource> out;
    if (const auto* e = std::get_if<0>(&sources)) {
      for (const auto& s : *e) out.push_back({s.scale, Source(std::in_place_index<0>, s.png)});
    } else {
      for (const auto& s : std::get<1>(sources)) out.push_back({s.scale, Source(std::in_place_index<1>, s.name)});
    }
    return out;
  }
};

// The sprite frames of a control, in frame order. Knob skins turn their
// frames through `sweep` degrees; `period` (degrees, 0 for none) is the
// rotational symmetry of a knob's static frame.
struct Skin {
  std::string_view name;
  std::span<const EmbeddedPngs> frames;
  float sweep;
  float period;
};

}  // namespace quillframe_core::raster
