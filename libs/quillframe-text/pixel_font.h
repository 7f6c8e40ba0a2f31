// The 3 x 5 pixel font of the version badge: digits, lower-case letters and a
// few signs, drawn as unsmoothed squares. Each character takes a cell of 3 x 5
// font pixels and advances 4; upper-case ASCII draws as lower case, and every
// character without a glyph is blank but still advances.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"

namespace quillframe_core::text {

// Five row values, top row first; in a row 4 lights the left column, 2 the
// middle and 1 the right. All zero for a blank character.
using Rows = std::array<std::uint8_t, 5>;

Rows glyph_rows(char32_t ch);

// Draws each lit font pixel as an unsmoothed square of pixel_size logical
// pixels, source-over, through the transform. (x, y) is the top-left corner
// of the first cell.
void draw(quillframe_core::paint::Pixmap& target, std::string_view text, quillframe_core::paint::Color colour,
          const quillframe_core::paint::Transform& transform, float x, float y, float pixel_size);

// (4n - 1) x pixel_size for n characters; 0 for empty text.
float width(std::string_view text, float pixel_size);

}  // namespace quillframe_core::text
