// The pixel surface on an X11 window: a shared-memory image where the server
// offers one, plain put-image requests otherwise.
#pragma once

#include <memory>
#include <vector>

#include "quillframe-host-native/surface.h"
#include "quillframe-host-native/x11_api.h"

namespace quillframe_host_native::present {

class X11Surface final : public Surface {
 public:
  // Needs a true-colour visual with 8-bit channels in 0x00RRGGBB order.
  // `allow_shm` false always presents with put-image.
  static Result<std::unique_ptr<X11Surface>> create(const x11::Api& api, xcb_connection_t* connection,
                                                    xcb_window_t window, xcb_visualid_t visual,
                                                    bool allow_shm = true);
  ~X11Surface() override;

  Status resize(std::uint32_t width, std::uint32_t height) override;
  Result<BackBuffer> buffer() override;
  Status present(std::span<const IRect> damage) override;

  bool uses_shm() const { return shm_addr_ != nullptr; }

 private:
  X11Surface(const x11::Api& api, xcb_connection_t* c, xcb_window_t w, std::uint8_t depth, bool shm);
  void release();
  bool attach_shm(std::size_t bytes);
  Status put(const IRect& r);

  const x11::Api& api_;
  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_;
  bool shm_allowed_;
  std::uint32_t width_ = 0, height_ = 0;
  bool holds_last_ = false;
  // One of the two holds the pixels.
  void* shm_addr_ = nullptr;
  xcb_shm_seg_t shm_seg_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint32_t> scratch_;  // a rectangle's rows for put-image
};

}  // namespace quillframe_host_native::present
