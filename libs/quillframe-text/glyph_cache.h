// Rasterised glyphs by (face id, character, size in quarter pixels). Entries
// are never evicted, so a returned reference stays valid as long as the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "quillframe-text/face.h"

namespace quillframe_text {

// A device pixel size in quarter pixels: round(px x 4), halves away from
// zero, saturated to 32 bits (negative and NaN give 0).
std::uint32_t size_key(float px);

class GlyphCache {
 public:
  // The glyph of `ch` in `face` at px, rasterised at exactly size_key(px) / 4
  // pixels on first use.
  const Glyph& get(const Face& face, char32_t ch, float px);
  std::size_t size() const { return glyphs_.size(); }

 private:
  struct Key {
    std::uint32_t face;
    char32_t ch;
    std::uint32_t quarter_px;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const;
  };
  std::unordered_map<Key, Glyph, Hash> glyphs_;
};

}  // namespace quillframe_text
