// Copies the rendered pixel map into the window: only the damaged rectangles
// while the surface still holds the frame shown last, else the whole frame.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-host-native/surface.h"

namespace quillframe_host_native::present {

using quillframe_base::Result;
using quillframe_base::Status;
using quillframe_core::geom::IRect;

using quillframe_core::paint::Pixmap;

namespace soft {

class Presenter {
 public:
  explicit Presenter(std::unique_ptr<Surface> surface) : surface_(std::move(surface)) {}

  // Both sizes must be non-zero.
  Status resize(std::uint32_t width, std::uint32_t height);
  // Whether the whole frame was copied.
  Result<bool> present(const Pixmap& frame, std::span<const IRect> rects, bool whole_frame, bool whole_window);

  Surface& surface() { return *surface_; }

 private:
  std::unique_ptr<Surface> surface_;
  std::vector<IRect> damage_;
};

}  // namespace soft

// The 0x00RRGGBB words of one rectangle of the frame into `dest` (stride:
// the frame width). Alpha is dropped without un-premultiplying: the frame is
// opaque. The rectangle must lie inside the frame.
void convert_rect(const Pixmap& frame, const IRect& rect, std::span<std::uint32_t> dest);

}  // namespace quillframe_host_native::present
