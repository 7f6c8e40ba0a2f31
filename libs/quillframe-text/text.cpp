/*
 * Draws and measures UTF-8 text from one glyph cache, kerning each character pair after the first.
 * Drawing maps the logical origin, clip and size to device pixels with the transform's x scale and
 * its offsets. It keeps the pen unrounded and rounds it only to place each glyph, so fractional
 * advances do not drift. Coverage is blended in integer source-over onto premultiplied RGBA.
 */
#include "quillframe-text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"

namespace quillframe_text {

namespace paint = quillframe_core::paint;

namespace {

namespace num = quillframe_base::num;
namespace utf8 = quillframe_base::utf8;

// A channel 0..1 as a byte: trunc(clamp(v 255 + 0.5, 0, 255)); NaN gives 0.
std::uint32_t channel_byte(float v) {
  return num::sat_cast<std::uint8_t>(num::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

// Premultiplies a channel, clamped to 0..1 with NaN as 0; an opaque colour skips the product.
// Example: c 0.8 and a 0.5 give 0.4, which channel_byte turns into 102.
float premultiplied(float c, float a) {
  if (a == 1.0f) return c;
  const float v = c * a;
  return std::isnan(v) ? 0.0f : num::clamp(v, 0.0f, 1.0f);
}

// A device coordinate: the value rounded by num::round, then passed through num::sat_cast into
// int32.
std::int32_t device(float v) { return num::sat_cast<std::int32_t>(num::round(v)); }

}  // namespace

float Text::draw(paint::Pixmap& target, std::string_view text, const TextStyle& style,
                 const paint::Transform& transform, float x, float y) {
  return draw_clipped(target, text, style, transform, x, y, std::nullopt);
}

float Text::draw_clipped(paint::Pixmap& target, std::string_view text, const TextStyle& style,
                         const paint::Transform& transform, float x, float y, std::optional<ClipBox> clip) {
  // Only sx is read, and it also scales y, so a transform whose sy differs is drawn as if its
  // scale were uniform.
  const float s = transform.sx;
  const float tx = transform.tx, ty = transform.ty;
  const float px = style.size * s;
  const std::int64_t baseline = device(y * s + ty);
  float pen = x * s + tx;

  const paint::Color& c = style.colour;
  const std::uint32_t ink[3] = {channel_byte(premultiplied(c.r, c.a)), channel_byte(premultiplied(c.g, c.a)),
                                channel_byte(premultiplied(c.b, c.a))};
  const std::uint32_t alpha = channel_byte(c.a);

  const auto target_w = static_cast<std::int64_t>(target.width());
  const auto target_h = static_cast<std::int64_t>(target.height());
  std::int64_t x0 = 0, x1 = target_w, y0 = 0, y1 = target_h;
  if (clip) {
    x0 = std::max<std::int64_t>(device(clip->left * s + tx), 0);
    x1 = std::min<std::int64_t>(device(clip->right * s + tx), target_w);
    y0 = std::max<std::int64_t>(device(clip->top * s + ty), 0);
    y1 = std::min<std::int64_t>(device(clip->bottom * s + ty), target_h);
  }
  // A glyph can reach about one device size above or below the baseline. When that band misses the
  // clip rows, or the clip is empty, no pixel is blended, but glyphs are still fetched and the pen
  // still advances.
  const std::int64_t reach = num::sat_cast<std::int32_t>(std::ceil(px));
  const bool visible = baseline - reach < y1 && y0 < baseline + reach && x0 < x1;

  std::uint8_t* const pixels = target.data().data();
  const std::size_t stride = target.stride();
  char32_t previous = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool first = i == 0;
    const char32_t ch = utf8::next(text, i);
    if (!first) pen += style.face.kerning(previous, ch, px);
    previous = ch;
    const Glyph& g = cache_.get(style.face, ch, px);
    if (visible && !g.coverage.empty()) {
      const std::int64_t left = device(pen) + g.xmin;
      // Example: baseline 50, ymin −3 and height 10 give top 43 and rows 43 to 52, so the bottom
      // edge falls 3 rows under the baseline.
      const std::int64_t top = baseline - (std::int64_t{g.ymin} + g.height);
      const std::int64_t col0 = std::max(left, x0), col1 = std::min(left + g.width, x1);
      const std::int64_t row0 = std::max(top, y0), row1 = std::min(top + g.height, y1);
      for (std::int64_t row = row0; row < row1; ++row) {
        const std::uint8_t* cov = g.coverage.data() + (row - top) * g.width;
        std::uint8_t* line = pixels + static_cast<std::size_t>(row) * stride;
        for (std::int64_t col = col0; col < col1; ++col) {
          const std::uint32_t k = cov[col - left];
          if (k == 0) continue;
          std::uint8_t* p = line + static_cast<std::size_t>(col) * 4;
          // Integer source-over: sa is coverage times alpha, rounded, and each colour byte is
          // capped at the new alpha so the pixel stays premultiplied. Example: on a clear pixel, k
          // 255 with alpha 128 and ink 128 gives sa 128, alpha 128 and a channel of 128.
          const std::uint32_t sa = (k * alpha + 127) / 255;
          const std::uint32_t n = 255 - sa;
          const std::uint32_t a = std::min<std::uint32_t>(255, (p[paint::kAlpha] * n + 127) / 255 + sa);
          p[paint::kAlpha] = static_cast<std::uint8_t>(a);
          constexpr std::size_t kChannels[3] = {paint::kRed, paint::kGreen, paint::kBlue};
          for (int ci = 0; ci < 3; ++ci) {
            std::uint8_t& dst = p[kChannels[ci]];
            const std::uint32_t v = std::min<std::uint32_t>(255, (dst * n + 127) / 255 + (k * ink[ci] + 127) / 255);
            dst = static_cast<std::uint8_t>(std::min(v, a));
          }
        }
      }
    }
    pen += g.advance;
  }
  // The logical x just after the text; an empty string returns x itself.
  return (pen - tx) / s;
}

float Text::width(const Face& face, std::string_view text, float size, float scale) {
  // Sums advances and kerning in device pixels through the same cache that draw uses, then divides
  // by scale.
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
