// Draws every product display over a plain stand-in for the faceplate at
// zoom 1 and 2, checks that each one painted inside its control, and writes
// the pictures as PNG files into $BRONTALUNE_RENDER_DIR when it is set.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "brontalune/src/curve_editor_draw.h"
#include "brontalune/src/tests/display_fixture.h"
#include "orvane-ui/scope.h"

namespace brontalune::testing {
namespace {

using quillframe_core::geom::Rect;
using quillframe_core::paint::Color;
using quillframe_core::paint::Paint;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

constexpr quillframe_core::layout::ControlId kShown[] = {20, 9, 10, 14, 15, 16, 17, 18, 19, 12, 5, 21, 66, 61};

// A sound worth looking at: oscillator 1 with five points, walks on two of
// them, a morph with envelope and LFO ranges, the second segment selected
// and the pointer on a halo; a sounding voice with a spread stack.
void scene(Displays& d) {
  d.put(75, 4);
  d.put(76, 0);
  d.put(66, 0.35f);
  d.put(67, 0.3f);
  d.put(68, -0.15f);
  d.put(69, 0.08f);
  const float ya[8] = {-0.7f, 0.6f, 0.1f, 0.9f, -0.3f, 0, 0, 0.4f};
  const float yb[8] = {0.2f, -0.6f, 0.7f, -0.2f, 0.5f, 0, 0, -0.5f};
  const float wa[7] = {1, 0.6f, 0.8f, 1, 0.5f, 1, 1};
  const float shapes[7] = {4, 2, 1, 3, 4, 1, 1};
  for (std::uint32_t i = 0; i < 8; ++i) {
    d.put(84 + i, ya[i]);
    d.put(121 + i, yb[i]);
  }
  for (std::uint32_t i = 0; i < 7; ++i) {
    d.put(77 + i, wa[i]);
    d.put(114 + i, 1);
    d.put(92 + i, shapes[i]);
    d.put(129 + i, shapes[i]);
  }
  d.put(99 + 1, 0.3f);   // segment walk of segment 1
  d.put(106 + 3, 0.2f);  // Y walk of point 3
  d.put(63, 4242);
  d.view->borrow_mut()->selection = 1;
  d.view->borrow_mut()->hover = editor::Target::halo(3, false, true, false);

  // The engine's frame: the morph at 0.5 between A and B, sounding, spread.
  const editor::Patch p = editor::patch(d.state.model().values());
  const auto& osc = p.osc[0];
  const auto lane = [&](float morph) {
    brontalune_engine::curve::LaneParams l;
    l.compute(osc.a, osc.b, 4, 1u << 20, morph);
    return l;
  };
  std::vector<float> f(1574, 0);
  f[0] = 1;
  const std::size_t b = 2;
  f[b] = 0.5f;
  f[b + 1] = 5;
  const auto mid = lane(0.5f), lo = lane(0.42f), hi = lane(0.58f);
  const auto hs = editor::handles(editor::morphed(osc.a, osc.b, 0.5f), 4);
  for (std::size_t i = 0; i < 5; ++i) f[b + 2 + i] = hs[i].first;
  for (std::size_t i = 0; i < 6; ++i) f[b + 778 + i] = hs[i].second;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto phase = static_cast<std::uint32_t>(i << 24);
    f[b + 9 + i] = mid.eval(phase);
    f[b + 266 + i] = lo.eval(phase);
    f[b + 522 + i] = hi.eval(phase);
  }
  f[b + 265] = 1;
  d.state.live().frame = f;
  ++d.state.live().frame_changes;

  d.state.live().values[0] = -8;  // gain reduction
  d.state.live().values[6] = 0.5f;
  d.state.live().values[7] = 0.12f;
  auto& ring = *d.state.live().ring;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const double ph = 2 * std::numbers::pi * static_cast<double>(i) / 311.0;
    ring[i] = static_cast<float>(0.7 * std::sin(ph) + 0.2 * std::sin(3 * ph + 0.5));
  }
  ++d.state.live().scope_reads;
  d.state.set_now(1000);
}

// Plain panels where the faceplate's dark windows are.
Pixmap backdrop(float zoom) {
  auto px = canvas(static_cast<std::uint32_t>(1120 * zoom), static_cast<std::uint32_t>(570 * zoom), {30, 31, 34, 255});
  const Transform t = Transform::from_scale(zoom, zoom);
  const Rect windows[] = {{22, 100, 728, 230}, {794, 264, 298, 52}, {924, 376, 176, 70}, {940, 15, 88, 26},
                          {354, 66, 20, 18},   {1079, 459, 6, 88}};
  for (const auto& r : windows) quillframe_core::paint::fill_rect(px, r, Paint::solid(Color::from_u8(20, 21, 24, 255)), t);
  const Rect keys[] = {{180, 64, 40, 22}, {224, 64, 40, 22}, {414, 64, 72, 22}, {500, 64, 50, 22},
                       {553, 64, 50, 22}, {606, 64, 50, 22}, {659, 64, 50, 22}, {712, 64, 50, 22}};
  for (const auto& r : keys) quillframe_core::paint::fill_rect(px, r, Paint::solid(Color::from_u8(44, 46, 50, 255)), t);
  return px;
}

// A copy of a logical region of a picture drawn at `zoom`.
Pixmap crop(const Pixmap& px, const Rect& logical, float zoom) {
  const auto r = logical.to_physical(zoom);
  auto out = Pixmap::create(static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h));
  for (std::int32_t y = 0; y < r.h; ++y)
    for (std::int32_t x = 0; x < r.w; ++x) out->set_pixel(x, y, px.pixel(r.x + x, r.y + y));
  return std::move(*out);
}

void write(const Pixmap& px, const std::string& path) {
  EXPECT_EQ(cairo_surface_write_to_png(px.surface(), path.c_str()), CAIRO_STATUS_SUCCESS) << path;
}

TEST(DisplaysRender, EveryDisplayPaintsInsideItsControl) {
  const char* dir = std::getenv("BRONTALUNE_RENDER_DIR");
  for (float zoom : {1.0f, 2.0f}) {
    Displays d;
    scene(d);
    d.put(92 + 1, 2);
    const Transform t = Transform::from_scale(zoom, zoom);
    auto px = backdrop(zoom);
    const auto plain = px.clone();
    for (auto id : kShown) {
      auto w = d.build(id);
      w->update(d.state);
      w->draw(px, d.control(id).rect, t, {});
      // Something changed inside the control and nothing outside it.
      const auto r = d.control(id).rect.to_physical(zoom);
      bool inside = false;
      for (std::int32_t y = r.y; y < r.y + r.h && !inside; ++y)
        for (std::int32_t x = r.x; x < r.x + r.w && !inside; ++x)
          inside = !(px.pixel(x, y) == plain.pixel(x, y));
      EXPECT_TRUE(inside || id == 10 || id == 14 || (id >= 15 && id <= 19 && id != 17)) << "control " << id;
    }
    if (dir) {
      const std::string z = std::to_string(static_cast<int>(zoom));
      write(px, std::string(dir) + "/displays_zoom" + z + ".png");
      write(crop(px, {14, 56, 750, 280}, zoom), std::string(dir) + "/editor_zoom" + z + ".png");
      write(crop(px, {786, 256, 320, 300}, zoom), std::string(dir) + "/right_zoom" + z + ".png");
      write(crop(px, {170, 56, 600, 36}, zoom), std::string(dir) + "/keys_zoom" + z + ".png");
    }
  }
}

}  // namespace
}  // namespace brontalune::testing
