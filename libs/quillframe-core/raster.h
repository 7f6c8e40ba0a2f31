// Static descriptions of the faceplate's images and control skins. The
// decoding and scaling side (rasters, skin rasters, the image store) builds on
// these records.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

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

// One image at a few fixed scales (entries need not be sorted), with its
// logical size, the same for every scale.
struct EmbeddedPngs {
  std::variant<std::span<const EmbeddedSource>, std::span<const NamedSource>> sources;
  geom::Size size;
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
