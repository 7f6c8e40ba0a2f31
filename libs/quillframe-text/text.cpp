#include "quillframe-text/text.h"

#include "quillframe-text/utf8.h"

namespace quillframe_text {

float Text::width(const Face& face, std::string_view text, float size, float scale) {
  if (text.empty()) return 0.0f;
  const float px = size * scale;
  float sum = 0.0f;
  char32_t previous = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool first = i == 0;
    const char32_t ch = utf8::next(text, i);
    if (!first) sum += face.kerning(previous, ch, px);
    sum += glyph(face, ch, px).advance;
    previous = ch;
  }
  return sum / scale;
}

}  // namespace quillframe_text
