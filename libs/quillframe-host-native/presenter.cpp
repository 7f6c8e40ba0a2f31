/*
 * Converts the RGBA pixel map into the surface's 0x00RRGGBB back buffer and shows it. present
 * copies only the damaged rectangles while the back buffer still holds the frame shown last, else
 * converts every row and presents the whole window. The buffer must match the frame size, so
 * resize has to run before a frame of a new size is presented.
 */
#include "quillframe-host-native/presenter.h"

#include "quillframe-base/check.h"

namespace quillframe_host_native::present {

namespace paint = quillframe_core::paint;
using quillframe_base::check;
using quillframe_base::err;

void convert_rect(const Pixmap& frame, const IRect& rect, std::span<std::uint32_t> dest) {
  if (rect.empty()) return;
  // The sums are widened to 64 bits so a large x or y plus its extent cannot overflow; x 2 and w 3
  // in a frame 5 wide pass, since 5 <= 5.
  check(rect.x >= 0 && rect.y >= 0 && rect.w > 0 && rect.h > 0 &&
            static_cast<std::int64_t>(rect.x) + rect.w <= frame.width() &&
            static_cast<std::int64_t>(rect.y) + rect.h <= frame.height(),
        "rectangle outside the frame");
  check(dest.size() >= static_cast<std::size_t>(frame.width()) * frame.height(), "destination smaller than the frame");
  for (std::int32_t row = rect.y; row < rect.y + rect.h; ++row) {
    const std::uint8_t* src = frame.row(static_cast<std::uint32_t>(row)).data() + std::size_t{4} * rect.x;
    // The row stride is the frame width: pixel (5, 2) of a frame 100 wide lands at word 205.
    std::uint32_t* out = dest.data() + static_cast<std::size_t>(row) * frame.width() + rect.x;
    for (std::int32_t i = 0; i < rect.w; ++i, src += 4) {
      out[i] = std::uint32_t{src[paint::kRed]} << 16 | std::uint32_t{src[paint::kGreen]} << 8 |
               std::uint32_t{src[paint::kBlue]};
    }
  }
}

namespace soft {

Status Presenter::resize(std::uint32_t width, std::uint32_t height) {
  check(width > 0 && height > 0, "presenter resized to an empty size");
  return surface_->resize(width, height);
}

Result<bool> Presenter::present(const Pixmap& frame, std::span<const IRect> rects, bool whole_frame,
                                bool whole_window) {
  auto buffer = surface_->buffer();
  if (!buffer) return err(buffer.error());
  check(buffer->width == frame.width() && buffer->height == frame.height(), "presenter size differs from the frame");
  const IRect all{0, 0, static_cast<std::int32_t>(frame.width()), static_cast<std::int32_t>(frame.height())};

  // Rewriting only the damaged pixels is correct only while the buffer still holds the previous
  // frame, since every other pixel is left as it was.
  if (!whole_frame && !rects.empty() && buffer->holds_last) {
    damage_.clear();
    for (const IRect& r : rects) {
      convert_rect(frame, r, buffer->pixels);
      if (!r.empty()) damage_.push_back(r);
    }
    const Status shown = whole_window ? surface_->present({&all, 1}) : surface_->present(damage_);
    if (!shown) return err(shown.error());
    return false;
  }

  // Each row is converted as a full-width rectangle one row high.
  for (std::int32_t row = 0; row < all.h; ++row) convert_rect(frame, {0, row, all.w, 1}, buffer->pixels);
  const Status shown = surface_->present({&all, 1});
  if (!shown) return err(shown.error());
  return true;
}

}  // namespace soft
}  // namespace quillframe_host_native::present
