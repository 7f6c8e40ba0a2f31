/*
 * Tests the attach step of every binding type. Each binding checks its control's kind, skin frames
 * and radio group, and its param from the table. It then either accepts or returns a message for
 * the product author. The table-driven test pairs a factory with a fixture control and compares
 * the whole message, so any change of wording in a binding must be mirrored here. Two more tests
 * cover control_is on radio controls and the values bindings record from their control during
 * attach.
 */
#include <gtest/gtest.h>

#include <functional>

#include "binding_fixture.h"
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

// One length per position of the fixture's Division param, in quarter notes and in kDivisions
// order. Straight notes run 4 down to 0.125, triplets are two thirds of those (8/3 for 1/1T), and
// dotted ones are 1.5 times (6 for 1/1D).
const std::array<float, 18> kLengths{4, 2, 1, 0.5f, 0.25f, 0.125f, 8.0f / 3, 4.0f / 3, 2.0f / 3,
                                     1.0f / 3, 1.0f / 6, 1.0f / 12, 6, 3, 1.5f, 0.75f, 0.375f, 0.1875f};

struct Case {
  const char* what;
  // A factory, so each row builds a fresh binding and no state carries over from one row to the
  // next.
  std::function<std::unique_ptr<Binding>()> make;
  quillframe_core::layout::ControlId control;
  const char* message;  // empty: attaches
};

TEST(BindingAttach, RefusesWrongControlsAndParamsWithTheirMessages) {
  // Each helper returns a factory closing over the param index, so a row reads knob(bLevel) and
  // the binding is built only inside the loop.
  auto knob = [](ParamIndex p) { return [p] { return std::make_unique<ParamKnob>(p); }; };
  auto fader = [](ParamIndex p) { return [p] { return std::make_unique<ParamFader>(p); }; };
  auto selector = [](ParamIndex p) { return [p] { return std::make_unique<ParamSelector>(p); }; };
  auto radio = [](ParamIndex p) { return [p] { return std::make_unique<ParamRadio>(p); }; };
  auto toggle = [](ParamIndex p) { return [p] { return std::make_unique<ParamToggle>(p); }; };
  auto dropdown = [](ParamIndex p) { return [p] { return std::make_unique<ParamDropDown>(p); }; };
  // Rate and sync are always bRate and bSync; only the lengths and the division param vary per
  // row.
  auto synced = [](std::span<const float> lengths, ParamIndex division = bDivision) {
    return [=] { return std::make_unique<SyncedKnob>(bRate, division, bSync, lengths); };
  };
  // Meter 0 and -6 dB are fixed; only the param varies, since the rows test whether it is a gain.
  auto level = [](ParamIndex p) { return [p] { return std::make_unique<LevelCommand>(0, p, -6.0f); }; };
  auto make = [](auto f) { return [f] { return f(); }; };
  // Rows are grouped by binding, an accepting case first. knob(99) fails on the index because the
  // table has bCount, 10, entries. selector(bMode) on cToggle3 fails because the skin has 3 frames
  // but Mode has 5 positions. first(17) gives 17 lengths for 18 divisions. Described passes on its
  // inner knob's refusal unchanged.
  const std::vector<Case> cases{
      {"knob ok", knob(bLevel), cKnob, ""},
      {"knob stepped ok", knob(bMode), cKnob, ""},
      {"knob index", knob(99), cKnob, "is bound to param 99 but the param table has only 10 entries"},
      {"knob kind", knob(bLevel), cFader,
       "is a fader but is bound with ParamKnob, which drives knobs. Use the fader's own binding"},
      {"knob toggle", knob(bOn), cKnob,
       "uses ParamKnob on param \"On\", which is discrete (a toggle). ParamKnob needs a continuous param; use a "
       "selector, toggle or radio control for discrete ones"},
      {"fader ok", fader(bLevel), cFader, ""},
      {"fader kind", fader(bLevel), cSelector,
       "is a selector but is bound with ParamFader, which drives faders. Use the selector's own binding"},
      {"fader toggle", fader(bOn), cFader,
       "uses ParamFader on param \"On\", which is discrete (a toggle). ParamFader needs a continuous param; use a "
       "selector, toggle or radio control for discrete ones"},
      {"selector ok", selector(bMode), cSelector, ""},
      {"selector on plain toggle", selector(bMode), cToggle, ""},
      {"selector on 3-frame toggle", selector(bThree), cToggle3, ""},
      {"selector kind", selector(bMode), cKnob,
       "is a knob but is bound with ParamSelector, which drives selectors. Use the knob's own binding"},
      {"selector continuous", selector(bLevel), cSelector,
       "uses ParamSelector on param \"Level\", which is not stepped. Make it ParamSpec::stepped(..), or use a fader "
       "for a continuous param"},
      {"selector frames", selector(bMode), cToggle3,
       "is a toggle with skin \"lever3\" of 3 frames, but param \"Mode\" has 5 positions. Give the skin one frame per "
       "position, foot first (down, middle, up)"},
      {"radio ok", radio(bTwo), cRadio1, ""},
      {"radio kind", radio(bTwo), cTab,
       "is a tab but is bound with ParamRadio, which drives radio buttons (radio.<group>.<position>). Use the tab's "
       "own binding"},
      {"radio continuous", radio(bLevel), cRadio0,
       "uses ParamRadio on param \"Level\", which is not stepped. Make it ParamSpec::stepped(..) with one label per "
       "button of group \"g\""},
      {"radio count", radio(bMode), cRadio0,
       "is in radio group \"g\", which has 2 buttons, but param \"Mode\" has 5 positions. Give the param one label "
       "per button"},
      {"toggle ok", toggle(bOn), cToggle, ""},
      {"toggle on button", toggle(bOn), cButton2, ""},
      {"toggle kind", toggle(bOn), cAction,
       "is a action but is bound with ParamToggle, which drives toggles and buttons. Use the action's own binding"},
      {"toggle frames", toggle(bOn), cToggle3,
       "has skin \"lever3\" of 3 frames, a 3-way switch, but is bound with ParamToggle, which flips between two. "
       "Bind it with ParamSelector to a stepped param"},
      {"toggle stepped", toggle(bTwo), cToggle,
       "uses ParamToggle on param \"Two\", which is not a toggle. Make it ParamSpec::toggle(..)"},
      {"dropdown ok", dropdown(bMode), cDropdown, ""},
      {"dropdown kind", dropdown(bMode), cPreset,
       "is a preset but is bound with ParamDropDown, which drives dropdowns. Use the preset's own binding"},
      {"dropdown continuous", dropdown(bPan), cDropdown,
       "uses ParamDropDown on param \"Pan\", which is not stepped. Make it ParamSpec::stepped(..) with a label per "
       "choice"},
      {"synced ok", synced(kLengths), cKnob, ""},
      {"synced empty", synced({}), cKnob,
       "is bound with SyncedKnob over Division, which must be a stepped param with at least one division, given one "
       "length each"},
      {"synced continuous", synced(kLengths, bLevel), cKnob,
       "is bound with SyncedKnob over Level, which must be a stepped param with at least one division, given one "
       "length each"},
      {"synced count", synced(std::span(kLengths).first(17)), cKnob,
       "is bound with SyncedKnob over Division, which has 18 positions but 17 lengths were given. Give one length per "
       "division"},
      {"synced division index", synced(kLengths, 40), cKnob,
       "is bound to param 40 but the param table has only 10 entries"},
      {"synced knob kind", synced(kLengths), cFader,
       "is a fader but is bound with ParamKnob, which drives knobs. Use the fader's own binding"},
      {"tab ok", make([] { return std::make_unique<TabButton>(bOn); }), cTab, ""},
      {"tab kind", make([] { return std::make_unique<TabButton>(); }), cRadio0,
       "is a radio but is bound with TabButton, which drives tabs. Use the radio's own binding"},
      {"panel ok", make([] { return std::make_unique<PanelButton>(nullptr); }), cAction, ""},
      {"panel kind", make([] { return std::make_unique<PanelButton>(nullptr); }), cToggle,
       "is a toggle but is bound with PanelButton, which opens a panel from a button or action. Make it "
       "button.<name> or action.<name>"},
      {"level ok", level(bLevel), cAction, ""},
      {"level kind", level(bLevel), cButton,
       "is a button but is bound with LevelCommand, which drives actions. Use the button's own binding"},
      {"level index", level(77), cAction,
       "sets param 77, which isn't in the table. Give LevelCommand a param of this plugin's"},
      {"level bipolar", level(bDb), cAction,
       "sets Trim, which isn't a linear gain (continuous, from 0 up). Give LevelCommand a gain param"},
      {"level stepped", level(bMode), cAction,
       "sets Mode, which isn't a linear gain (continuous, from 0 up). Give LevelCommand a gain param"},
      {"preset ok", make([] { return std::make_unique<PresetButton>(); }), cPreset, ""},
      {"preset kind", make([] { return std::make_unique<PresetButton>(); }), cDropdown,
       "is a dropdown but is bound with PresetButton, which drives presets. Use the dropdown's own binding"},
      {"command ok", make([] { return std::make_unique<PresetCommand>(PresetCommandKind::Save); }), cAction, ""},
      {"command kind", make([] { return std::make_unique<PresetCommand>(PresetCommandKind::Save); }), cButton,
       "is a button but is bound with PresetCommand, which drives actions. Use the button's own binding"},
      {"described forwards attach",
       make([] { return std::make_unique<Described>(nullptr, std::make_unique<ParamKnob>(bOn)); }), cKnob,
       "uses ParamKnob on param \"On\", which is discrete (a toggle). ParamKnob needs a continuous param; use a "
       "selector, toggle or radio control for discrete ones"},
      {"unbound scope", make([] { return std::make_unique<Unbound>(); }), cScope, ""},
      {"unbound meter", make([] { return std::make_unique<Unbound>(); }), cMeter, ""},
      {"unbound canvas", make([] { return std::make_unique<Unbound>(); }), cCanvas, ""},
      {"unbound kind", make([] { return std::make_unique<Unbound>(); }), cKnob,
       "is a knob but is bound with Unbound, which binds only display controls (scope, meter, canvas). Use the knob's "
       "own binding"},
  };
  for (const Case& c : cases) {
    auto b = c.make();
    // Attach gets the layout as well as the control, so it can check across controls; the radio
    // message, for example, counts the 2 buttons of group g.
    const Status s = b->attach(kLayout.control(c.control), kBindingTable, kLayout);
    // An empty message means attach must succeed, and the error is printed only if it does not.
    // Otherwise a success yields "(attached)", so a mismatch shows against the expected text.
    if (std::string_view(c.message).empty())
      EXPECT_TRUE(s) << c.what << ": " << (s ? "" : s.error());
    else
      EXPECT_EQ(s ? "(attached)" : s.error(), c.message) << c.what;
  }
}

// control_is compares the whole kind, radio group and position included.
TEST(BindingAttach, ControlIsComparesRadioGroupAndPosition) {
  const Control& r0 = kLayout.control(cRadio0);
  EXPECT_TRUE(control_is("X", r0, ControlKind::radio("g", 0)));
  // The same group at another position is refused, and the message names the kind in the plural.
  EXPECT_EQ(control_is("X", r0, ControlKind::radio("g", 1)).error(),
            "is a radio but is bound with X, which drives radios. Use the radio's own binding");
}

// Each binding exposes what attach read from its control.
TEST(BindingAttach, AttachLearnsFromTheControl) {
  BindingHarness h;
  // A knob on the stepped Mode param takes 5 steps from its positions.
  EXPECT_EQ(h.attach(std::make_unique<ParamKnob>(bMode), cKnob).steps, 5);
  const auto& fader = h.attach(std::make_unique<ParamFader>(bLevel), cFader);
  ASSERT_TRUE(fader.geometry);
  // The first four values repeat the fader's rect; the last is the cap length, 0.6 of the width
  // 18, which is 10.8.
  EXPECT_EQ(*fader.geometry, (FaderGeometry{100, 20, 18, 62, 0.6f * 18}));
  // The radio at position 1 of group g records position 1.
  EXPECT_EQ(h.attach(std::make_unique<ParamRadio>(bTwo), cRadio1).position, 1.0f);
  EXPECT_EQ(h.attach(std::make_unique<ParamDropDown>(bMode), cDropdown).control, cDropdown);
  // The command takes its name from the param table.
  EXPECT_EQ(h.attach(std::make_unique<LevelCommand>(0, bLevel, 0.0f), cAction).name, "Level");
  // The preset button keeps its rect for the zone hit tests.
  EXPECT_EQ(h.attach(std::make_unique<PresetButton>(), cPreset).rect, kLayout.control(cPreset).rect);
}

}  // namespace
}  // namespace quillframe_model::binding
