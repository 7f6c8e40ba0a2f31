#include "brontalune/src/curve_editor_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/tests/display_fixture.h"

namespace brontalune::testing {
namespace {

using editor::CurveEditor;
using editor::Target;
using quillframe_core::geom::Rect;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using quillframe_core::paint::Transform;

// Control 20 at (22, 100, 728, 230); its curve area is (36, 142, 700, 176).
constexpr Rect kRect{22, 100, 728, 230};
constexpr float kLeft = 36, kTop = 142, kWidth = 700, kHeight = 176;
// Oscillator 1: curve A and B ids.
constexpr std::uint32_t kWeightA = 77, kYA = 84, kShapeA = 92, kSegWalkA = 99, kYWalkA = 106;
constexpr std::uint32_t kB = 37;

bool same(const Pixmap& a, const Pixmap& b) { return std::equal(a.data().begin(), a.data().end(), b.data().begin()); }

struct CurveDraw : ::testing::Test {
  Displays d;
  std::unique_ptr<CurveEditor> ed = d.build_as<CurveEditor>(20);

  // Oscillator 1 with Points 2 (three equal Linear segments), open, no walks,
  // A through (-0.5, 0.5, 0, 0.8) and B flat at -0.9.
  void known_curves() {
    d.put(75, 2);
    d.put(76, 0);
    d.put(66, 0.3f);
    for (std::uint32_t i = 0; i < 7; ++i) {
      for (std::uint32_t side : {0u, kB}) {
        d.put(kWeightA + side + i, 1);
        d.put(kShapeA + side + i, 1);
        d.put(kSegWalkA + side + i, 0);
      }
    }
    const float ys[8] = {-0.5f, 0.5f, 0, 0, 0, 0, 0, 0.8f};
    for (std::uint32_t i = 0; i < 8; ++i) {
      d.put(kYA + i, ys[i]);
      d.put(kYA + kB + i, -0.9f);
      d.put(kYWalkA + i, 0);
      d.put(kYWalkA + kB + i, 0);
    }
  }
  Pixmap drawn(float zoom) {
    auto px = canvas(static_cast<std::uint32_t>(std::ceil(1120 * zoom)), static_cast<std::uint32_t>(std::ceil(570 * zoom)));
    ed->draw(px, kRect, Transform::from_scale(zoom, zoom), {});
    return px;
  }
  // A live frame: oscillator 1 sounding, morph 0.6, a flat curve at `level`.
  void frame(float level, bool sounding) {
    std::vector<float> f(1574, 0);
    f[0] = sounding ? 1 : 0;
    f[2] = 0.6f;
    f[3] = 3;
    f[4] = 0;
    f[5] = 1.0f / 3;
    f[6] = 2.0f / 3;
    for (std::size_t i = 0; i < 256; ++i) f[2 + 9 + i] = level;
    for (std::size_t i = 0; i < 8; ++i) f[2 + 778 + i] = level;
    d.state.live().frame = f;
    ++d.state.live().frame_changes;
  }
};

TEST_F(CurveDraw, NothingBeforeTheFirstUpdate) {
  auto px = canvas(1120, 570);
  const auto before = px.clone();
  ed->draw(px, kRect, Transform::identity(), {});
  EXPECT_TRUE(same(px, before));
}

TEST_F(CurveDraw, UpdateAnswersOnlyForChanges) {
  EXPECT_TRUE(ed->update(d.state)) << "the first update";
  EXPECT_FALSE(ed->update(d.state));
  d.put(kYA + 1, 0.25f);
  EXPECT_TRUE(ed->update(d.state)) << "a curve parameter";
  EXPECT_FALSE(ed->update(d.state));
  d.view->borrow_mut()->hover = Target::handle(1);
  EXPECT_TRUE(ed->update(d.state)) << "the hover target";
  d.view->borrow_mut()->hover = Target::halo(1, true, false, false);
  EXPECT_TRUE(ed->update(d.state)) << "a halo's flags";
  EXPECT_FALSE(ed->update(d.state));

  d.state.live().frame.assign(100, 1);
  ++d.state.live().frame_changes;
  EXPECT_FALSE(ed->update(d.state)) << "a short frame is skipped";
  EXPECT_EQ(ed->frame_id, d.state.live().frame_changes) << "its counter is still taken";
  frame(0.2f, true);
  EXPECT_TRUE(ed->update(d.state));
  ASSERT_TRUE(ed->live[0]);
  EXPECT_TRUE(ed->live[0]->active);
  EXPECT_EQ(ed->live[0]->positions.size(), 4u) << "three segments, four handles";
  EXPECT_EQ(ed->live[0]->positions.back(), std::make_pair(1.0f, 0.2f));
  EXPECT_FALSE(ed->live[0]->spread);
  frame(0.2f, true);
  EXPECT_FALSE(ed->update(d.state)) << "a new counter with the same words";
  d.state.show_page(1, 1);
  EXPECT_TRUE(ed->update(d.state)) << "the osc page";
  EXPECT_EQ(ed->seen.osc, 1u);
}

TEST(CurveStatus, SummaryTexts) {
  using brontalune_engine::walk::Side;
  const std::tuple<std::uint32_t, Side, std::uint64_t, const char*> cases[] = {
      {0, Side::A, 3, "OSC 1   EDIT A   3 POINTS"}, {1, Side::B, 1, "OSC 2   EDIT B   1 POINT"},
      {0, Side::A, 0, "OSC 1   EDIT A   0 POINTS"}, {0, Side::B, 6, "OSC 1   EDIT B   6 POINTS"},
      {1, Side::A, 2, "OSC 2   EDIT A   2 POINTS"},
  };
  for (const auto& [osc, side, points, text] : cases) EXPECT_EQ(editor::summary(osc, side, points), text);
}

// The status band (above the morph strip) against the same text drawn alone.
TEST_F(CurveDraw, StatusLineShowsTheSummaryOrTheActiveTarget) {
  known_curves();
  const auto band_equals = [&](const std::string& text) {
    ed->update(d.state);
    const auto px = drawn(1);
    auto ref = canvas(1120, 570);
    ed->lettering.draw(ref, text, quillframe_core::paint::Color::from_u8(201, 206, 214, 255), Transform::identity(),
                       kLeft, kRect.y + 12, 0, 8);
    for (std::uint32_t y = 100; y < 116; ++y)
      for (std::uint32_t x = 22; x < 750; ++x)
        if (!(px.pixel(x, y) == ref.pixel(x, y))) return false;
    return true;
  };
  EXPECT_TRUE(band_equals("OSC 1   EDIT A   2 POINTS"));
  EXPECT_FALSE(band_equals("OSC 1   EDIT A   3 POINTS"));
  d.view->borrow_mut()->hover = Target::handle(1);
  EXPECT_TRUE(band_equals("A point 1   x 0.333   y +0.50"));
  d.view->borrow_mut()->drag = Target::segment(0);
  EXPECT_TRUE(band_equals("A segment 1   Linear   weight 1.00   click to select")) << "the drag target first";
  d.view->borrow_mut()->hover.reset();
  d.view->borrow_mut()->drag.reset();
  EXPECT_TRUE(band_equals("OSC 1   EDIT A   2 POINTS")) << "leaving restores the summary";
}

TEST_F(CurveDraw, TheEditedCurveIsDrawnWhereItsPointsMap) {
  known_curves();
  ed->update(d.state);
  for (float zoom : {1.0f, 2.0f}) {
    const auto px = drawn(zoom);
    const PremultipliedRgba8 a{232, 220, 192, 255};
    // Handles: (0, -0.5), (1/3, 0.5), (2/3, 0), (1, 0.8), squares of side 5.
    const float hs[4][2] = {{0, -0.5f}, {1 / 3.f, 0.5f}, {2 / 3.f, 0}, {1, 0.8f}};
    for (const auto& [u, v] : hs) {
      const float x = (kLeft + u * kWidth) * zoom, y = (kTop + (1 - v) / 2 * kHeight) * zoom;
      EXPECT_EQ(px.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), a) << u << " zoom " << zoom;
    }
    // Halfway along the first segment the curve passes (1/6, 0): its column
    // holds the curve's colour at that height.
    const float x = (kLeft + kWidth / 6) * zoom, y = (kTop + kHeight / 2) * zoom;
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy) best = std::max<int>(best, px.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y + dy)).r);
    EXPECT_GT(best, 200) << "zoom " << zoom;
    // Curve B, flat at -0.9, in its own colour at alpha 0.45 over the background.
    const float yb = (kTop + 1.9f / 2 * kHeight) * zoom;
    int best_b = 0;
    for (int dy = -2; dy <= 2; ++dy) best_b = std::max<int>(best_b, px.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(yb + dy)).b);
    EXPECT_GT(best_b, 80) << "zoom " << zoom;
    EXPECT_LT(best_b, 140) << "zoom " << zoom;
  }
}

TEST_F(CurveDraw, SelectedColumnAndBoundaryLines) {
  known_curves();
  d.view->borrow_mut()->selection = 2;
  ed->update(d.state);
  const auto px = drawn(1);
  // Segment 2 spans x 502.7 .. 736; away from curves and lines.
  EXPECT_EQ(px.pixel(600, 300), (PremultipliedRgba8{36, 44, 54, 255}));
  EXPECT_EQ(px.pixel(300, 300), (PremultipliedRgba8{22, 24, 28, 255})) << "segment 0 is not selected";
  // The grid's middle line (Y 0), a hairline centred on y = 230: half over
  // rows 229 and 230 (a device pixel wide at every zoom).
  EXPECT_EQ(px.pixel(100, 229), px.pixel(100, 230));
  EXPECT_EQ(px.pixel(100, 229), (PremultipliedRgba8{32, 36, 42, 255}));
  EXPECT_EQ(px.pixel(100, 228), (PremultipliedRgba8{22, 24, 28, 255}));
  const auto z2 = drawn(2);
  EXPECT_EQ(z2.pixel(200, 459), (PremultipliedRgba8{32, 36, 42, 255}));
  EXPECT_EQ(z2.pixel(200, 460), (PremultipliedRgba8{32, 36, 42, 255}));
}

TEST_F(CurveDraw, StillLayerCopiedOnlyOnWholeDevicePixels) {
  known_curves();
  ed->update(d.state);
  const std::pair<float, bool> zooms[] = {{0.75f, false}, {1, true}, {1.25f, false}, {1.5f, true}, {2, true}};
  for (const auto& [zoom, copies] : zooms) {
    CurveDraw::ed = d.build_as<CurveEditor>(20);
    d.view->borrow_mut()->hover.reset();
    ed->update(d.state);
    drawn(zoom);
    EXPECT_EQ(ed->still_draws, 1u);
    EXPECT_EQ(ed->still->borrow()->has_value(), copies) << zoom;
    // Only the hover changes: the still layer comes from the copy.
    d.view->borrow_mut()->hover = Target::handle(2);
    ASSERT_TRUE(ed->update(d.state));
    const auto restored = drawn(zoom);
    EXPECT_EQ(ed->still_draws, copies ? 1u : 2u) << zoom;
    // The picture is the same as a full redraw by a fresh widget.
    auto fresh = d.build_as<CurveEditor>(20);
    fresh->update(d.state);
    auto full = canvas(restored.width(), restored.height());
    fresh->draw(full, kRect, Transform::from_scale(zoom, zoom), {});
    EXPECT_TRUE(same(restored, full)) << zoom;
    // A change the still layer shows draws it again.
    d.view->borrow_mut()->selection = 1;
    ed->update(d.state);
    drawn(zoom);
    EXPECT_EQ(ed->still_draws, copies ? 2u : 3u) << zoom;
    d.view->borrow_mut()->selection.reset();
  }
  // Off the pixel grid by a translation, or partly outside the target: no copy.
  ed->update(d.state);
  auto px = canvas(1120, 570);
  ed->draw(px, kRect, Transform::from_row(1, 0, 0, 1, 0.5f, 0), {});
  EXPECT_FALSE(ed->still->borrow()->has_value());
  auto small = canvas(400, 300);
  ed->draw(small, kRect, Transform::identity(), {});
  EXPECT_FALSE(ed->still->borrow()->has_value());
}

// The parameter of a table name.
std::uint32_t id(std::string_view name) {
  for (std::uint32_t i = 0; i < PARAMS.size(); ++i)
    if (PARAMS[i].name == name) return i;
  ADD_FAILURE() << "no parameter " << name;
  return 0;
}

// Walks wide or tall enough to reach past the control keep their halos to
// it: nothing outside the control's device rectangle changes, at any zoom
// and whether the halo is lit or not.
TEST(CurveHalos, StayInsideTheControl) {
  const std::vector<std::pair<std::string_view, float>> cases[] = {
      // The default walk on a narrow second segment, past the right edge.
      {{"Osc 1 Points", 1}, {"Osc 1 A Seg 2 Weight", 0.05f}},
      // A full walk on the then wide first segment: a bar past the window's edge.
      {{"Osc 1 Points", 1}, {"Osc 1 A Seg 2 Weight", 0.05f}, {"Osc 1 A Seg 1 Walk", 1}},
      // The end points' Y walks, above and below the control.
      {{"Osc 1 A Start Y Walk", 0.5f}, {"Osc 1 A End Y Walk", 0.5f}},
  };
  const PremultipliedRgba8 ground{22, 24, 28, 255};
  for (const auto& settings : cases) {
    Displays d;
    auto ed = d.build_as<CurveEditor>(20);
    for (const auto& [name, value] : settings) d.put(id(name), value);
    for (const bool lit : {false, true}) {
      if (lit) d.view->borrow_mut()->hover = Target::halo(1, true, true, false);
      ed->update(d.state);
      for (float zoom : {1.0f, 1.25f, 2.0f}) {
        auto px = canvas(static_cast<std::uint32_t>(std::ceil(1120 * zoom)),
                         static_cast<std::uint32_t>(std::ceil(570 * zoom)), ground);
        ed->draw(px, kRect, Transform::from_scale(zoom, zoom), {});
        const auto in = kRect.to_physical(zoom);
        std::size_t outside = 0;
        for (std::uint32_t y = 0; y < px.height(); ++y)
          for (std::uint32_t x = 0; x < px.width(); ++x) {
            const auto ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
            const bool inside = ix >= in.x && ix < in.x + in.w && iy >= in.y && iy < in.y + in.h;
            if (!inside && !(px.pixel(x, y) == ground)) ++outside;
          }
        EXPECT_EQ(outside, 0u) << settings.back().first << ", zoom " << zoom << (lit ? ", lit" : "");
      }
    }
  }
}

TEST_F(CurveDraw, MorphStripRanges) {
  known_curves();
  d.put(66, 0.5f);
  d.put(68, 0);
  d.put(69, 0);
  const auto orange = [](PremultipliedRgba8 p) { return p.r > 200 && p.g > 130 && p.g < 190 && p.b < 90; };
  // The envelope range runs at y = rect.y + 20 = 120; u = 0.4 is x 316, u = 0.6 is x 456.
  const std::tuple<float, bool, bool> cases[] = {{0, false, false}, {-0.2f, true, false}, {0.2f, false, true}};
  for (const auto& [depth, below, above] : cases) {
    d.put(67, depth);
    ed->update(d.state);
    const auto px = drawn(1);
    EXPECT_EQ(orange(px.pixel(316, 119)) || orange(px.pixel(316, 120)), below) << depth;
    EXPECT_EQ(orange(px.pixel(456, 119)) || orange(px.pixel(456, 120)), above) << depth;
  }
}

TEST_F(CurveDraw, LiveCurveAndMarkerAppearWithAFrame) {
  known_curves();
  ed->update(d.state);
  const auto quiet = drawn(1);
  // The live morph marker's triangle at x = 36 + 0.6 x 700 = 456, y 131 .. 136.
  const auto teal = [](PremultipliedRgba8 p) { return p.g > 150 && p.b > 130 && p.r < 150; };
  EXPECT_FALSE(teal(quiet.pixel(456, 135)));
  frame(-0.25f, true);
  ASSERT_TRUE(ed->update(d.state));
  const auto live = drawn(1);
  EXPECT_TRUE(teal(live.pixel(456, 135))) << "the live morph marker";
  const float y = kTop + 1.25f / 2 * kHeight;  // the live curve at -0.25
  EXPECT_TRUE(teal(live.pixel(300, static_cast<std::uint32_t>(y))));
  EXPECT_FALSE(teal(quiet.pixel(300, static_cast<std::uint32_t>(y))));
  ed->update(d.state);
  EXPECT_TRUE(teal(drawn(1).pixel(456, 135))) << "the frame stays until another replaces it";
}

}  // namespace
}  // namespace brontalune::testing
