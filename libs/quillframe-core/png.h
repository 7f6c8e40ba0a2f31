// PNG decoding: PNG bytes in, a premultiplied pixel map out, or an error text
// that can be shown as it is. Every colour type and bit depth is expanded to
// 8-bit RGBA.
#pragma once

#include <cstdint>
#include <span>

#include "quillframe-base/result.h"
#include "quillframe-core/pixmap.h"

namespace quillframe_core::png {

// Images larger than this many pixels (or wider or taller than a pixel map
// can be) are refused before any pixel is decoded.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

quillframe_base::Result<paint::Pixmap> decode(std::span<const std::uint8_t> bytes);

}  // namespace quillframe_core::png
