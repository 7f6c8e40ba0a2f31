/*
 * Looks glyphs up by face id, character and size rounded to quarter pixels. On a miss it
 * rasterises the glyph and keeps it in the map.
 */
#include "quillframe-text/glyph_cache.h"

#include "quillframe-base/numeric.h"

namespace quillframe_text {

std::uint32_t size_key(float px) {
  return quillframe_base::num::sat_cast<std::uint32_t>(quillframe_base::num::round(px * 4.0f));
}

std::size_t GlyphCache::Hash::operator()(const Key& k) const {
  std::uint64_t h = (static_cast<std::uint64_t>(k.face) << 32) ^ static_cast<std::uint64_t>(k.ch);
  h ^= static_cast<std::uint64_t>(k.quarter_px) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
}

const Glyph& GlyphCache::get(const Face& face, char32_t ch, float px) {
  const Key key{face.id(), ch, size_key(px)};
  auto it = glyphs_.find(key);
  if (it == glyphs_.end())
    it = glyphs_.emplace(key, face.rasterise(ch, static_cast<float>(key.quarter_px) / 4.0f)).first;
  return it->second;
}

}  // namespace quillframe_text
