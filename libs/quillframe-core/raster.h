// The faceplate's images and control skins: their static descriptions, and
// the rasters that pick the best PNG for a device scale, decode and resample
// it and keep the result for reuse.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/image_store.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"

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

// PNG bytes in hand: the program's own, or bytes shared from the image store.
struct Bytes {
  std::span<const std::uint8_t> embedded;
  assets::SharedBytes shared;
  std::span<const std::uint8_t> view() const {
    return shared ? std::span<const std::uint8_t>(*shared) : embedded;
  }
};

// An image source that gives the faceplate (or any image) at a device scale.
class RasterSource {
 public:
  virtual ~RasterSource() = default;
  // The image's logical size.
  virtual geom::Size size() const = 0;
  // The pixel map for the scale, valid until the raster is next used.
  virtual const paint::Pixmap& faceplate(float scale) = 0;
};

// Placeholder colours: the faceplate's while its image is missing, and the
// skin frames' (nothing).
inline constexpr paint::Color kFaceplatePlaceholder = paint::Color::from_u8(32, 32, 36, 255);

// One image over its PNG sources, caching the decoded pixel maps of the two
// most recently used scales. A corrupt embedded PNG stops the program; corrupt
// bytes provided at run time show as the placeholder (a substitute, rebuilt
// after the next provide).
class EmbeddedRaster final : public RasterSource {
 public:
  // `image` must outlive the raster (images are static data).
  EmbeddedRaster(const EmbeddedPngs& image, paint::Color placeholder);

  geom::Size size() const override { return image_->size; }
  // Queues the chosen source's name in the image store when it is named
  // and missing; decodes nothing.
  void want(float scale) const;
  const paint::Pixmap& faceplate(float scale) override;
  // A cached entry for exactly this scale is a substitute.
  bool is_stand_in(float scale) const;
  void clear_cache() { cache_.clear(); }

 private:
  struct Entry {
    paint::Pixmap pixmap;
    float scale;
    bool substitute;
    std::uint64_t generation;
  };
  Entry produce(float scale, std::uint64_t generation);

  std::vector<Entry> cache_;  // least recently used first, at most two
  const EmbeddedPngs* image_;
  paint::Color placeholder_;
};

// The frames of one skin, shared by every control drawn with it.
class SkinRaster {
 public:
  explicit SkinRaster(const Skin& skin);

  // The pixel map of frame `index` at the scale. A new scale first makes
  // every frame want it, so all missing images are queued together. Stops on
  // an index past the last frame.
  const paint::Pixmap& frame(std::size_t index, float scale);
  std::size_t frame_count() const { return frames_.size(); }
  const Skin& skin() const { return *skin_; }

 private:
  std::vector<EmbeddedRaster> frames_;
  std::optional<float> last_scale_;
  const Skin* skin_;
};

using SharedSkinRaster = quillframe_base::Shared<SkinRaster>;

// One editor view's skin rasters, found by the skin's address.
class SkinCache {
 public:
  // The same cell for every call with the same skin object.
  SharedSkinRaster get(const Skin& skin);

 private:
  std::vector<std::pair<const Skin*, SharedSkinRaster>> rasters_;
};

}  // namespace quillframe_core::raster
