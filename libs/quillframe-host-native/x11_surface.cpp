/*
 * Presents frames of 32-bit pixels on an X11 window through xcb calls made via the x11::Api table.
 * create accepts only a 24- or 32-bit true-colour visual in 0x00RRGGBB order, probes the server's
 * shared-memory support and makes a graphics context. resize must run before buffer hands out
 * pixels; it attaches a new shared segment or falls back to a heap vector. The caller draws into
 * the BackBuffer. present then sends each damaged rectangle, clipped to the surface, as one
 * shared-memory put or as bands of plain put-image requests, and marks the buffer as holding that
 * frame.
 */
#include "quillframe-host-native/x11_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "quillframe-base/check.h"

namespace quillframe_host_native::present {

using quillframe_base::err;

namespace {

// The depth of a true-colour visual with 0x00RRGGBB channels, or 0.
std::uint8_t visual_depth(const x11::Api& x, xcb_connection_t* c, xcb_visualid_t visual) {
  // Walks every screen, each of its allowed depths and each visual of those; the first visual with
  // a matching id decides the answer.
  for (auto s = x.xcb_setup_roots_iterator(x.xcb_get_setup(c)); s.rem; x.xcb_screen_next(&s)) {
    for (auto d = x.xcb_screen_allowed_depths_iterator(s.data); d.rem; x.xcb_depth_next(&d)) {
      for (auto v = x.xcb_depth_visuals_iterator(d.data); v.rem; x.xcb_visualtype_next(&v)) {
        const xcb_visualtype_t& t = *v.data;
        if (t.visual_id != visual) continue;
        // Only exact 8-bit masks pass, so a pixel written as a uint32 lands in the right channels;
        // a depth other than 24 or 32 also gives 0, which create rejects.
        const bool rgb = t._class == XCB_VISUAL_CLASS_TRUE_COLOR && t.red_mask == 0xFF0000u &&
                         t.green_mask == 0xFF00u && t.blue_mask == 0xFFu;
        return rgb && (d.data->depth == 24 || d.data->depth == 32) ? d.data->depth : 0;
      }
    }
  }
  return 0;
}

// Three checks in turn: the api's own support, the extension announced by the server, then a reply
// to a version query, of which only its presence counts.
bool server_has_shm(const x11::Api& x, xcb_connection_t* c) {
  if (!x.has_shm()) return false;
  const xcb_query_extension_reply_t* ext = x.xcb_get_extension_data(c, x.shm_id);
  if (!ext || !ext->present) return false;
  xcb_shm_query_version_reply_t* v = x.xcb_shm_query_version_reply(c, x.xcb_shm_query_version(c), nullptr);
  const bool ok = v != nullptr;
  std::free(v);
  return ok;
}

// Header of a PutImage request, in bytes.
constexpr std::size_t kPutImageHeader = 24;

}  // namespace

Result<std::unique_ptr<X11Surface>> X11Surface::create(const x11::Api& api, xcb_connection_t* connection,
                                                       xcb_window_t window, xcb_visualid_t visual, bool allow_shm) {
  const std::uint8_t depth = visual_depth(api, connection, visual);
  if (depth == 0) return err("the window's visual is not 24-bit true colour");
  // With allow_shm false the server is never probed, so resize never tries a segment.
  const bool shm = allow_shm && server_has_shm(api, connection);
  std::unique_ptr<X11Surface> s(new X11Surface(api, connection, window, depth, shm));
  // The context takes default values (value mask 0); xcb reports no error here, so the connection
  // state is checked afterwards.
  s->gc_ = api.xcb_generate_id(connection);
  api.xcb_create_gc(connection, s->gc_, window, 0, nullptr);
  if (api.xcb_connection_has_error(connection)) return err("the X connection failed");
  return s;
}

X11Surface::X11Surface(const x11::Api& api, xcb_connection_t* c, xcb_window_t w, std::uint8_t depth, bool shm)
    : api_(api), c_(c), window_(w), depth_(depth), shm_allowed_(shm) {}

// release runs first while the connection is still in use; the final flush sends the free-gc
// request out.
X11Surface::~X11Surface() {
  release();
  if (gc_) api_.xcb_free_gc(c_, gc_);
  api_.xcb_flush(c_);
}

void X11Surface::release() {
  if (shm_addr_) {
    api_.xcb_shm_detach(c_, shm_seg_);
    // The server must let go of the segment before it is unmapped here.
    std::free(api_.xcb_get_input_focus_reply(c_, api_.xcb_get_input_focus(c_), nullptr));
    shmdt(shm_addr_);
    shm_addr_ = nullptr;
  }
  pixels_.clear();
  pixels_.shrink_to_fit();
}

bool X11Surface::attach_shm(std::size_t bytes) {
  // Any failure returns false with shm_addr_ still null, which makes resize fall back to heap
  // pixels for good.
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t seg = api_.xcb_generate_id(c_);
  // The checked request waits for the server's answer, so a server that cannot map the segment is
  // caught here rather than on the first put.
  xcb_generic_error_t* e =
      api_.xcb_request_check(c_, api_.xcb_shm_attach_checked(c_, seg, static_cast<std::uint32_t>(id), 0));
  // Marked for removal now, the segment goes once both sides detach.
  shmctl(id, IPC_RMID, nullptr);
  if (e) {
    std::free(e);
    shmdt(addr);
    return false;
  }
  shm_addr_ = addr;
  shm_seg_ = seg;
  return true;
}

Status X11Surface::resize(std::uint32_t width, std::uint32_t height) {
  quillframe_base::check(width > 0 && height > 0, "surface resized to an empty size");
  // The old buffer, shared or heap, is dropped first; its contents are not kept.
  release();
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // A server that cannot attach (a remote display) presents with put-image
  // from then on.
  if (shm_allowed_ && !attach_shm(count * 4)) shm_allowed_ = false;
  if (!shm_addr_) pixels_.assign(count, 0);
  width_ = width;
  height_ = height;
  // The new buffer holds no earlier frame, and the BackBuffer says so.
  holds_last_ = false;
  if (api_.xcb_connection_has_error(c_)) return err("the X connection failed");
  return {};
}

Result<BackBuffer> X11Surface::buffer() {
  if (width_ == 0) return err("the surface has no size yet");
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  // resize fills pixels_ only when no segment is attached, so exactly one of the two is in use.
  std::uint32_t* p = shm_addr_ ? static_cast<std::uint32_t*>(shm_addr_) : pixels_.data();
  return BackBuffer{{p, count}, width_, height_, holds_last_};
}

Status X11Surface::put(const IRect& r) {
  if (shm_addr_) {
    // One request per rectangle: the server reads it out of the segment, described as a width_ x
    // height_ image with the same source and destination offset.
    api_.xcb_shm_put_image(c_, window_, gc_, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
                           static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y),
                           static_cast<std::uint16_t>(r.w), static_cast<std::uint16_t>(r.h),
                           static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), depth_,
                           XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_seg_, 0);
    return {};
  }
  // Split the rectangle into bands that fit one request.
  const std::size_t max_bytes = static_cast<std::size_t>(api_.xcb_get_maximum_request_length(c_)) * 4;
  const std::size_t row_bytes = static_cast<std::size_t>(r.w) * 4;
  // At least one row must fit after the header, or the band would be zero rows and the loop would
  // never advance.
  if (max_bytes <= kPutImageHeader + row_bytes) return err("the X server's requests are too small for one row");
  const std::int32_t band = static_cast<std::int32_t>((max_bytes - kPutImageHeader) / row_bytes);
  for (std::int32_t y = r.y; y < r.y + r.h; y += band) {
    const std::int32_t rows = std::min(band, r.y + r.h - y);
    // The rectangle's rows are width_ apart in pixels_, so each band is packed into scratch_
    // first.
    scratch_.resize(static_cast<std::size_t>(rows) * r.w);
    for (std::int32_t i = 0; i < rows; ++i) {
      std::memcpy(scratch_.data() + static_cast<std::size_t>(i) * r.w,
                  pixels_.data() + static_cast<std::size_t>(y + i) * width_ + r.x, row_bytes);
    }
    api_.xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(r.w),
                       static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(y),
                       0, depth_, static_cast<std::uint32_t>(scratch_.size() * 4),
                       reinterpret_cast<const std::uint8_t*>(scratch_.data()));
  }
  return {};
}

Status X11Surface::present(std::span<const IRect> damage) {
  // Clipping keeps the 16-bit casts in put within the surface; empty or disjoint rectangles are
  // skipped.
  const IRect all{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
  for (const IRect& d : damage) {
    const auto r = d.intersect(all);
    if (!r) continue;
    // present stops at the first failing rectangle, and holds_last_ keeps its old value.
    if (Status s = put(*r); !s) return s;
  }
  if (shm_addr_) {
    // A round trip: the server has read the segment before it is drawn into again.
    std::free(api_.xcb_get_input_focus_reply(c_, api_.xcb_get_input_focus(c_), nullptr));
  } else {
    // Heap pixels were copied into the requests, so a flush is enough.
    api_.xcb_flush(c_);
  }
  if (api_.xcb_connection_has_error(c_)) return err("the X connection failed");
  holds_last_ = true;
  return {};
}

}  // namespace quillframe_host_native::present
