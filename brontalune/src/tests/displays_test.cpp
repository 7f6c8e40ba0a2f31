/*
 * Tests the product's display widgets, each built through the Displays fixture from the factories
 * the editor state registers. Installation must list the widgets in a fixed control order with the
 * expected types, meter style and output meter. The readouts, lamps and morph display must follow
 * parameter edits, the shared View and the shown oscillator page. Each update returns true only
 * when what the widget shows changed, which is when it asks to redraw. The gain-reduction meter
 * and the lamps are also drawn onto flat canvases with an identity transform and checked at single
 * pixels.
 */
#include "brontalune/src/displays.h"

#include <gtest/gtest.h>

#include <sstream>

#include "brontalune/src/controls.h"
#include "brontalune/src/curve_editor_draw.h"
#include "brontalune/src/tests/display_fixture.h"
#include "orvane-ui/scope.h"

namespace brontalune::testing {
namespace {

using displays::Glass;
using displays::GrMeter;
using displays::LampKey;
using displays::Morphs;
using quillframe_core::paint::Transform;

TEST(Displays, InstallRegistersTheFourteenWidgetsInOrder) {
  Displays d;
  std::vector<quillframe_core::layout::ControlId> ids;
  for (const auto& [id, make] : d.state.widgets()) ids.push_back(id);
  // The order is the registration order; each build_as below also checks that the id's widget has
  // the named type.
  EXPECT_EQ(ids, (std::vector<quillframe_core::layout::ControlId>{20, 9, 10, 14, 15, 16, 17, 18, 19, 12, 5, 21, 66, 61}));
  d.build_as<editor::CurveEditor>(20);
  for (quillframe_core::layout::ControlId id : {9, 10, 14, 15, 16, 17, 18, 19}) d.build_as<LampKey>(id);
  d.build_as<Glass>(12);
  d.build_as<Glass>(5);
  d.build_as<Morphs>(21);
  d.build_as<GrMeter>(66);
  auto scope = d.build_as<orvane_ui::scope::Scope>(61);
  EXPECT_EQ(scope->n, 384u);
  EXPECT_TRUE(scope->centre_line);

  const auto& style = d.state.live().style;
  EXPECT_EQ(style, displays::meter_style());
  EXPECT_EQ(style.min_db, -60);
  EXPECT_EQ(style.max_db, 0);
  EXPECT_EQ(style.segments, 22);
  EXPECT_EQ(style.stops[2].db, -0.1f);
  // ASSERT rather than EXPECT, so the next line never dereferences a null meter.
  ASSERT_NE(d.state.live().meter(65), nullptr);
  EXPECT_EQ(d.state.live().meter(65)->source, quillframe::editor::live::MeterSource::output());
}

TEST(Displays, TheControlsInstallerPutsTheSameWidgets) {
  Displays d;
  std::vector<quillframe_core::layout::ControlId> before;
  for (const auto& [id, make] : d.state.widgets()) before.push_back(id);
  d.state.clear_widgets();
  // Clearing and reinstalling through controls::install with the fixture's view must give the same
  // id list, so the two install paths cannot drift apart.
  controls::install(d.state, d.view);
  std::vector<quillframe_core::layout::ControlId> after;
  for (const auto& [id, make] : d.state.widgets()) after.push_back(id);
  EXPECT_EQ(after, before);
}

TEST(Displays, ReadoutTexts) {
  Displays d;
  auto seed = d.build_as<Glass>(5);
  auto points = d.build_as<Glass>(12);
  // The seed shows as eight digits padded with zeros; 16777215 is below 2^24, so the float holds
  // it exactly.
  const std::pair<float, const char*> seeds[] = {{0, "00000000"}, {1, "00000001"}, {16777215, "16777215"}};
  for (const auto& [v, text] : seeds) {
    d.put(controls::SEED, v);
    seed->update(d.state);
    EXPECT_EQ(seed->shown, text);
  }
  // Parameter 75 feeds the points readout while the first osc page shows, and 162 after
  // show_page(1, 1) switches pages.
  d.put(75, 3);
  d.put(162, 5);
  EXPECT_TRUE(points->update(d.state));
  EXPECT_EQ(points->shown, "3");
  EXPECT_FALSE(points->update(d.state)) << "the same text";
  d.state.show_page(1, 1);
  EXPECT_TRUE(points->update(d.state));
  EXPECT_EQ(points->shown, "5") << "the readout follows the osc page";
  // Streaming prints only the shown text and elides the other fields.
  std::ostringstream os;
  os << *points;
  EXPECT_EQ(os.str(), "Glass { shown: \"5\", .. }");
}

// Every widget shows the page's oscillator from the tick the page changes,
// whichever updates first; the curve editor's update stores it in the View.
TEST(Displays, FollowingTheOscPageClearsTheSelection) {
  Displays d;
  auto lamp = d.build_as<LampKey>(14);
  auto cosine = d.build_as<LampKey>(18);
  auto curves = d.build_as<editor::CurveEditor>(20);
  d.view->borrow_mut()->selection = 2;
  d.put(76, 1);
  d.put(163, 0);
  d.put(92 + 2, 3);  // osc 1, curve A, shape of segment 3: Cosine
  EXPECT_TRUE(lamp->update(d.state));
  EXPECT_TRUE(cosine->update(d.state));
  EXPECT_EQ(lamp->shown, 1);
  EXPECT_EQ(cosine->shown, 1);
  // With the page unchanged, the curve editor's update keeps the selection of 2.
  curves->update(d.state);
  EXPECT_EQ(d.view->borrow()->selection, 2u) << "the page did not change";
  // After the page switch the lamps work out oscillator 2 from the state themselves, while the
  // View's osc stays 0 until the curve editor's update copies it and clears the selection.
  d.state.show_page(1, 1);
  EXPECT_TRUE(lamp->update(d.state));
  EXPECT_TRUE(cosine->update(d.state));
  EXPECT_EQ(lamp->shown, 0) << "Osc 2 Closed";
  EXPECT_EQ(cosine->shown, 0) << "no selection on oscillator 2";
  EXPECT_EQ(d.view->borrow()->osc, 0u) << "the lamps only read the View";
  curves->update(d.state);
  EXPECT_EQ(d.view->borrow()->osc, 1u);
  EXPECT_EQ(d.view->borrow()->selection, std::nullopt);
}

// shown starts as None, so the first update returns true whatever the lamp reads; after that only
// a change of the View's side makes lamps 9 and 10 redraw.
TEST(Displays, LampKeysRedrawOnTheirFirstUpdateAndOnChangesOnly) {
  Displays d;
  auto a = d.build_as<LampKey>(9);
  auto b = d.build_as<LampKey>(10);
  std::ostringstream os;
  os << *a;
  EXPECT_EQ(os.str(), "LampKey { shown: None, .. }");
  EXPECT_TRUE(a->update(d.state));
  EXPECT_TRUE(b->update(d.state)) << "a new lamp always redraws, lit or not";
  EXPECT_EQ(a->shown, 1) << "no side chosen reads as A";
  EXPECT_EQ(b->shown, 0);
  EXPECT_FALSE(a->update(d.state));
  EXPECT_FALSE(b->update(d.state));
  d.view->borrow_mut()->side = 1;
  EXPECT_TRUE(a->update(d.state));
  EXPECT_TRUE(b->update(d.state));
  EXPECT_EQ(a->shown, 0);
  EXPECT_EQ(b->shown, 1);
}

// Lamps 15 to 19 in order; with segment 1 selected and its shape set to 3, the fourth lamp, id 18,
// lights.
TEST(Displays, ShapeLampsShowTheSelectedSegmentsShape) {
  Displays d;
  std::vector<std::unique_ptr<LampKey>> lamps;
  for (quillframe_core::layout::ControlId id = 15; id <= 19; ++id) lamps.push_back(d.build_as<LampKey>(id));
  const auto lit = [&] {
    std::vector<int> on;
    for (auto& l : lamps) {
      l->update(d.state);
      on.push_back(l->shown);
    }
    return on;
  };
  d.put(75, 2);
  d.put(92 + 1, 3);  // osc 1, curve A, shape of segment 1: Cosine
  EXPECT_EQ(lit(), (std::vector<int>{0, 0, 0, 0, 0})) << "nothing selected";
  d.view->borrow_mut()->selection = 1;
  EXPECT_EQ(lit(), (std::vector<int>{0, 0, 0, 1, 0}));
  d.view->borrow_mut()->selection = 3;
  // Points is 2, so selection 3 lies past min(2, 6) and no lamp lights, though the shape
  // parameters still hold values.
  EXPECT_EQ(lit(), (std::vector<int>{0, 0, 0, 0, 0})) << "beyond min(Points, 6)";
}

// Nothing is drawn until the first update sets shown.
TEST(Displays, MorphsRoundTheLiveMorph) {
  Displays d;
  auto m = d.build_as<Morphs>(21);
  auto px = canvas(1120, 570);
  const auto before = px.clone();
  m->draw(px, d.control(21).rect, Transform::identity(), {});
  EXPECT_TRUE(std::equal(px.data().begin(), px.data().end(), before.data().begin())) << "nothing before the first update";

  d.state.live().values[6] = 0.5f;
  EXPECT_TRUE(m->update(d.state));
  EXPECT_FALSE(m->update(d.state));
  // 1/500 = 0.002 is under the 1/400 = 0.0025 threshold, so no redraw; 1/300 ≈ 0.0033 is over it
  // and l1 then reads 0.505.
  d.state.live().values[6] = 0.5f + 1.0f / 500;
  EXPECT_FALSE(m->update(d.state)) << "less than 1/400 from the shown value";
  d.state.live().values[6] = 0.5f + 1.0f / 300;
  EXPECT_TRUE(m->update(d.state));
  EXPECT_FLOAT_EQ(m->shown->l1, 0.505f);
  // A parameter edit also redraws, and so does a page switch, which moves osc to 1.
  d.put(153, 0.25f);
  EXPECT_TRUE(m->update(d.state));
  d.state.show_page(1, 1);
  EXPECT_TRUE(m->update(d.state)) << "the shown oscillator changed";
  EXPECT_EQ(m->osc, 1u);
  EXPECT_FALSE(m->update(d.state));
}

// The meter rises to a new reduction at once but falls at 60 dB per second: from 20 dB at 2000 ms,
// 1000/6 ≈ 166.7 ms later it shows 10 dB, and at 333.3 ms it reaches 0.
TEST(Displays, GainReductionJumpsAndFallsAtSixtyDecibelsPerSecond) {
  Displays d;
  auto gr = d.build_as<GrMeter>(66);
  d.state.set_now(1000);
  EXPECT_FALSE(gr->update(d.state)) << "no reduction: stays at 0";
  d.state.live().values[0] = -30;
  d.state.set_now(1016);
  EXPECT_TRUE(gr->update(d.state));
  EXPECT_EQ(gr->shown, 30) << "jumps at once";

  const auto& r = d.control(66).rect;
  // The control's rect is used unscaled, so pixel coordinates below are logical ones.
  auto px = canvas(1120, 570, {0, 0, 0, 255});
  gr->draw(px, r, Transform::identity(), {});
  EXPECT_EQ(px.pixel(1081, 460), (quillframe_core::paint::PremultipliedRgba8{232, 162, 60, 255}));
  EXPECT_EQ(px.pixel(1081, 545), (quillframe_core::paint::PremultipliedRgba8{232, 162, 60, 255})) << "30 dB fills it";

  d.state.live().values[0] = -20;
  d.state.set_now(2000);
  gr->update(d.state);
  EXPECT_EQ(gr->shown, 20);
  d.state.live().values[0] = 0;
  d.state.set_now(2000 + 1000.0 / 6);
  EXPECT_TRUE(gr->update(d.state));
  EXPECT_NEAR(gr->shown, 10, 1e-3);
  px.fill({0, 0, 0, 255});
  gr->draw(px, r, Transform::identity(), {});
  // The bar hangs from the top: at 10 dB row 459+43 is lit and row 459+45 is still black.
  EXPECT_EQ(px.pixel(1081, 459 + 43).g, 162) << "half the bar";
  EXPECT_EQ(px.pixel(1081, 459 + 45).a, 255);
  EXPECT_EQ(px.pixel(1081, 459 + 45).g, 0);
  d.state.set_now(2000 + 1000.0 / 3);
  EXPECT_TRUE(gr->update(d.state));
  EXPECT_NEAR(gr->shown, 0, 1e-3) << "20 dB to 0 in a third of a second";
  px.fill({0, 0, 0, 255});
  gr->draw(px, r, Transform::identity(), {});
  EXPECT_EQ(px.pixel(1081, 460).g, 0);

  d.state.live().values[0] = -0.04f;
  d.state.set_now(3000);
  // Readings below 0.05 dB count as no reduction and do not redraw.
  EXPECT_FALSE(gr->update(d.state)) << "below 0.05 dB";
  d.state.live().values[0] = -0.1f;
  EXPECT_TRUE(gr->update(d.state));
  // now goes from 3000 back to 2500, so no time passes and the shown 0.1 dB does not fall.
  d.state.set_now(2500);
  d.state.live().values[0] = 0;
  EXPECT_FALSE(gr->update(d.state)) << "time running backwards counts as no time";
}

TEST(Displays, LampsLightSixPixelsFromTheLeftAndShowThePress) {
  Displays d;
  auto lamp = d.build_as<LampKey>(9);
  lamp->update(d.state);
  const auto& r = d.control(9).rect;  // (180, 64, 40, 22): the lamp at (186, 75)
  auto px = canvas(1120, 570, {0, 0, 0, 255});
  lamp->draw(px, r, Transform::identity(), {});
  const auto on = px.pixel(185, 74);
  EXPECT_NEAR(on.r, 127, 3);
  EXPECT_NEAR(on.g, 224, 3);
  EXPECT_GT(px.pixel(181, 75).g, 0) << "the glow";
  EXPECT_EQ(px.pixel(200, 75).g, 0);

  d.view->borrow_mut()->side = 1;
  lamp->update(d.state);
  px.fill({0, 0, 0, 255});
  quillframe_core::widget::WidgetState pressed;
  pressed.pressed = true;
  lamp->draw(px, r, Transform::identity(), pressed);
  // The press lays white at 0.06 over the key: on black that gives 255 × 0.06 ≈ 15, and over the
  // unlit core of 29 it gives 29 + 226 × 0.06 ≈ 43.
  EXPECT_NEAR(px.pixel(185, 74).r, 29 + (255 - 29) * 0.06, 2) << "the dark core under the press";
  EXPECT_EQ(px.pixel(200, 75).r, 15) << "white at 0.06 over the whole key";
  EXPECT_EQ(px.pixel(181, 75).g, 15) << "no glow while off";
}

}  // namespace
}  // namespace brontalune::testing
