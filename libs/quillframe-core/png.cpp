#include "quillframe-core/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quillframe_core::png {

namespace {

// Everything the libpng callbacks touch. Plain data only: an error leaves
// the reading functions by longjmp, which runs no destructors.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  char message[200];
};

void on_error(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", msg ? msg : "unknown PNG error");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->size - r->pos < n) png_error(png, "truncated PNG data");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// Reads the header and sets up expansion to 8-bit RGBA; false on an error.
bool read_header(png_structp png, png_infop info, png_uint_32* w, png_uint_32* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

quillframe_base::Result<paint::Pixmap> decode(std::span<const std::uint8_t> bytes) {
  using quillframe_base::err;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return err("not a PNG image (bad signature)");
  Reader reader{bytes.data(), bytes.size(), 8, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  if (!png) return err("PNG decoder could not start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return err("PNG decoder could not start");
  }
  png_set_read_fn(png, &reader, on_read);
  // Sizes are checked below, with a message that says what is wrong.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);

  png_uint_32 w = 0, h = 0;
  if (!read_header(png, info, &w, &h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return err(reader.message);
  }
  if (w == 0 || h == 0 || w > paint::Pixmap::kMaxSide || h > paint::Pixmap::kMaxSide || std::uint64_t{w} * h > kMaxPixels || png_get_rowbytes(png, info) != std::size_t{w} * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return err("PNG image is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
  }
  // Decoded straight into the pixel map, then premultiplied in place: one
  // image-sized buffer however large the header says the image is.
  auto out = paint::Pixmap::create(w, h);
  if (!out) {
    png_destroy_read_struct(&png, &info, nullptr);
    return err("PNG image is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
  }
  std::uint8_t* px = out->data().data();
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = px + std::size_t{y} * w * 4;
  const bool ok = read_rows(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return err(reader.message);

  const std::size_t n = std::size_t{w} * h;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* d = px + i * 4;
    const unsigned r = d[0], g = d[1], b = d[2], a = d[3];  // as decoded: R, G, B, A
    // Premultiplied, rounded to nearest: c a / 255.
    const auto mul = [a](unsigned c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
    d[paint::kRed] = mul(r);
    d[paint::kGreen] = mul(g);
    d[paint::kBlue] = mul(b);
    d[paint::kAlpha] = static_cast<std::uint8_t>(a);
  }
  return std::move(*out);
}

}  // namespace quillframe_core::png
