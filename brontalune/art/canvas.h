// Drawing helpers of the artwork generator: a cairo image surface of one
// image at one scale, drawn in the image's logical coordinates, with the
// product's font for labels and a PNG writer whose output depends only on
// the pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brontalune/art/palette.h"

namespace brontalune::art {

// Channels 0..1 as cairo takes them.
struct Rgb {
  double r = 0, g = 0, b = 0, a = 1.0;
  constexpr Rgb() = default;
  constexpr Rgb(double r, double g, double b, double a = 1.0) : r(r), g(g), b(b), a(a) {}
  constexpr Rgb(palette::Colour c) : Rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a) {}  // NOLINT: implicit
  constexpr Rgb alpha(double x) const { return {r, g, b, x}; }
};

struct Box {
  double x, y, w, h;
  constexpr double right() const { return x + w; }
  constexpr double bottom() const { return y + h; }
  constexpr double cx() const { return x + w / 2; }
  constexpr double cy() const { return y + h / 2; }
  constexpr Box inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// The product font, loaded once from its file.
class Font {
 public:
  explicit Font(const std::string& path);  // exits with a message when it does not load
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  cairo_font_face_t* face() const { return face_; }

 private:
  void* library_ = nullptr;  // FT_Library
  void* ft_face_ = nullptr;  // FT_Face
  cairo_font_face_t* face_ = nullptr;
};

enum class Align { Left, Centre, Right };

// One image at one scale: a surface of round(w s) x round(h s) pixels with
// cairo's user space in logical pixels.
class Canvas {
 public:
  Canvas(double w, double h, double scale, bool opaque, const Font& font);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  double scale() const { return scale_; }
  int pixel_width() const { return pw_; }
  int pixel_height() const { return ph_; }
  // One device pixel in logical units.
  double px() const { return 1.0 / scale_; }
  // A logical coordinate moved to the nearest device-pixel edge.
  double snap(double v) const;
  Box snap(const Box& b) const;

  void fill(const Box& b, Rgb c);
  void fill_vertical(const Box& b, Rgb top, Rgb bottom);
  void rounded(const Box& b, double radius);  // path only
  void fill_rounded(const Box& b, double radius, Rgb c);
  void fill_rounded_vertical(const Box& b, double radius, Rgb top, Rgb bottom);
  // A one-device-pixel outline just inside the rounded box.
  void outline_rounded(const Box& b, double radius, Rgb c, double device_pixels = 1);
  void disc(double cx, double cy, double r, Rgb c);
  void line(double x0, double y0, double x1, double y1, double width, Rgb c, bool round_caps = false);
  // A horizontal or vertical rule exactly one device pixel thick (or more),
  // on the device grid.
  void hrule(double x0, double x1, double y, Rgb c, double device_pixels = 1);
  void vrule(double x, double y0, double y1, Rgb c, double device_pixels = 1);

  // Text with its baseline at y; `tracking` is extra space after each
  // character, in logical pixels.
  double text_width(std::string_view s, double size, double tracking) const;
  void text(std::string_view s, double x, double y, double size, Rgb c, Align align = Align::Left,
            double tracking = 0);
  // The text centred in the box (cap height centred vertically), at the
  // given size or smaller (down to `min_size`, tracking dropped first) so
  // that it fits the box's width.
  void text_in(std::string_view s, const Box& b, double size, Rgb c, double tracking, double min_size);

  // Premultiplied pixels as 8-bit PNG: RGB when opaque, else RGBA.
  std::vector<std::uint8_t> png() const;

 private:
  void glyphs(std::string_view s, double size, double tracking, std::vector<cairo_glyph_t>& out,
              double& width) const;

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  double scale_;
  int pw_, ph_;
  bool opaque_;
  const Font& font_;
};

// round(v) with halves away from zero, as the image store sizes its images.
int pixels(double logical, double scale);

}  // namespace brontalune::art
