/*
 * Provides the affine transform arithmetic and the pixel buffer that drawing works on. A Pixmap
 * either owns a zeroed byte vector or borrows caller memory, keeping a raw pointer to the bytes in
 * both cases. On first use it wraps those bytes in a cairo ARGB32 image surface, which it caches
 * and releases with itself. Direct pixel access and cairo drawing share the same bytes, which
 * surface() reconciles by marking the surface dirty.
 */
#include "quillframe-core/pixmap.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "quillframe-base/check.h"

namespace quillframe_core::paint {

Transform Transform::from_rotate_at(float degrees, float cx, float cy) {
  // At 90° c is 0 and s is 1, so the point (cx + 1, cy) maps to (cx, cy + 1).
  const double a = double{degrees} * std::numbers::pi / 180.0;
  const auto c = static_cast<float>(std::cos(a));
  const auto s = static_cast<float>(std::sin(a));
  // translate(cx, cy) · rotate · translate(-cx, -cy)
  return {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

Transform Transform::pre_concat(const Transform& o) const {
  // The product this · o: points go through o first, then through this.
  return {sx * o.sx + kx * o.ky,      ky * o.sx + sy * o.ky,      sx * o.kx + kx * o.sy,
          ky * o.kx + sy * o.sy,      sx * o.tx + kx * o.ty + tx, ky * o.tx + sy * o.ty + ty};
}

Transform Transform::post_concat(const Transform& o) const { return o.pre_concat(*this); }

void Transform::map_point(float& x, float& y) const {
  const float nx = sx * x + kx * y + tx;
  const float ny = ky * x + sy * y + ty;
  x = nx;
  y = ny;
}

bool Transform::is_finite() const {
  return std::isfinite(sx) && std::isfinite(ky) && std::isfinite(kx) && std::isfinite(sy) && std::isfinite(tx) &&
         std::isfinite(ty);
}

// The length of the image of the x unit vector; for a rotation with uniform scale it equals that
// scale.
float Transform::scale() const { return std::sqrt(sx * sx + ky * ky); }

std::optional<Pixmap> Pixmap::create(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  // Sizes are multiplied in size_t so the byte count does not wrap in 32 bits; zeroed bytes are
  // transparent pixels.
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4, 0);
  // The pointer is taken before the move; moving a vector hands over its buffer, so the pointer
  // stays valid inside the Pixmap.
  std::uint8_t* p = bytes.data();
  return Pixmap(p, width, height, std::move(bytes));
}

std::optional<Pixmap> Pixmap::borrow(std::span<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  if (bytes.size() < std::size_t{width} * height * 4) return std::nullopt;
  // cairo reads ARGB32 pixels as 32-bit words, so borrowed memory must be 4-byte aligned; nothing
  // here owns it.
  if (reinterpret_cast<std::uintptr_t>(bytes.data()) % 4 != 0) return std::nullopt;
  return Pixmap(bytes.data(), width, height, {});
}

Pixmap::Pixmap(std::uint8_t* bytes, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> owned)
    : owned_(std::move(owned)), bytes_(bytes), width_(width), height_(height) {}

// The moved-from Pixmap keeps no bytes, size or surface, so its destructor releases nothing.
Pixmap::Pixmap(Pixmap&& o) noexcept
    : owned_(std::move(o.owned_)),
      bytes_(std::exchange(o.bytes_, nullptr)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)),
      surface_(std::exchange(o.surface_, nullptr)) {}

Pixmap& Pixmap::operator=(Pixmap&& o) noexcept {
  if (this != &o) {
    release();
    owned_ = std::move(o.owned_);
    bytes_ = std::exchange(o.bytes_, nullptr);
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
    surface_ = std::exchange(o.surface_, nullptr);
  }
  return *this;
}

Pixmap::~Pixmap() { release(); }

void Pixmap::release() {
  if (surface_) {
    // Finishing first ends the surface's use of the bytes even if cairo still holds another
    // reference.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
}

Pixmap Pixmap::clone() const {
  // Always an owned copy, with no surface until one is asked for.
  std::vector<std::uint8_t> bytes(data().begin(), data().end());
  std::uint8_t* p = bytes.data();
  return Pixmap(p, width_, height_, std::move(bytes));
}

std::span<std::uint8_t> Pixmap::row(std::uint32_t y) {
  quillframe_base::check(y < height_, "pixmap row out of range");
  return data().subspan(std::size_t{y} * stride(), stride());
}

std::span<const std::uint8_t> Pixmap::row(std::uint32_t y) const {
  quillframe_base::check(y < height_, "pixmap row out of range");
  return data().subspan(std::size_t{y} * stride(), stride());
}

PremultipliedRgba8 Pixmap::pixel(std::uint32_t x, std::uint32_t y) const {
  quillframe_base::check(x < width_ && y < height_, "pixel out of range");
  const std::uint8_t* p = bytes_ + std::size_t{y} * stride() + std::size_t{x} * 4;
  return {p[kRed], p[kGreen], p[kBlue], p[kAlpha]};
}

void Pixmap::set_pixel(std::uint32_t x, std::uint32_t y, PremultipliedRgba8 c) {
  quillframe_base::check(x < width_ && y < height_, "pixel out of range");
  std::uint8_t* p = bytes_ + std::size_t{y} * stride() + std::size_t{x} * 4;
  p[kRed] = c.r;
  p[kGreen] = c.g;
  p[kBlue] = c.b;
  p[kAlpha] = c.a;
}

// One pixel is laid out in channel order once, then copied into each of the width × height pixels.
void Pixmap::fill(PremultipliedRgba8 c) {
  std::uint8_t px[4];
  px[kRed] = c.r;
  px[kGreen] = c.g;
  px[kBlue] = c.b;
  px[kAlpha] = c.a;
  std::uint32_t word;
  std::memcpy(&word, px, 4);
  const std::size_t n = std::size_t{width_} * height_;
  for (std::size_t i = 0; i < n; ++i) std::memcpy(bytes_ + i * 4, &word, 4);
}

cairo_surface_t* Pixmap::surface() const {
  if (!surface_) {
    // Created on first request and cached in the mutable member until release.
    surface_ = cairo_image_surface_create_for_data(bytes_, CAIRO_FORMAT_ARGB32, static_cast<int>(width_),
                                                   static_cast<int>(height_), static_cast<int>(stride()));
    quillframe_base::check(cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS, "pixmap surface failed");
  }
  // The bytes may have been written directly since the last drawing call.
  cairo_surface_mark_dirty(surface_);
  return surface_;
}

}  // namespace quillframe_core::paint
