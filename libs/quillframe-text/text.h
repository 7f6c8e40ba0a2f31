// Measures and draws strings in a face, blending glyph coverage straight
// into a premultiplied RGBA pixel map. Every glyph is rasterised once per
// (face, character, quarter-pixel size) and kept, so measuring and drawing
// agree and drawing allocates nothing once the glyphs are cached.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-text/face.h"
#include "quillframe-text/glyph_cache.h"

namespace quillframe_text {

// The style of one drawing call. The colour is not premultiplied; the size
// is in logical pixels.
struct TextStyle {
  const Face& face;
  quillframe_core::paint::Color colour;
  float size;
};

// A clip rectangle by its edges, in logical pixels.
struct ClipBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class Text {
 public:
  Text() = default;

  // The cached glyph of `ch` at device pixel size px.
  const Glyph& glyph(const Face& face, char32_t ch, float px) { return cache_.get(face, ch, px); }

  // Logical width of UTF-8 text at logical size `size` drawn at device scale
  // `scale`: glyph advances at the quarter-pixel size plus the font's kerning
  // of each pair at the exact size, divided by the scale.
  float width(const Face& face, std::string_view text, float size, float scale);

  // Draws UTF-8 text with its baseline starting at logical (x, y) through a
  // transform of uniform scale without rotation, and returns the logical x
  // just after it (kerning included). Glyph pixels are placed on whole device
  // pixels and blended in integers.
  float draw(quillframe_core::paint::Pixmap& target, std::string_view text, const TextStyle& style,
             const quillframe_core::paint::Transform& transform, float x, float y);
  // As draw, touching no pixel outside the clip. The pen advances the same
  // whether or not anything is drawn.
  float draw_clipped(quillframe_core::paint::Pixmap& target, std::string_view text, const TextStyle& style,
                     const quillframe_core::paint::Transform& transform, float x, float y,
                     std::optional<ClipBox> clip);

  std::size_t cached_glyphs() const { return cache_.size(); }

 private:
  GlyphCache cache_;
};

}  // namespace quillframe_text
