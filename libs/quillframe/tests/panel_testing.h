// Scripted input, reply texts, pixel checks and PNG dumps for the panel tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "quillframe-core/input.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/panel.h"
#include "quillframe/theme.h"

namespace quillframe::test {

namespace in = quillframe_core::input;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;

inline std::string text_of(const panel::Reply& r) {
  std::ostringstream os;
  os << r;
  return os.str();
}

inline in::Modifiers shift() { return {true, false, false, false}; }
inline in::Modifiers ctrl() { return {false, false, true, true}; }  // the Control key on this platform

inline in::RawEvent press(float x, float y, in::Modifiers m = {}) { return {in::raw::Press{m, {x, y}, in::PointerButton::Left}}; }
inline in::RawEvent release(float x, float y) { return {in::raw::Release{{}, {x, y}, in::PointerButton::Left}}; }
inline in::RawEvent move(float x, float y) { return {in::raw::Move{{}, {x, y}}}; }
inline in::RawEvent key(in::Key k, in::Modifiers m = {}, bool pressed = true) { return {in::raw::Key{k, m, pressed}}; }
inline in::RawEvent typed(char32_t ch, in::Modifiers m = {}) { return key(in::Key::character(ch), m); }

// The theme colour as the pixel a full-coverage paint leaves over an opaque
// pixel `under` (source-over, premultiplied, rounded like the rasteriser
// within one step).
inline PremultipliedRgba8 over(theme::Colour c, PremultipliedRgba8 under) {
  const auto mix = [&](int src, int dst) { return static_cast<std::uint8_t>((src * c.a + dst * (255 - c.a) + 127) / 255); };
  return {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), mix(255, under.a)};
}

inline bool near(PremultipliedRgba8 a, PremultipliedRgba8 b, int tolerance = 2) {
  const auto d = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
  return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
}

// Writes the pixel map to $BRONTALUNE_PNG_DIR/name.png when that is set, so
// the drawings can be looked at.
inline void dump_png(const Pixmap& pm, const std::string& name) {
  const char* dir = std::getenv("BRONTALUNE_PNG_DIR");
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + name + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, pm.width(), pm.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(4 * pm.width());
  for (std::uint32_t y = 0; y < pm.height(); ++y) {
    for (std::uint32_t x = 0; x < pm.width(); ++x) {
      const PremultipliedRgba8 p = pm.pixel(x, y);
      const auto un = [&](std::uint8_t c) { return p.a ? static_cast<std::uint8_t>((c * 255 + p.a / 2) / p.a) : 0; };
      row[4 * x] = un(p.r);
      row[4 * x + 1] = un(p.g);
      row[4 * x + 2] = un(p.b);
      row[4 * x + 3] = p.a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace quillframe::test
