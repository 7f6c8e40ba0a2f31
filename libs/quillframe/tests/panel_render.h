// Rendering panels headless in tests: a pixel map over an opaque backdrop,
// colour comparisons with a small tolerance, scripted raw events, and (when
// BRONTALUNE_PNG_DIR is set) a PNG of each picture for looking at.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quillframe-core/input.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/panel.h"
#include "quillframe/theme.h"

namespace quillframe::test {

using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using quillframe_core::paint::Transform;
namespace raw = quillframe_core::input::raw;
using quillframe_core::input::Modifiers;
using quillframe_core::input::RawEvent;

// A straight colour over an opaque one, per channel c = s a + d (1 - a).
inline PremultipliedRgba8 over(theme::Colour src, theme::Colour dst) {
  const float a = src.a / 255.0f;
  const auto mix = [&](std::uint8_t s, std::uint8_t d) {
    return static_cast<std::uint8_t>(std::lround(s * a + d * (1 - a)));
  };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

inline bool near(PremultipliedRgba8 a, PremultipliedRgba8 b, int tolerance = 2) {
  const auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// Writes the picture to $BRONTALUNE_PNG_DIR/name.png when that is set.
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
  png_set_IHDR(png, info, pm.width(), pm.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(pm.width() * 3);
  for (std::uint32_t y = 0; y < pm.height(); ++y) {
    for (std::uint32_t x = 0; x < pm.width(); ++x) {
      const PremultipliedRgba8 p = pm.pixel(x, y);  // opaque backdrop: premultiplied is straight
      row[3 * x] = p.r;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A panel drawn at a device scale into a w x h logical map over an opaque
// backdrop.
inline constexpr theme::Colour kBackdrop{60, 62, 70, 255};
inline Pixmap render(panel::Panel& panel, float scale, float w, float h, theme::Colour backdrop = kBackdrop) {
  Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(std::ceil(w * scale)),
                              static_cast<std::uint32_t>(std::ceil(h * scale)));
  pm.fill({backdrop.r, backdrop.g, backdrop.b, 255});
  panel.draw(pm, Transform::from_scale(scale, scale));
  return pm;
}

inline RawEvent press(float x, float y, Modifiers mods = {}) { return {raw::Press{mods, {x, y}, {}}, 0}; }
inline RawEvent release(float x, float y, Modifiers mods = {}) { return {raw::Release{mods, {x, y}, {}}, 0}; }
inline RawEvent move(float x, float y, Modifiers mods = {}) { return {raw::Move{mods, {x, y}}, 0}; }
inline RawEvent wheel(float x, float y, float lines, Modifiers mods = {}) {
  return {raw::Wheel{mods, {x, y}, {0, lines}}, 0};
}
inline RawEvent key(quillframe_core::input::Key k, bool pressed = true) { return {raw::Key{k, {}, pressed}, 0}; }

template <class Alt>
bool is(const panel::Reply& r) {
  return std::holds_alternative<Alt>(r.kind);
}
inline std::vector<quillframe_core::geom::Rect> repainted(const panel::Reply& r) {
  if (const auto* p = std::get_if<panel::Reply::Repaint>(&r.kind)) return p->rects;
  return {};
}

}  // namespace quillframe::test
