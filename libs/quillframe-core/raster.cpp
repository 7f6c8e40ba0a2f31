/*
 * Turns an image's PNG sources into pixel maps for a device scale. choose picks a source, produce
 * decodes it and resamples it to the scale's pixel size, and faceplate keeps the two latest
 * results, keyed by the exact bits of the scale. A named source that the image store lacks is
 * queued and a substitute is built, which the cache drops once the store's generation changes.
 * SkinRaster holds one such raster per frame, and SkinCache shares a SkinRaster per skin address.
 */
#include "quillframe-core/raster.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/png.h"

namespace quillframe_core::raster {

namespace num = quillframe_base::num;

namespace {

// The entry with the smallest scale at or above `wanted`, else the one with
// the largest scale (a NaN wanted scale meets none and takes the largest).
// Ties keep the earlier entry. `usable` filters the entries.
template <class Usable>
std::optional<ScaledSource> choose(const std::vector<ScaledSource>& entries, float wanted, Usable usable) {
  // Example: with scales 1, 2 and 3 and wanted 1.5, above ends at 2 and largest at 3, so 2 is
  // returned; with wanted 4, above stays null and 3 is returned.
  const ScaledSource* above = nullptr;
  const ScaledSource* largest = nullptr;
  for (const auto& e : entries) {
    if (!usable(e)) continue;
    if (e.scale >= wanted && (!above || e.scale < above->scale)) above = &e;
    if (!largest || e.scale > largest->scale) largest = &e;
  }
  if (above) return *above;
  if (largest) return *largest;
  return std::nullopt;
}

bool at_hand(const ScaledSource& e) {
  // A named source counts only once the image store holds its bytes; embedded bytes are always at
  // hand.
  if (const auto* name = std::get_if<1>(&e.source)) return assets::get(*name).has_value();
  return true;
}

std::string shortest(float v) {
  char buf[32];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so
  // 1.25f shows as 1.25.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::uint32_t pixels_for(float logical, float scale) {
  // Example: a 0.2-wide image at scale 1 rounds to 0 and is raised to 1 pixel.
  return num::sat_cast<std::uint32_t>(num::max(1.0f, num::round(logical * scale)));
}

}  // namespace

EmbeddedRaster::EmbeddedRaster(const EmbeddedPngs& image, paint::Color placeholder)
    : image_(&image), placeholder_(placeholder) {}

void EmbeddedRaster::want(float scale) const {
  // Considers every entry, loaded or not, so the name queued is the best one for the scale.
  const auto chosen = choose(image_->scales(), scale, [](const ScaledSource&) { return true; });
  if (!chosen) return;
  if (const auto* name = std::get_if<1>(&chosen->source); name && !assets::get(*name)) assets::want(*name);
}

const paint::Pixmap& EmbeddedRaster::faceplate(float scale) {
  const std::uint64_t gen = assets::generation();
  // Compares bit patterns: only exactly equal scales match.
  const std::uint32_t key = num::bits(scale);
  for (std::size_t i = 0; i < cache_.size(); ++i) {
    const Entry& e = cache_[i];
    // A substitute is reused only within the store generation it was built in; a real image is
    // reused in any generation.
    if (num::bits(e.scale) == key && (!e.substitute || e.generation == gen)) {
      Entry hit = std::move(cache_[i]);
      cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i));
      cache_.push_back(std::move(hit));
      return cache_.back().pixmap;
    }
  }
  // Drops a stale substitute for this scale, so each scale has at most one entry; the oldest entry
  // goes if three remain.
  std::erase_if(cache_, [key](const Entry& e) { return num::bits(e.scale) == key; });
  cache_.push_back(produce(scale, gen));
  if (cache_.size() > 2) cache_.erase(cache_.begin());
  // The reference points into cache_, so the next faceplate call may move or drop it.
  return cache_.back().pixmap;
}

EmbeddedRaster::Entry EmbeddedRaster::produce(float scale, std::uint64_t generation) {
  const std::uint32_t w = pixels_for(image_->size.w, scale);
  const std::uint32_t h = pixels_for(image_->size.h, scale);
  const auto entries = image_->scales();

  bool substitute = false;
  const auto preferred = choose(entries, scale, [](const ScaledSource&) { return true; });
  if (preferred) {
    // The best source is named but not loaded: it is queued, and whatever is drawn now is marked a
    // substitute.
    if (const auto* name = std::get_if<1>(&preferred->source); name && !assets::get(*name)) {
      assets::want(*name);
      substitute = true;
    }
  }

  auto target = paint::Pixmap::create(w, h);
  // pixels_for gives each side at least 1, so create fails only when a side passes
  // Pixmap::kMaxSide.
  if (!target) quillframe_base::fail("faceplate has non-zero size");

  // Looks only at loaded sources; when the preferred source is loaded, this picks that same entry.
  const auto available = choose(entries, scale, at_hand);
  if (!available) {
    target->fill(paint::premultiply(placeholder_));
    return {std::move(*target), scale, true, generation};
  }

  Bytes bytes;
  std::string source_name = "embedded";
  if (const auto* name = std::get_if<1>(&available->source)) {
    bytes.shared = *assets::get(*name);
    source_name = std::string(*name);
  } else {
    bytes.embedded = std::get<0>(available->source);
  }
  auto decoded = png::decode(bytes.view());
  if (!decoded) {
    const std::string message =
        "faceplate PNG for scale " + shortest(scale) + " (" + source_name + ") is corrupt: " + decoded.error();
    // The program's own images always decode; bytes supplied at run time may
    // not, and then show as missing until new bytes are provided.
    if (!bytes.shared) quillframe_base::fail(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    target->fill(paint::premultiply(placeholder_));
    return {std::move(*target), scale, true, generation};
  }
  // A decode at exactly the target size is returned as it is, and target goes unused.
  if (decoded->width() == w && decoded->height() == h) return {std::move(*decoded), scale, substitute, generation};

  // Each axis is scaled on its own: a 200 x 100 PNG for a 300 x 150 target gives 1.5 and 1.5.
  const paint::Transform t = paint::Transform::from_scale(static_cast<float>(w) / static_cast<float>(decoded->width()),
                                                          static_cast<float>(h) / static_cast<float>(decoded->height()));
  paint::draw_pixmap(*target, 0, 0, *decoded,
                     {.opacity = 1, .blend = paint::BlendMode::Source, .quality = paint::FilterQuality::Bicubic}, t);
  return {std::move(*target), scale, substitute, generation};
}

bool EmbeddedRaster::is_stand_in(float scale) const {
  const std::uint32_t key = num::bits(scale);
  for (const auto& e : cache_)
    if (num::bits(e.scale) == key) return e.substitute;
  return false;
}

SkinRaster::SkinRaster(const Skin& skin) : skin_(&skin) {
  frames_.reserve(skin.frames.size());
  for (const auto& f : skin.frames) frames_.emplace_back(f, paint::Color::transparent());
}

const paint::Pixmap& SkinRaster::frame(std::size_t index, float scale) {
  quillframe_base::check(index < frames_.size(), "skin frame index out of range");
  // A NaN scale never equals the last one, so it queues again on every call.
  if (!last_scale_ || *last_scale_ != scale) {
    for (const auto& f : frames_) f.want(scale);
    last_scale_ = scale;
  }
  return frames_[index].faceplate(scale);
}

SharedSkinRaster SkinCache::get(const Skin& skin) {
  // Skins are matched by address only, so equal skins at two addresses get separate rasters.
  for (const auto& [s, cell] : rasters_)
    if (s == &skin) return cell;
  rasters_.emplace_back(&skin, quillframe_base::make_shared_cell<SkinRaster>(skin));
  return rasters_.back().second;
}

}  // namespace quillframe_core::raster
