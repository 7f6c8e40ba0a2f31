/*
 * Drives each binding type through gesture events and checks the resulting model values, undo
 * steps and editor requests. Bindings are attached through BindingHarness, which keeps them alive.
 * Each event passes through a fresh Ui-origin Edit, so the path is the same as a real gesture's:
 * event, binding, edit, model. Host-origin sets prepare values between events. Stand-alone tests
 * cover a drop-down over a range below zero and SyncedKnob's position math.
 */
#include <gtest/gtest.h>

#include "binding_fixture.h"
#include "quillframe-base/numeric.h"
#include "quillframe-model/binding_described.h"
#include "quillframe-model/binding_dropdown.h"
#include "quillframe-model/binding_fader.h"
#include "quillframe-model/binding_knob.h"
#include "quillframe-model/binding_level.h"
#include "quillframe-model/binding_panel.h"
#include "quillframe-model/binding_preset_button.h"
#include "quillframe-model/binding_preset_command.h"
#include "quillframe-model/binding_radio.h"
#include "quillframe-model/binding_selector.h"
#include "quillframe-model/binding_synced.h"
#include "quillframe-model/binding_tab.h"
#include "quillframe-model/binding_toggle.h"
#include "quillframe-model/binding_unbound.h"

namespace quillframe_model::binding {
namespace {

using namespace quillframe_model::testing;
namespace g = quillframe_core::gesture;
using quillframe_core::input::Modifiers;
using quillframe_core::input::PointerButton;
using request::Request;

// The bindings treat these modifier sets as shift for fine moves and command for reset.
const Modifiers kShift{true, false, false, false};
const Modifiers kCommand{false, false, true, true};

// Positive dy is downward: the 100 px drag down lowers the value.
g::Drag drag_by(float dy, Modifiers mods = {}) { return g::Drag{mods, {0, dy}, {0, 0}}; }
g::Wheel wheel(float dy, Modifiers mods = {}) { return g::Wheel{mods, {0, dy}}; }
// A count of 2 is a double click.
g::Click click(std::uint8_t count = 1, Modifiers mods = {}) { return g::Click{mods, count}; }
g::Press press_at(float x, float y, PointerButton b = PointerButton::Left) { return g::Press{{}, {x, y}, b}; }

class Bindings : public ::testing::Test, protected BindingHarness {
 protected:
  // A whole gesture of start, moves and end, so the binding can group all the moves into one undo
  // step.
  void drag(Binding& b, std::initializer_list<float> dys, Modifiers mods = {}) {
    send(b, g::DragStart{mods, {0, 0}});
    for (float dy : dys) send(b, drag_by(dy, mods));
    send(b, g::DragEnd{std::nullopt, mods});
  }
};

// The full range spans 200 px, so 100 px up from 0.5 reaches 1.0. Shift makes the rate ten times
// finer, so 100 px down moves 0.05, from 0.5 to 0.45.
TEST_F(Bindings, KnobDragIsOneUndoStepOverTwoHundredPixels) {
  auto& k = attach(std::make_unique<ParamKnob>(bLevel), cKnob);
  drag(k, {-20, -30, -50});  // 100 px up: half the range
  EXPECT_FLOAT_EQ(model.value(bLevel), 1.0f);
  // Three moves, one undo entry.
  EXPECT_EQ(model.undo_stack().done.size(), 1u);
  EXPECT_TRUE(model.undo());
  EXPECT_EQ(model.value(bLevel), 0.5f);
  drag(k, {100}, kShift);  // 100 px down with shift: a twentieth of the range
  EXPECT_FLOAT_EQ(model.value(bLevel), 0.45f);
  // A move without a DragStart is ignored.
  send(k, drag_by(-500));  // no drag under way
  EXPECT_FLOAT_EQ(model.value(bLevel), 0.45f);
}

// A single click leaves the value; a double click or a command click restores the default 0.5.
TEST_F(Bindings, KnobResetsOnDoubleOrCommandClickOnly) {
  auto& k = attach(std::make_unique<ParamKnob>(bLevel), cKnob);
  set(bLevel, 0.9f);
  send(k, click(1));
  EXPECT_EQ(model.value(bLevel), 0.9f);
  send(k, click(2));
  EXPECT_EQ(model.value(bLevel), 0.5f);
  set(bLevel, 0.9f);
  send(k, click(1, kCommand));
  EXPECT_EQ(model.value(bLevel), 0.5f);
}

TEST_F(Bindings, WheelMovesContinuousByStepAndSteppedByOnePosition) {
  auto& k = attach(std::make_unique<ParamKnob>(bLevel), cKnob);
  send(k, wheel(1));
  EXPECT_FLOAT_EQ(model.value(bLevel), 0.51f);
  send(k, wheel(-1, kShift));
  EXPECT_FLOAT_EQ(model.value(bLevel), 0.509f);
  send(k, wheel(0));
  EXPECT_FLOAT_EQ(model.value(bLevel), 0.509f);
  EXPECT_EQ(model.undo_stack().done.size(), 2u);

  auto& stepped = attach(std::make_unique<ParamKnob>(bMode), cKnob);
  send(stepped, wheel(7.5f));
  EXPECT_EQ(model.value(bMode), 3.0f);
  send(stepped, wheel(-0.1f));
  EXPECT_EQ(model.value(bMode), 2.0f);
  // A fader on a stepped param also steps one position per wheel event.
  auto& fader = attach(std::make_unique<ParamFader>(bMode), cFader);
  send(fader, wheel(3));
  EXPECT_EQ(model.value(bMode), 3.0f);
}

// Pan is bipolar: its default 0 shows value 0.5 from origin 0.5. Mode's default 2 of 0..4 shows
// 0.5 from origin 0, with 5 steps.
TEST_F(Bindings, KnobDisplayShowsBipolarFromCentre) {
  auto& pan = attach(std::make_unique<ParamKnob>(bPan), cKnob);
  EXPECT_EQ(pan.display(model), (WidgetState{0.5f, 0.5f, 0}));
  auto& mode = attach(std::make_unique<ParamKnob>(bMode), cKnob);
  EXPECT_EQ(mode.display(model), (WidgetState{0.5f, 0.0f, 5}));
}

TEST_F(Bindings, FaderJumpsOnlyWhenPressedBesideTheCap) {
  auto& f = attach(std::make_unique<ParamFader>(bLevel), cFader);
  // geometry: y 20, length 62, cap 10.8; travel 51.2; at 0.5 the cap spans 45.6..56.4
  send(f, press_at(105, 50));
  send(f, click());
  EXPECT_EQ(model.value(bLevel), 0.5f);
  EXPECT_TRUE(model.undo_stack().done.empty());

  // Values rise from the bottom, so the cap centre for 0.75 is 20 + 5.4 + 0.25·51.2 = 38.2, and a
  // press there jumps the value to 0.75.
  const float y = 20 + 10.8f / 2 + 0.25f * 51.2f;  // where 0.75 sits
  send(f, press_at(105, y));
  send(f, click());
  EXPECT_NEAR(model.value(bLevel), 0.75f, 1e-6f);
  EXPECT_EQ(model.undo_stack().done.size(), 1u);

  // A drag after the press cancels the jump. Half the travel up from 0.75 clamps at 1.0; had the
  // press at 78 jumped to the bottom, the result would be 0.5.
  send(f, press_at(105, 78));  // beside the cap, then a drag: no jump
  send(f, g::DragStart{{}, {105, 78}});
  send(f, drag_by(-25.6f));  // half the travel up
  send(f, g::DragEnd{std::nullopt, {}});
  send(f, click());
  EXPECT_NEAR(model.value(bLevel), 1.0f, 1e-6f);

  // A right press makes no jump, and the double click then resets to the default 0.5.
  send(f, press_at(105, 78, PointerButton::Right));  // only the left button counts
  send(f, click());
  EXPECT_NEAR(model.value(bLevel), 1.0f, 1e-6f);
  send(f, click(2));
  EXPECT_EQ(model.value(bLevel), 0.5f);
}

// A double click does not reset a selector, but a command click returns it to its default 2. A
// press at 78, near the bottom of the 20..82 rect, jumps to position 0, and the wheel moves one
// step.
TEST_F(Bindings, SelectorJumpsOnEveryPressAndResetsOnlyOnCommand) {
  auto& s = attach(std::make_unique<ParamSelector>(bMode), cSelector);
  set(bMode, 4);
  send(s, click(2));
  EXPECT_EQ(model.value(bMode), 4.0f);
  send(s, click(1, kCommand));
  EXPECT_EQ(model.value(bMode), 2.0f);
  send(s, press_at(205, 78));  // the bottom
  send(s, click());
  EXPECT_EQ(model.value(bMode), 0.0f);
  send(s, wheel(2));
  EXPECT_EQ(model.value(bMode), 1.0f);
  EXPECT_EQ(s.display(model).steps, 5);
}

TEST_F(Bindings, RadioClickOnSelectedButtonMakesNoEdit) {
  auto& r1 = attach(std::make_unique<ParamRadio>(bTwo), cRadio1);
  // Two is at position 0, so button 1 shows unlit, with 2 steps.
  EXPECT_EQ(r1.display(model), (WidgetState{0, 0, 2}));
  send(r1, click());
  EXPECT_EQ(model.value(bTwo), 1.0f);
  EXPECT_EQ(r1.display(model).value, 1.0f);
  const auto held = model.log().held();
  // Clicking the selected button, even three times, adds nothing to the log's held count.
  send(r1, click(3));
  EXPECT_EQ(model.log().held(), held);
}

// Each click flips the toggle whatever its count, and each flip is its own undo step.
TEST_F(Bindings, ToggleClickFlips) {
  auto& t = attach(std::make_unique<ParamToggle>(bOn), cToggle);
  send(t, click());
  EXPECT_EQ(model.value(bOn), 1.0f);
  send(t, click(2));
  EXPECT_EQ(model.value(bOn), 0.0f);
  EXPECT_EQ(model.undo_stack().done.size(), 2u);
}

// An unattached drop-down knows no control, so its click queues nothing. Attached, a click queues
// a Menu with its control and param.
TEST_F(Bindings, DropDownAsksForMenuAndWheelStopsAtEnds) {
  ParamDropDown loose(bMode);
  send(loose, click());
  EXPECT_TRUE(model.requests().empty());  // never attached
  auto& d = attach(std::make_unique<ParamDropDown>(bMode), cDropdown);
  send(d, click());
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{request::Menu{cDropdown, bMode}}));
  set(bMode, 0);
  // The wheel runs opposite to a knob's: a positive delta moves toward position 0, a negative one
  // toward the last, stopping at either end.
  send(d, wheel(1));
  EXPECT_EQ(model.value(bMode), 0.0f);
  send(d, wheel(-1));
  EXPECT_EQ(model.value(bMode), 1.0f);
  set(bMode, 4);
  send(d, wheel(-1));
  EXPECT_EQ(model.value(bMode), 4.0f);
  // A command click resets Mode to its default 2.
  send(d, click(1, kCommand));
  EXPECT_EQ(model.value(bMode), 2.0f);
}

TEST(DropDownWheel, WalksTheChoicesOfARangeStartingBelowZero) {
  // Choice i has the plain value minimum + i: the wheel stays on -3 .. +3.
  static constexpr std::array<std::string_view, 7> kOctaves{"-3", "-2", "-1", "0", "+1", "+2", "+3"};
  param::ParamSpec shift = param::ParamSpec::stepped("Shift", kOctaves, 3);
  // The range is moved to -3..3 after construction, so positions are plain values from -3.
  shift.min = -3;
  shift.max = 3;
  shift.default_value = 0;
  const std::array<param::ParamSpec, 1> table{shift};
  model::Model m{table};
  ParamDropDown d(0);
  ASSERT_TRUE(d.attach(kLayout.control(cDropdown), table, kLayout));
  const auto send = [&](const g::ControlEvent& ev) {
    model::Edit edit(m, model::Origin::Ui);
    d.on_event(ev, edit);
  };
  const auto set = [&](float v) {
    model::Edit edit(m, model::Origin::Host);
    edit.set(0, v);
  };
  struct Case {
    float from, dy, to;
  };
  // Each row is from, wheel delta, expected. For example, -2 by 0.2 goes to -3, showing that any
  // positive delta moves one choice down.
  const Case cases[] = {
      {0, -1, 1}, {0, 1, -1}, {-3, 1, -3}, {-3, -1, -2}, {3, -1, 3}, {3, 1, 2}, {-2, 0.2f, -3},
  };
  for (const Case& c : cases) {
    set(c.from);
    send(wheel(c.dy));
    EXPECT_EQ(m.value(0), c.to) << c.from << " by " << c.dy;
  }
}

// The same lengths as the attach test, one per kDivisions entry.
const std::array<float, 18> kLengths{4, 2, 1, 0.5f, 0.25f, 0.125f, 8.0f / 3, 4.0f / 3, 2.0f / 3,
                                     1.0f / 3, 1.0f / 6, 1.0f / 12, 6, 3, 1.5f, 0.75f, 0.375f, 0.1875f};

// order lists divisions from shortest to longest. 1/32T, a twelfth of a quarter, is the shortest,
// so order starts at 11. With Sync on, the wheel walks Division in that order and leaves Rate
// alone. The display value is the place in order over the last place, so the shortest shows 0 and
// 1/1D, at 6 the longest, shows 1.
TEST_F(Bindings, SyncedKnobWalksDivisionsByLength) {
  auto& s = attach(std::make_unique<SyncedKnob>(bRate, bDivision, bSync, kLengths), cKnob);
  EXPECT_EQ(s.params(), (std::vector<ParamIndex>{bRate, bDivision, bSync}));
  EXPECT_EQ(s.order.front(), 11u);  // 1/32T is the shortest
  set(bSync, 1);
  set(bDivision, 11);
  send(s, wheel(1));
  EXPECT_EQ(model.value(bDivision), 5.0f);  // then 1/32
  send(s, wheel(-1));
  send(s, wheel(-1));  // stays at the shortest
  EXPECT_EQ(model.value(bDivision), 11.0f);
  EXPECT_EQ(model.value(bRate), 1.0f);
  EXPECT_EQ(s.display(model), (WidgetState{0, 0, 0}));
  // Describe shows the param name and the division label, separated by two spaces.
  EXPECT_EQ(s.describe(model), "Division  1/32T");
  set(bDivision, 12);  // 1/1D, the longest
  EXPECT_EQ(s.display(model).value, 1.0f);
  // 200 px down covers the whole range and lands on the shortest division.
  drag(s, {200});  // the whole way down
  EXPECT_EQ(model.value(bDivision), 11.0f);
  // A double click resets Division to its default 2 (1/4).
  send(s, click(2));
  EXPECT_EQ(model.value(bDivision), 2.0f);
}

// The Sync state at DragStart picks the param. The whole drag edits Rate even though Sync turns on
// midway, and Division keeps its default 2. With Sync off, describe gives nothing.
TEST_F(Bindings, SyncedKnobDragStaysOnTheParameterItStartedOn) {
  auto& s = attach(std::make_unique<SyncedKnob>(bRate, bDivision, bSync, kLengths), cKnob);
  EXPECT_EQ(s.describe(model), std::nullopt);
  send(s, g::DragStart{{}, {0, 0}});
  send(s, drag_by(-10));
  set(bSync, 1);
  send(s, drag_by(-10));
  send(s, g::DragEnd{std::nullopt, {}});
  EXPECT_EQ(model.value(bDivision), 2.0f);
  EXPECT_NE(model.value(bRate), 1.0f);
  EXPECT_EQ(model.undo_stack().done.size(), 1u);
  // The single undo step begins with a change to Rate.
  EXPECT_EQ(model.undo_stack().done.back().front().param, bRate);
}

// position rounds the division and clamps it to 0..size−1, then returns its place in order over
// size−1. With order {2,0,1}, division 0 sits at place 1 of 2, giving 0.5. division_at reverses
// this: 0.74·2 = 1.48 rounds to place 1, division 0, and 0.75·2 = 1.5 rounds to place 2, division
// 1.
TEST(SyncedKnobMath, PositionAndDivisionAt) {
  const std::size_t order[] = {2, 0, 1};
  EXPECT_EQ(SyncedKnob::position(order, 0), 0.5f);
  EXPECT_EQ(SyncedKnob::position(order, 1.4f), 1.0f);  // rounds to 1, at the last place
  EXPECT_EQ(SyncedKnob::position(order, 1.5f), 0.0f);  // rounds to 2, at place 0
  EXPECT_EQ(SyncedKnob::position(order, 9), 0.0f);     // clamps to 2, at place 0
  // An empty order gives 0.
  EXPECT_EQ(SyncedKnob::position({}, 1), 0.0f);
  EXPECT_EQ(SyncedKnob::division_at(order, 0.74f), 0.0f);
  EXPECT_EQ(SyncedKnob::division_at(order, 0.75f), 1.0f);
  EXPECT_EQ(SyncedKnob::division_at(order, -3), 2.0f);
  // Lengths sort ascending, with equal lengths in index order and NaN last. -0 equals 0, so 2
  // precedes 3, the two 1s keep 0 before 4, and the NaN at index 1 goes to the end.
  const float lengths[] = {1, std::nanf(""), -0.0f, 0.0f, 1};
  SyncedKnob k(0, 1, 2, lengths);
  EXPECT_EQ(k.order, (std::vector<std::size_t>{2, 3, 0, 4, 1}));
}

// An unattached tab requests nothing. Attached, only a left press, not a click, asks for ShowPage.
// Its lamp param lights it at 0.5 and above, so 0.49 is dark; a tab without a lamp stays dark and
// watches no params.
TEST_F(Bindings, TabRequestsItsPageOnPressAndLightsFromLamp) {
  TabButton loose;
  send(loose, press_at(0, 0));
  EXPECT_TRUE(model.requests().empty());
  auto& t = attach(std::make_unique<TabButton>(bLevel), cTab);
  send(t, click());
  EXPECT_TRUE(model.requests().empty());
  send(t, press_at(0, 0, PointerButton::Right));  // only the left button counts
  EXPECT_TRUE(model.requests().empty());
  send(t, press_at(0, 0));
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{request::ShowPage{cTab}}));
  EXPECT_EQ(t.display(model).value, 1.0f);  // lamp at 0.5
  set(bLevel, 0.49f);
  EXPECT_EQ(t.display(model).value, 0.0f);
  EXPECT_EQ(t.params(), (std::vector<ParamIndex>{bLevel}));
  auto& dark = attach(std::make_unique<TabButton>(), cTab);
  EXPECT_EQ(dark.display(model).value, 0.0f);
  EXPECT_TRUE(dark.params().empty());
}

TEST_F(Bindings, PresetButtonZones) {
  auto& narrow = attach(std::make_unique<PresetButton>(), cPreset);  // x 300, w 40: 10 px zones
  auto& wide = attach(std::make_unique<PresetButton>(), cPresetWide);  // x 400, w 100: 16 px zones
  struct Case {
    PresetButton* b;
    float x;
    Request want;
  };
  // The left zone steps back, the right zone steps forward and the middle opens the browser. Each
  // boundary is tested just either side: 309.9 is still back, 310 is already the browser.
  const Case cases[] = {
      {&narrow, 309.9f, request::PresetStep{false}}, {&narrow, 310, request::Presets{cPreset}},
      {&narrow, 329.9f, request::Presets{cPreset}},  {&narrow, 330, request::PresetStep{true}},
      {&wide, 415.9f, request::PresetStep{false}},   {&wide, 416, request::Presets{cPresetWide}},
      {&wide, 484, request::PresetStep{true}},       {&wide, 483.9f, request::Presets{cPresetWide}},
  };
  for (const Case& c : cases) {
    // The press supplies the position and the click then acts on it.
    send(*c.b, press_at(c.x, 5));
    send(*c.b, click());
    EXPECT_EQ(model.take_requests(), (std::vector<Request>{c.want})) << c.x;
  }
}

// Each command kind queues its own request on a click and describes itself. Unattached it queues
// nothing, and Browse carries the control it sits on.
TEST_F(Bindings, PresetCommandsRequestAndDescribe) {
  struct Case {
    PresetCommandKind kind;
    Request want;
    const char* text;
  };
  const Case cases[] = {
      {PresetCommandKind::Save, request::PresetSave{}, "Save preset"},
      {PresetCommandKind::SaveAs, request::PresetSaveAs{}, "Save preset as\u2026"},
      {PresetCommandKind::Init, request::PresetInit{}, "Init: every control to its default"},
      {PresetCommandKind::Random, request::PresetRandomise{}, "Random: a new sound from scratch"},
      {PresetCommandKind::Previous, request::PresetStep{false}, "Previous preset"},
      {PresetCommandKind::Next, request::PresetStep{true}, "Next preset"},
      {PresetCommandKind::Browse, request::Presets{cAction}, "Browse presets"},
  };
  for (const Case& c : cases) {
    PresetCommand loose(c.kind);
    send(loose, click());
    EXPECT_TRUE(model.requests().empty());
    auto& b = attach(std::make_unique<PresetCommand>(c.kind), cAction);
    send(b, press_at(0, 0));
    send(b, click());
    EXPECT_EQ(model.take_requests(), (std::vector<Request>{c.want}));
    EXPECT_EQ(b.describe(model), c.text);
    // Commands show no state.
    EXPECT_EQ(b.display(model), WidgetState{});
  }
}

// Described replaces only the text, and only when its function returns some. A null function or an
// empty optional falls back to the inner binding's text. Events, params and display pass through
// to the inner binding.
TEST_F(Bindings, DescribedOverridesOnlyTheText) {
  auto& d = attach(std::make_unique<Described>(
                       [](const model::Model&) -> std::optional<std::string> {
                         return "Random: a new sound from one of nine flavours";
                       },
                       std::make_unique<PresetCommand>(PresetCommandKind::Random)),
                   cAction);
  EXPECT_EQ(d.describe(model), "Random: a new sound from one of nine flavours");
  send(d, click());
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{request::PresetRandomise{}}));
  auto& fallback = attach(std::make_unique<Described>([](const model::Model&) { return std::optional<std::string>(); },
                                                      std::make_unique<PresetCommand>(PresetCommandKind::Save)),
                          cAction);
  EXPECT_EQ(fallback.describe(model), "Save preset");
  auto& knob = attach(std::make_unique<Described>(nullptr, std::make_unique<ParamKnob>(bPan)), cKnob);
  EXPECT_EQ(knob.params(), (std::vector<ParamIndex>{bPan}));
  EXPECT_EQ(knob.display(model).origin, 0.5f);
}

// LevelCommand queues MatchLevel with its meter, param and target. Its text signs the level with
// U+2212 for negatives and + for positives, and leaves 0, even -0, unsigned.
TEST_F(Bindings, LevelCommandAndPanelButtonRequests) {
  auto& level = attach(std::make_unique<LevelCommand>(3, bLevel, -6.0f), cAction);
  send(level, click());
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{request::MatchLevel{3, bLevel, -6.0f}}));
  EXPECT_EQ(level.describe(model), "Level so the loudest of the last few seconds peaks at \u22126 dB");
  LevelCommand unnamed(0, bLevel, 0.5f);
  EXPECT_EQ(unnamed.describe(model), "Level so the loudest of the last few seconds peaks at +0.5 dB");
  EXPECT_EQ(signed_db_text(3), "+3");
  EXPECT_EQ(signed_db_text(0), "0");
  EXPECT_EQ(signed_db_text(-0.0f), "0");
  EXPECT_EQ(signed_db_text(0.1f), "+0.1");

  // The panel button lights from its predicate, and a click queues Panel for its control.
  auto& panel = attach(std::make_unique<PanelButton>([](const model::Model& m) { return m.value(bOn) >= 0.5f; }),
                       cButton);
  EXPECT_EQ(panel.display(model).value, 0.0f);
  set(bOn, 1);
  EXPECT_EQ(panel.display(model).value, 1.0f);
  send(panel, click());
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{request::Panel{cButton}}));
}

// Unbound holds no edit, watches no params, shows the default state and sets no cursor.
TEST_F(Bindings, UnboundIgnoresEverything) {
  auto& u = attach(std::make_unique<Unbound>(), cMeter);
  send(u, click(2, kCommand));
  send(u, wheel(1));
  EXPECT_EQ(model.log().held(), 0u);
  EXPECT_TRUE(u.params().empty());
  EXPECT_EQ(u.display(model), WidgetState{});
  EXPECT_EQ(u.cursor(), std::nullopt);
}

}  // namespace
}  // namespace quillframe_model::binding
