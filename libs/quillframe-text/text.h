// Measures and draws strings in a face, blending glyph coverage straight
// into a premultiplied RGBA pixel map. Every glyph is rasterised once per
// (face, character, quarter-pixel size) and kept, so measuring and drawing
// agree and drawing allocates nothing once the glyphs are cached.
#pragma once

#include <cstddef>
#include <string_view>

#include "quillframe-text/face.h"
#include "quillframe-text/glyph_cache.h"

namespace quillframe_text {

class Text {
 public:
  Text() = default;

  // The cached glyph of `ch` at device pixel size px.
  const Glyph& glyph(const Face& face, char32_t ch, float px) { return cache_.get(face, ch, px); }

  // Logical width of UTF-8 text at logical size `size` drawn at device scale
  // `scale`: glyph advances at the quarter-pixel size plus the font's kerning
  // of each pair at the exact size, divided by the scale.
  float width(const Face& face, std::string_view text, float size, float scale);

  std::size_t cached_glyphs() const { return cache_.size(); }

 private:
  GlyphCache cache_;
};

}  // namespace quillframe_text
