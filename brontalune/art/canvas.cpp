/*
 * Implements the artwork generator's drawing layer. A Canvas owns a cairo image surface sized in
 * device pixels and a context scaled so that every drawing call takes logical coordinates; the
 * Font it borrows keeps the FreeType library, the face and the cairo font face alive for as long
 * as canvases use it. Shape helpers build a path and fill or stroke it at once, while the snap
 * helpers and rules align edges to the device grid. All text goes through one private glyph layout
 * that both measures and places tracked glyph runs, and png() un-premultiplies the surface and
 * encodes it into memory with libpng. Every failure prints a message and exits the process.
 */
#include "brontalune/art/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brontalune::art {

namespace {

// Every setup or encoding failure in the generator ends the process with status 1 rather than
// returning an error, so callers never see a half-made font, canvas or image.
[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "brontalune-art: %s\n", message.c_str());
  std::exit(1);
}

void set(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

// Halves round up for positive sizes: pixels(15, 1.5) is floor(22.5 + 0.5) = 23, and pixels(1120,
// 1.5) is 1680.
int pixels(double logical, double scale) { return static_cast<int>(std::floor(logical * scale + 0.5)); }

// The FreeType library must start before the face loads, and cairo then wraps that face, so the
// three handles are made in this order.
Font::Font(const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) die("FreeType does not start");
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) die("cannot load the font " + path);
  ft_face_ = face;
  face_ = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(face_) != CAIRO_STATUS_SUCCESS) die("cairo cannot use the font " + path);
}

// Handles are released in reverse order of creation: the cairo face wraps the FreeType face, which
// belongs to the library.
Font::~Font() {
  cairo_font_face_destroy(face_);
  FT_Done_Face(static_cast<FT_Face>(ft_face_));
  FT_Done_FreeType(static_cast<FT_Library>(library_));
}

Canvas::Canvas(double w, double h, double scale, bool opaque, const Font& font)
    : scale_(scale), pw_(pixels(w, scale)), ph_(pixels(h, scale)), opaque_(opaque), font_(font) {
  // RGB24 has no usable alpha channel, and png() relies on that when it writes opaque images as
  // RGB.
  surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pw_, ph_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) die("cannot make an image surface");
  cr_ = cairo_create(surface_);
  // After this scale every coordinate passed to cairo is logical, so one device pixel is 1/scale
  // units, which is what px() returns.
  cairo_scale(cr_, scale, scale);
  cairo_set_font_face(cr_, font_.face());
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  // With metric hinting off, advances are not rounded to device pixels, so text widths scale
  // linearly and a label that fits at scale 1 fits the same way at 1.5 and 2.
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, o);
  cairo_font_options_destroy(o);
}

Canvas::~Canvas() {
  // The context is released before the surface it draws on.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Example at scale 1.5: 10.5 becomes round(15.75) / 1.5 = 16 / 1.5, about 10.667.
double Canvas::snap(double v) const { return std::round(v * scale_) / scale_; }

// Snaps the four edges rather than the size, so the width follows from the snapped edges: at scale
// 1.5, x = 10 and w = 5 give edges 10 and 23/1.5, a width of about 5.333.
Box Canvas::snap(const Box& b) const {
  const double x0 = snap(b.x), y0 = snap(b.y), x1 = snap(b.right()), y1 = snap(b.bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

void Canvas::fill(const Box& b, Rgb c) {
  cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
  set(cr_, c);
  cairo_fill(cr_);
}

void Canvas::fill_vertical(const Box& b, Rgb top, Rgb bottom) {
  // The gradient runs down the box's own height, from top at b.y to bottom at b.bottom(), whatever
  // the x.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, b.y, 0, b.bottom());
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void Canvas::rounded(const Box& b, double r) {
  // The radius is clamped to 0 through half the shorter side, so a 4 x 10 box asked for radius 6
  // gets 2, and a negative radius gives square corners.
  r = std::fmax(0.0, std::fmin(r, std::fmin(b.w, b.h) / 2));
  // A new sub-path keeps cairo from drawing a line from any earlier current point; the arcs then
  // run clockwise from the top-right corner.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, b.right() - r, b.y + r, r, -M_PI / 2, 0);
  cairo_arc(cr_, b.right() - r, b.bottom() - r, r, 0, M_PI / 2);
  cairo_arc(cr_, b.x + r, b.bottom() - r, r, M_PI / 2, M_PI);
  cairo_arc(cr_, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Canvas::fill_rounded(const Box& b, double radius, Rgb c) {
  rounded(b, radius);
  set(cr_, c);
  cairo_fill(cr_);
}

void Canvas::fill_rounded_vertical(const Box& b, double radius, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, b.y, 0, b.bottom());
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  rounded(b, radius);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void Canvas::outline_rounded(const Box& b, double radius, Rgb c, double device_pixels) {
  // A stroke is centred on its path, so insetting the box and the radius by half the line width
  // keeps the whole line inside b; at scale 2 one device pixel is 0.5 logical, an inset of 0.25.
  const double w = device_pixels * px();
  rounded(b.inset(w / 2), radius - w / 2);
  set(cr_, c);
  cairo_set_line_width(cr_, w);
  cairo_stroke(cr_);
}

void Canvas::disc(double cx, double cy, double r, Rgb c) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  set(cr_, c);
  cairo_fill(cr_);
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, Rgb c, bool round_caps) {
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, round_caps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  set(cr_, c);
  cairo_stroke(cr_);
  // Butt caps are restored so that a round cap does not carry over to later strokes on the shared
  // context.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

void Canvas::hrule(double x0, double x1, double y, Rgb c, double device_pixels) {
  // Only the start edges are snapped, and the thickness is a whole number of device pixels, so the
  // rule covers exact pixel rows without blur.
  const double top = snap(y);
  fill({snap(x0), top, snap(x1) - snap(x0), device_pixels * px()}, c);
}

void Canvas::vrule(double x, double y0, double y1, Rgb c, double device_pixels) {
  const double left = snap(x);
  fill({left, snap(y0), device_pixels * px(), snap(y1) - snap(y0)}, c);
}

// Lays out s with the glyph origin at 0,0 and returns the glyphs shifted for tracking, together
// with the run's width; the context keeps the font size that was set here.
void Canvas::glyphs(std::string_view s, double size, double tracking, std::vector<cairo_glyph_t>& out,
                    double& width) const {
  out.clear();
  width = 0;
  // Empty text yields no glyphs and a width of zero.
  if (s.empty()) return;
  cairo_set_font_size(cr_, size);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
  cairo_glyph_t* gl = nullptr;
  int n = 0;
  const std::string text(s);
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()), &gl, &n, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    die("cannot lay out the label \"" + text + "\"");
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(font, gl, n, &e);
  for (int i = 0; i < n; ++i) {
    cairo_glyph_t g = gl[i];
    // Glyph i moves right by i times tracking, so the extra space sits between glyphs and not
    // after the last one: 3 glyphs with an advance of 20 and tracking 1 sit at +0, +1 and +2 and
    // measure 22.
    g.x += tracking * i;
    out.push_back(g);
  }
  width = e.x_advance + tracking * (n - 1);
  cairo_glyph_free(gl);
}

double Canvas::text_width(std::string_view s, double size, double tracking) const {
  std::vector<cairo_glyph_t> g;
  double w = 0;
  glyphs(s, size, tracking, g, w);
  return w;
}

void Canvas::text(std::string_view s, double x, double y, double size, Rgb c, Align align, double tracking) {
  std::vector<cairo_glyph_t> g;
  double w = 0;
  glyphs(s, size, tracking, g, w);
  // Centre puts the run's midpoint at x, so a 40-wide run centred at 100 starts at 80; Right makes
  // the run end at x.
  const double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
  for (auto& gl : g) {
    gl.x += left;
    gl.y += y;
  }
  set(cr_, c);
  cairo_show_glyphs(cr_, g.data(), static_cast<int>(g.size()));
}

// Cap height of the font, as a share of its size.
constexpr double kCapHeight = 0.70;

// Tracking shrinks in 0.25 steps to zero before the size shrinks in 0.25 steps, and the text can
// still overflow once the size reaches min_size.
void Canvas::text_in(std::string_view s, const Box& b, double size, Rgb c, double tracking, double min_size) {
  while (tracking > 0 && text_width(s, size, tracking) > b.w) tracking = std::fmax(0.0, tracking - 0.25);
  while (size > min_size && text_width(s, size, tracking) > b.w) size -= 0.25;
  // The baseline sits half the cap height below the box centre, so capitals centre vertically: a
  // box with y = 100 and h = 17 at size 8 gives 108.5 + 2.8 = 111.3, which at scale 2 rounds to
  // 111.5.
  const double baseline = b.cy() + kCapHeight * size / 2;
  text(s, b.cx(), std::round(baseline * scale_) / scale_, size, c, Align::Centre, tracking);
}

std::vector<std::uint8_t> Canvas::png() const {
  // Flushing makes pending cairo drawing visible in the raw data.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const int channels = opaque_ ? 3 : 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(pw_) * ph_ * channels);
  for (int y = 0; y < ph_; ++y) {
    // Each pixel is read as a native uint32, so the 0xAARRGGBB layout holds on either byte order;
    // rows are stride bytes apart, which can be more than pw_ * 4.
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = rows.data() + static_cast<std::size_t>(y) * pw_ * channels;
    for (int x = 0; x < pw_; ++x) {
      const std::uint32_t p = src[x];  // premultiplied 0xAARRGGBB
      // RGB24 leaves the top byte undefined, so opaque images take their alpha as 255.
      const unsigned a = opaque_ ? 255 : p >> 24;
      unsigned rgb[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
      // This is a rounded un-premultiply: v = 64 and a = 128 give (16320 + 64) / 128 = 128. Every
      // fully transparent pixel is written as 0,0,0,0.
      for (unsigned& v : rgb) v = a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a;
      for (int k = 0; k < 3; ++k) dst[x * channels + k] = static_cast<std::uint8_t>(rgb[k] > 255 ? 255 : rgb[k]);
      if (!opaque_) dst[x * channels + 3] = static_cast<std::uint8_t>(a);
    }
  }

  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) die("libpng does not start");
  // libpng reports errors by longjmp back to this point, and the process then ends.
  if (setjmp(png_jmpbuf(png))) die("libpng failed to write an image");
  // Encoded bytes are appended to out instead of going to a file, so no flush callback is needed.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep bytes, png_size_t n) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), bytes, bytes + n);
      },
      nullptr);
  png_set_IHDR(png, info, pw_, ph_, 8, opaque_ ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A fixed compression level, with only the header and the rows written, keeps the bytes tied to
  // the pixels.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < ph_; ++y) png_write_row(png, rows.data() + static_cast<std::size_t>(y) * pw_ * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace brontalune::art
