// The pixel map every painter draws into, and the affine transform from
// logical to device pixels. Pixels are premultiplied RGBA, 8 bits a channel,
// rows top to bottom without padding. Each pixel is one native-endian 32-bit
// word 0xAARRGGBB (the rasteriser's own layout), so the byte order within a
// pixel is fixed once here: use kRed, kGreen, kBlue and kAlpha, or pixel() and
// set_pixel(), rather than assuming an order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace quillframe_core::paint {

// Byte offsets of the channels within one pixel.
inline constexpr std::size_t kBlue = std::endian::native == std::endian::little ? 0 : 3;
inline constexpr std::size_t kGreen = std::endian::native == std::endian::little ? 1 : 2;
inline constexpr std::size_t kRed = std::endian::native == std::endian::little ? 2 : 1;
inline constexpr std::size_t kAlpha = std::endian::native == std::endian::little ? 3 : 0;

// One premultiplied pixel (each colour channel at most the alpha).
struct PremultipliedRgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const PremultipliedRgba8&, const PremultipliedRgba8&) = default;
};

// x' = sx x + kx y + tx, y' = ky x + sy y + ty.
struct Transform {
  float sx = 1, ky = 0, kx = 0, sy = 1, tx = 0, ty = 0;

  static Transform identity() { return {}; }
  static Transform from_row(float sx, float ky, float kx, float sy, float tx, float ty) {
    return {sx, ky, kx, sy, tx, ty};
  }
  static Transform from_scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform from_translate(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
  // Clockwise on screen (y down) by `degrees` about (cx, cy).
  static Transform from_rotate_at(float degrees, float cx, float cy);

  // this · other: `other` applies first, then this.
  Transform pre_concat(const Transform& other) const;
  // other · this: this applies first, then `other`.
  Transform post_concat(const Transform& other) const;
  Transform pre_translate(float tx, float ty) const { return pre_concat(from_translate(tx, ty)); }
  Transform pre_scale(float sx, float sy) const { return pre_concat(from_scale(sx, sy)); }
  Transform post_translate(float tx, float ty) const { return post_concat(from_translate(tx, ty)); }
  Transform post_scale(float sx, float sy) const { return post_concat(from_scale(sx, sy)); }

  void map_point(float& x, float& y) const;
  bool is_finite() const;
  // The length of the first column: the device scale of a uniform transform.
  float scale() const;

  friend bool operator==(const Transform&, const Transform&) = default;
};

// An image of premultiplied pixels, owning its storage or borrowing a byte
// buffer of the caller's (at least 4 w h bytes, 4-byte aligned).
class Pixmap {
 public:
  // Sides from 1 to kMaxSide; none for anything else.
  static constexpr std::uint32_t kMaxSide = 32767;
  static std::optional<Pixmap> create(std::uint32_t width, std::uint32_t height);
  static std::optional<Pixmap> borrow(std::span<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height);

  Pixmap(Pixmap&& other) noexcept;
  Pixmap& operator=(Pixmap&& other) noexcept;
  Pixmap(const Pixmap&) = delete;
  Pixmap& operator=(const Pixmap&) = delete;
  ~Pixmap();

  // An owned copy of the pixels.
  Pixmap clone() const;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::size_t stride() const { return std::size_t{width_} * 4; }
  std::span<std::uint8_t> data() { return {bytes_, stride() * height_}; }
  std::span<const std::uint8_t> data() const { return {bytes_, stride() * height_}; }
  std::span<std::uint8_t> row(std::uint32_t y);
  std::span<const std::uint8_t> row(std::uint32_t y) const;

  // Stops on a pixel outside the map.
  PremultipliedRgba8 pixel(std::uint32_t x, std::uint32_t y) const;
  void set_pixel(std::uint32_t x, std::uint32_t y, PremultipliedRgba8 p);
  // Every pixel becomes `p`.
  void fill(PremultipliedRgba8 p);

  // The rasteriser's view of the pixels (for the drawing layer only).
  cairo_surface_t* surface() const;

 private:
  Pixmap(std::uint8_t* bytes, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> owned);
  void release();

  std::vector<std::uint8_t> owned_;
  std::uint8_t* bytes_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  mutable cairo_surface_t* surface_ = nullptr;
};

}  // namespace quillframe_core::paint
