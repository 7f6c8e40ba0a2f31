/*
 * Drives the product's bindings through the Product fixture and checks the results. Events go in
 * through p.click and p.send, and the view is changed directly through p.view->borrow_mut().
 * Results are read back from the model's values, the undo step count, the log size and the hover
 * texts. Oscillator 2's parameters sit 87 ids after oscillator 1's: Points is 75 and 162, Closed
 * is 76 and 163. Several tests rely on that offset to check that a key acts only on the shown
 * oscillator.
 */
#include <gtest/gtest.h>

#include "brontalune/src/new_seed.h"
#include "brontalune/src/shape_key.h"
#include "brontalune/src/tests/product_fixture.h"
#include "quillframe-model/binding_synced.h"
#include "quillframe-model/binding_tab.h"

namespace brontalune::testing {
namespace {

using brontalune_engine::walk::Side;
using quillframe_model::binding::SyncedKnob;

// Attaching all 115 bindings to their controls (in the fixture) checks each
// sits on a control of the kind it drives; here the single-parameter ones
// must name the parameter the table gives them.
TEST(Controls, ParameterBindingsMatchTheirTable) {
  Product p;
  // PARAM_CONTROLS pairs a control with its parameter. Only the first id is compared, because some
  // bindings name more than one.
  for (const auto& [control, param] : controls::PARAM_CONTROLS) {
    const auto ids = p.controller.bindings[control]->params();
    ASSERT_FALSE(ids.empty()) << control;
    EXPECT_EQ(ids[0], param) << faceplate::CONTROLS[control].name;
  }
  // The synced knobs 39 and 81 each name three parameters, listed in the order 14, 16, 15 and 49,
  // 51, 50.
  EXPECT_EQ(p.controller.bindings[39]->params(), (std::vector<ParamIndex>{14, 16, 15}));
  EXPECT_EQ(p.controller.bindings[81]->params(), (std::vector<ParamIndex>{49, 51, 50}));
  EXPECT_EQ(p.controller.bindings[57]->params(), (std::vector<ParamIndex>{34}));
  EXPECT_EQ(p.controller.bindings[60]->params(), (std::vector<ParamIndex>{56}));
  EXPECT_TRUE(p.controller.bindings[7]->params().empty());
  // The curve editor names two runs of 74 ids: the first runs from 77 to entry 73 at 150, the
  // second from 164 to 237. 164 is 77 plus the oscillator offset of 87.
  const auto curve = p.controller.bindings[20]->params();
  ASSERT_EQ(curve.size(), 148u);
  EXPECT_EQ(curve.front(), 77u);
  EXPECT_EQ(curve[73], 150u);
  EXPECT_EQ(curve[74], 164u);
  EXPECT_EQ(curve.back(), 237u);
}

// Binding 12 follows the shown oscillator: Points 75 becomes 162 (75 + 87) after set_osc(1).
// Binding 5 names 63 either way.
TEST(Controls, ShowsFollowsTheShownOscillator) {
  Product p;
  EXPECT_EQ(p.controller.bindings[5]->params(), (std::vector<ParamIndex>{63}));
  EXPECT_EQ(p.controller.bindings[12]->params(), (std::vector<ParamIndex>{75}));
  p.view->borrow_mut()->set_osc(1);
  EXPECT_EQ(p.controller.bindings[5]->params(), (std::vector<ParamIndex>{63}));
  EXPECT_EQ(p.controller.bindings[12]->params(), (std::vector<ParamIndex>{162}));
}

TEST(Controls, NewSeedHash) {
  // Each pair is a seed before the click and the seed the key writes. Every click adds one undo
  // step.
  const std::pair<float, float> cases[] = {{1, 5264948}, {0, 16573778}, {16777215, 6883600}};
  for (const auto& [before, after] : cases) {
    Product p;
    p.put(controls::SEED, before);
    const std::size_t steps = p.undo_steps();
    p.click(6);
    EXPECT_EQ(p.model.value(controls::SEED), after) << before;
    EXPECT_EQ(p.undo_steps(), steps + 1);
  }
  // Never the input, always 24 bits; negative and huge values saturate first.
  for (std::uint32_t b = 0; b < (1u << 20); ++b) {
    const std::uint32_t d = controls::next_seed(static_cast<float>(b));
    ASSERT_NE(d, b);
    ASSERT_LE(d, 0xFFFFFFu);
  }
  // Below 0 acts as 0, and above 4294967295 (the largest 32-bit value) acts as that value, so the
  // hash only sees clamped inputs.
  EXPECT_EQ(controls::next_seed(-5.0f), controls::next_seed(0.0f));
  EXPECT_EQ(controls::next_seed(1e12f), controls::next_seed(4294967295.0f));
}

TEST(Controls, PointsStepStopsAtItsLimits) {
  struct Case {
    quillframe_core::layout::ControlId key;
    float before, after;
  };
  // Key 11 removes a point and key 13 adds one. Points runs from 0 to 6, so 11 at 0 and 13 at 6
  // leave the value alone; from 3 they give 2 and 4.
  const Case cases[] = {{11, 0, 0}, {13, 6, 6}, {11, 3, 2}, {13, 3, 4}};
  for (const Case& c : cases) {
    Product p;
    p.put(75, c.before);
    const std::size_t steps = p.undo_steps();
    const auto log = p.log_size();
    p.click(c.key);
    EXPECT_EQ(p.model.value(75), c.after);
    const bool moved = c.before != c.after;
    // A key at its limit must add neither an undo step nor a log entry.
    EXPECT_EQ(p.undo_steps(), steps + (moved ? 1 : 0));
    if (!moved) {
      EXPECT_EQ(p.log_size(), log) << "no edit at the limit";
    }
  }
}

TEST(Controls, ShapeKeysNeedASelectedSegmentInUse) {
  Product p;
  // With Points 3 there are four segments in use, 0 to 3. Key 17 is Sine, shape 2.
  p.put(75, 3);  // segments 0..3 in use
  p.click(17);   // Sine
  EXPECT_EQ(p.text(17), "Sine: click a segment first");
  // Selection 4 is past the last segment in use, so the key edits nothing and still asks for a
  // segment to be clicked.
  p.view->borrow_mut()->selection = 4;
  const auto log = p.log_size();
  p.click(17);
  EXPECT_EQ(p.log_size(), log);
  EXPECT_EQ(p.text(17), "Sine: click a segment first");

  p.view->borrow_mut()->selection = 1;
  EXPECT_EQ(p.text(17), "Selected segment: Sine");
  p.click(17);
  // Segment 1's shape on oscillator 1, side A, is the shape base 92 plus 1.
  EXPECT_EQ(p.model.value(93), 2.0f);  // osc 1, side A, segment 2 shape
  // Side B of oscillator 2: 64 + 87 + 65 + 1.
  p.view->borrow_mut()->set_osc(1);
  p.view->borrow_mut()->selection = 1;
  p.view->borrow_mut()->side = 1;
  // Oscillator 2's Points must leave segment 1 in use before the key can act on it.
  p.put(162, 3);
  EXPECT_EQ(controls::selected_shape(*p.view->borrow(), p.model.values()), 217u);
  // Key 19 is Smooth, shape 4.
  p.click(19);
  EXPECT_EQ(p.model.value(217), 4.0f);
}

TEST(Controls, EditAndClosedKeys) {
  Product p;
  EXPECT_EQ(p.view->borrow()->edited_side(), Side::A);
  // Key 10 edits side B and key 9 edits side A.
  p.click(10);
  EXPECT_EQ(p.view->borrow()->edited_side(), Side::B);
  p.click(9);
  EXPECT_EQ(p.view->borrow()->edited_side(), Side::A);

  p.view->borrow_mut()->set_osc(1);
  p.put(163, 1);
  EXPECT_EQ(p.text(14), "Osc 2 Closed  On");
  // The Closed key flips the shown oscillator's Closed parameter, here 163 for oscillator 2 (76 +
  // 87), from 1 to 0.
  p.click(14);
  EXPECT_EQ(p.model.value(163), 0.0f);
  EXPECT_EQ(p.text(14), "Osc 2 Closed  Off");
  EXPECT_EQ(p.model.value(76), 1.0f) << "oscillator 1 untouched";
}

TEST(Controls, HoverTexts) {
  Product p;
  p.put(75, 3);
  const std::pair<quillframe_core::layout::ControlId, const char*> texts[] = {
      {4, "Random: a new sound from one of nine flavours"},
      {1, "Browse presets"},
      {2, "Save preset"},
      {6, "A new seed: the walks' and lanes' randomness"},
      {9, "Edit curve A"},
      {10, "Edit curve B"},
      {11, "Osc 1 Points  3  (remove one)"},
      {13, "Osc 1 Points  3  (add one)"},
      {14, "Osc 1 Closed  On"},
      {15, "Step: click a segment first"},
      {19, "Smooth: click a segment first"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(p.text(id), text) << id;
  // Control 5 has no hover text, and control 20 has none while nothing on the curve is hovered.
  EXPECT_EQ(p.text(5), std::nullopt);
  EXPECT_EQ(p.text(20), std::nullopt) << "nothing hovered";
}

TEST(Controls, SyncedKnobsOrderDivisionsByLength) {
  Product p;
  const auto beats = brontalune_engine::params::division_beats();
  // Bindings 39 and 47 are rates and 81 is a time. The bool chooses whether the beat lengths along
  // the 18-step order must rise (a time) or fall (a rate).
  for (const auto& [id, time] : {std::pair{39, false}, std::pair{47, false}, std::pair{81, true}}) {
    const auto* knob = dynamic_cast<const SyncedKnob*>(p.controller.bindings[id].get());
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(knob->order.size(), 18u);
    for (std::size_t k = 1; k < knob->order.size(); ++k) {
      const float prev = beats[knob->order[k - 1]], next = beats[knob->order[k]];
      // A time gets longer along the knob, a rate faster.
      if (time)
        EXPECT_LE(prev, next) << id;
      else
        EXPECT_GE(prev, next) << id;
    }
  }
}

TEST(Controls, TabsRequestTheirPageAndLightFromTheirSwitch) {
  Product p;
  // A press on tab 58 asks for page 58 through the model's requests and does not set a value.
  p.send(58, left_press(460, 495));
  EXPECT_EQ(p.model.take_requests(),
            (std::vector<quillframe_model::request::Request>{quillframe_model::request::ShowPage{58}}));
  p.put(42, 1);
  // Tab 58 lights from parameter 42: once 42 is 1, its display value is 1 while tab 7 stays at 0.
  EXPECT_EQ(p.controller.bindings[58]->display(p.model).value, 1.0f);
  EXPECT_EQ(p.controller.bindings[7]->display(p.model).value, 0.0f);
}

}  // namespace
}  // namespace brontalune::testing
