// The pixel presenter facility: a surface on a window with a back buffer of
// 0x00RRGGBB pixels and a present operation over damaged rectangles.
#pragma once

#include <cstdint>
#include <span>

#include "quillframe-base/result.h"
#include "quillframe-core/geometry.h"

namespace quillframe_host_native::present {

using quillframe_base::Result;
using quillframe_base::Status;
using quillframe_core::geom::IRect;

// Pixels of 0x00RRGGBB, row stride = the surface width.
struct BackBuffer {
  std::span<std::uint32_t> pixels;
  std::uint32_t width = 0, height = 0;
  bool holds_last = false;  // still the frame presented last
};

// The pixel presenter facility on one window.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual Status resize(std::uint32_t width, std::uint32_t height) = 0;
  virtual Result<BackBuffer> buffer() = 0;
  virtual Status present(std::span<const IRect> damage) = 0;
};

}  // namespace quillframe_host_native::present
