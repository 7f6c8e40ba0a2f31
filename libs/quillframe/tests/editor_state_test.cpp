/*
 * Tests the editor state that joins the faceplate, the parameter model, the controller and the
 * engine link, using the fixture's recording link to see what reaches the engine. Gestures are
 * driven through the controller with flush_engine after each step, so events arrive in order. The
 * checks cover construction and its fatal checks, undo and redo, and host values arriving through
 * pump or handle_host. They also cover the change log kept for attached views, page switching, UI
 * state save and restore, descriptions, level matching, meter sources and widget factories.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "editor_fixture.h"
#include "quillframe-model/binding_described.h"

namespace quillframe::test {
namespace {

namespace g = quillframe_core::gesture;
using quillframe_model::controller::HostChange;

// Runs a full drag on control c: start, one move per dy, then end. Flushing after each step makes
// the engine see gesture begin, each set and gesture end in that order.
void drag(editor::EditorState& s, quillframe_core::layout::ControlId c, std::initializer_list<float> dys) {
  s.controller().handle_control(s.model(), c, g::DragStart{});
  s.flush_engine();
  for (float dy : dys) {
    s.controller().handle_control(s.model(), c, g::Drag{{}, {0, dy}, {}});
    s.flush_engine();
  }
  s.controller().handle_control(s.model(), c, g::DragEnd{c, {}});
  s.flush_engine();
}

// Product state builders hand the state back by value.
static_assert(std::is_move_constructible_v<editor::EditorState>);

TEST(EditorState, ConstructionShowsPageZeroOfEveryGroupFirst) {
  Editor e;
  EXPECT_EQ(e.take_sent(), (std::vector{EngineEvent::show_page(0, 0), EngineEvent::show_page(1, 0)}));
  EXPECT_EQ(e.state.pages(), (std::vector<std::uint16_t>{0, 0}));
  // controls_of maps a parameter to the controls bound to it: param 0 to control 0, while Sync,
  // param 2, has none.
  EXPECT_EQ(e.state.controls_of()[0], (std::vector<quillframe_core::layout::ControlId>{0}));
  EXPECT_TRUE(e.state.controls_of()[2].empty());
  EXPECT_FALSE(e.state.host_flush());
}

TEST(EditorStateDeath, MisboundControlsStopConstruction) {
  auto short_list = bindings();
  // Five bindings for six controls is fatal.
  short_list.pop_back();
  EXPECT_DEATH(editor::EditorState(kLayout, kSpecs, std::move(short_list), std::make_unique<RecordingLink>(
                                                                               std::make_shared<Recorded>())),
               "one binding per control is required");
  auto beyond = bindings();
  // Param 9 is past the four specs; the message names the control by its SVG id.
  beyond[0] = std::make_unique<quillframe_model::binding::ParamKnob>(9);
  EXPECT_DEATH(editor::EditorState(kLayout, kSpecs, std::move(beyond),
                                   std::make_unique<RecordingLink>(std::make_shared<Recorded>())),
               "control \"knob.cutoff\" is bound to param 9");
}

TEST(EditorState, SvgIds) {
  Control radio{{}, "x", nullptr, ControlKind::radio("wave", 2), 0, std::nullopt};
  // An SVG id is the control kind followed by its name; a radio also carries its group and index.
  EXPECT_EQ(editor::svg_id(radio), "radio.wave.2");
  EXPECT_EQ(editor::svg_id(kControls[4]), "tab.fx1");
  EXPECT_EQ(editor::svg_id(kControls[2]), "preset.name");
}

TEST(EditorState, KnobDragSendsGestureInOrderAndMarksModifiedOnce) {
  Editor e;
  e.take_sent();
  // Two moves of -20 lift Cutoff from 0.5 to 0.7, so 20 px upward adds 0.1. The whole gesture is
  // one undo step and marks the preset modified.
  drag(e.state, 0, {-20, -20});
  const auto sent = e.take_sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], EngineEvent::gesture_begin(0));
  EXPECT_EQ(sent[1].tag, EngineEvent::Tag::SetParam);
  EXPECT_EQ(sent[2].tag, EngineEvent::Tag::SetParam);
  EXPECT_FLOAT_EQ(sent[2].value, e.state.model().value(0));
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.7f);
  EXPECT_EQ(sent[3], EngineEvent::gesture_end(0));
  EXPECT_TRUE(e.state.host_flush());
  EXPECT_TRUE(e.state.presets().modified);
  EXPECT_EQ(e.state.model().undo_stack().done.size(), 1u);

  // Undo goes out like an edit of the user's.
  e.state.take_host_flush();
  EXPECT_TRUE(e.state.undo());
  const auto undone = e.take_sent();
  ASSERT_FALSE(undone.empty());
  EXPECT_EQ(undone.front(), EngineEvent::gesture_begin(0));
  EXPECT_TRUE(e.state.host_flush());
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.5f);
  EXPECT_TRUE(e.state.redo());
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.7f);
  // After one redo the redo history is empty, so a second redo fails.
  EXPECT_FALSE(e.state.redo());
}

TEST(EditorState, HostValuesTakenByPumpAreAppliedWithoutUndoAndNeverSentBack) {
  Editor e;
  e.take_sent();
  // Index 99 names no parameter and is skipped, so pump reports 2 applied changes.
  e.rec->host = {{0, 0.25f}, {3, 2.0f}, {99, 1.0f}};
  EXPECT_EQ(e.state.pump(), 2u);
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.25f);
  EXPECT_FLOAT_EQ(e.state.model().value(3), 2.0f);
  EXPECT_TRUE(e.take_sent().empty());
  EXPECT_FALSE(e.state.host_flush());
  EXPECT_FALSE(e.state.presets().modified);
  EXPECT_TRUE(e.state.model().undo_stack().done.empty());
  EXPECT_EQ(e.state.pump(), 0u);
}

TEST(EditorState, HostAutomationWithNoViewOpenKeepsTheLogCompact) {
  Editor e;
  // 5000 host changes with no view attached leave nothing held in the change log.
  for (int i = 0; i < 5000; ++i) {
    e.rec->host = {{0, (i % 100) / 100.0f}};
    e.state.pump();
  }
  EXPECT_EQ(e.state.model().log().held(), 0u);
  auto view = e.state.attach_view();
  e.rec->host = {{0, 0.5f}};
  e.state.pump();
  EXPECT_EQ(e.state.model().log().held(), 1u) << "an open view still gets to read what changed";
  int seen = 0;
  EXPECT_TRUE(e.state.view_changes(view, [&](const auto&) { ++seen; }));
  EXPECT_EQ(seen, 1);
  // Reading marks the changes seen by this view. The next pump drops them from the log because
  // every attached view has read them.
  EXPECT_FALSE(e.state.has_view_changes(view));
  e.state.pump();
  EXPECT_EQ(e.state.model().log().held(), 0u) << "read by every view";
}

TEST(EditorState, WholeStateFromTheHostLoadsAllValuesInOneStep) {
  Editor e;
  drag(e.state, 0, {-20});
  e.take_sent();
  e.state.take_host_flush();
  // The whole state names only params 1 and 3, and the others load their defaults. Cutoff goes
  // from the dragged 0.6 back to 0.5, and Sync to 0.
  e.state.handle_host(HostChange{HostChange::State{{{1, 2.0f}, {3, 3.0f}}}});
  EXPECT_TRUE(e.take_sent().empty());
  ASSERT_EQ(e.rec->loads.size(), 1u);
  EXPECT_EQ(e.rec->loads[0], (std::vector<float>{0.5f, 2.0f, 0.0f, 3.0f}));
  EXPECT_TRUE(e.state.host_flush());
  // The loaded state cannot be undone.
  EXPECT_FALSE(e.state.undo());
  // A single host value is not handed over as a whole set.
  e.state.handle_host(HostChange{HostChange::Value{0, 0.1f}});
  EXPECT_EQ(e.rec->loads.size(), 1u);
  EXPECT_TRUE(e.take_sent().empty());
}

TEST(EditorState, ShowPageSendsOnlyChangesAndLeavesTheHostFlushAlone) {
  Editor e;
  e.take_sent();
  e.state.show_page(1, 1);
  // show_page sends only when the page really changes and counts each such change in page_changes.
  EXPECT_EQ(e.take_sent(), std::vector{EngineEvent::show_page(1, 1)});
  EXPECT_EQ(e.state.page_changes(), 1u);
  EXPECT_FALSE(e.state.host_flush());
  e.state.show_page(1, 1);
  EXPECT_TRUE(e.take_sent().empty());
  EXPECT_EQ(e.state.page_changes(), 1u);
  // Group 0 has only pages 0 and 1.
  EXPECT_DEATH(e.state.show_page(0, 2), "page group fx has no page 2");
}

TEST(EditorState, UiStateRoundTrip) {
  Editor e;
  // A fresh state saves only each group's page; preset fields appear once they are set.
  EXPECT_EQ(e.state.ui_state(), (editor::UiPairs{{"page.fx", "0"}, {"page.osc", "0"}}));

  e.state.show_page(1, 1);
  e.state.presets().name = "Warm Pad";
  e.state.presets().comment = "soft";
  e.state.presets().place = browser::Place::user("Pads");
  e.state.presets().modified = true;
  const auto pairs = e.state.ui_state();
  EXPECT_EQ(pairs, (editor::UiPairs{{"page.fx", "0"},
                                    {"page.osc", "1"},
                                    {"preset.name", "Warm Pad"},
                                    {"preset.comment", "soft"},
                                    {"preset.place", "user:Pads"},
                                    {"preset.modified", "1"}}));

  Editor other;
  // Restoring into a second editor reproduces the same pairs.
  other.state.restore_ui_state(pairs);
  EXPECT_EQ(other.state.ui_state(), pairs);

  // Restoring clears what the pairs do not name.
  other.state.restore_ui_state({});
  EXPECT_FALSE(other.state.presets().name);
  EXPECT_FALSE(other.state.presets().comment);
  EXPECT_FALSE(other.state.presets().place);
  EXPECT_FALSE(other.state.presets().modified);
  EXPECT_EQ(other.state.pages()[1], 1);  // pages stay as they are
}

TEST(EditorState, RestoreIgnoresUnknownAndHostileValues) {
  struct Case {
    std::string value;
    std::uint16_t page;
  };
  // page.osc accepts "+1" as 1. A negative, trailing junk, a number past 16 bits, page 2 of a
  // two-page group, an empty string or a bare sign each leave page 0. Unknown keys are ignored.
  for (const Case& c : std::vector<Case>{{"+1", 1}, {"-1", 0}, {"1x", 0}, {"70000", 0}, {"2", 0}, {"", 0}, {"+", 0}}) {
    Editor e;
    e.state.restore_ui_state({{"page.osc", c.value}, {"page.nope", "1"}, {"weird", "1"}, {"page.", "1"}});
    EXPECT_EQ(e.state.pages(), (std::vector<std::uint16_t>{0, c.page})) << c.value;
  }

  struct PlaceCase {
    std::string value;
    std::optional<browser::Place> place;
  };
  static constexpr std::array<quillframe_model::preset::FactoryPreset, 1> kFactory = {{{"Bass", "Sub", ""}}};
  // "user:" with nothing after it is the root user place, and surrounding spaces are trimmed.
  // Names with .. or a slash, an unprefixed name, and a factory place with no factory list are all
  // refused.
  for (const auto& c : std::vector<PlaceCase>{
           {"user:", browser::Place::user()},
           {"user:Pads", browser::Place::user("Pads")},
           {"user: Pads ", browser::Place::user("Pads")},
           {"user:../etc", std::nullopt},
           {"user:a/b", std::nullopt},
           {"factory:Bass", std::nullopt},  // no factory list yet
           {"Bass", std::nullopt},
       }) {
    Editor e;
    e.state.restore_ui_state({{"preset.place", c.value}});
    EXPECT_EQ(e.state.presets().place, c.place) << c.value;
  }
  Editor e;
  // With a factory list set, factory:Bass resolves to that list's own entry, down to the same
  // string data. "yes" is not read as modified, and an unknown factory folder clears the place.
  e.state.set_presets(nullptr, kFactory);
  e.state.restore_ui_state({{"preset.place", "factory:Bass"}, {"preset.modified", "yes"}});
  ASSERT_TRUE(e.state.presets().place);
  EXPECT_EQ(e.state.presets().place->factory_place()->folder.data(), kFactory[0].folder.data());
  EXPECT_FALSE(e.state.presets().modified);
  e.state.restore_ui_state({{"preset.place", "factory:Keys"}});
  EXPECT_FALSE(e.state.presets().place);
}

TEST(EditorState, DescribeAsksTheBindingThenThePresetCommentThenTheParameter) {
  Editor e;
  // Knobs describe as name, two spaces, then the formatted value. The preset control uses the
  // preset comment when there is one, and the unbound meter has no description.
  EXPECT_EQ(e.state.describe(0), "Cutoff  0.50");
  EXPECT_EQ(e.state.describe(1), "Shape  Sine");
  EXPECT_EQ(e.state.describe(2), std::nullopt);
  e.state.presets().comment = "a soft pad";
  EXPECT_EQ(e.state.describe(2), "a soft pad");
  EXPECT_EQ(e.state.describe(3), std::nullopt);
}

TEST(EditorState, MatchLevelRefusesSilentlyAndOtherwiseSetsTheGain) {
  Editor e;
  e.take_sent();
  // Each call here is refused and sends nothing: first with no peak set, then with a peak of
  // 0.0005, NaN on both channels, and an unknown parameter 99.
  EXPECT_FALSE(e.state.match_level(4, 3, 0.0f));
  e.state.live().engine_peaks[0] = {0.0005f, 0.0f};
  EXPECT_FALSE(e.state.match_level(0, 3, 0.0f));
  e.state.live().engine_peaks[0] = {NAN, NAN};
  EXPECT_FALSE(e.state.match_level(0, 3, 0.0f));
  e.state.live().engine_peaks[0] = {NAN, 0.5f};
  EXPECT_FALSE(e.state.match_level(0, 99, 0.0f));
  EXPECT_TRUE(e.take_sent().empty());
  // With peaks {NaN, 0.5}, the 0.5 channel is used: -6 dB is 10^(-6/20) ≈ 0.501, and divided by
  // 0.5 that gives a gain of about 1.002. It is sent as begin, set and end, and kept as one undo
  // step.
  EXPECT_TRUE(e.state.match_level(0, 3, -6.0f));
  EXPECT_NEAR(e.state.model().value(3), std::pow(10.0f, -6.0f / 20.0f) / 0.5f, 1e-6);
  EXPECT_EQ(e.take_sent().size(), 3u);
  EXPECT_EQ(e.state.model().undo_stack().done.size(), 1u);
}

TEST(EditorState, MeterSlotsAndWidgetFactories) {
  Editor e;
  // Only the meter control 3 has a reading, and its slot is meters[0].
  EXPECT_TRUE(e.state.meter_reading(3));
  EXPECT_FALSE(e.state.meter_reading(0));
  e.state.live().meters[0].reading.channels = 2;
  e.state.live().meters[0].changes = 7;
  e.state.live().meters[0].ballistics.channels = 2;
  // Changing the source resets the ballistics but keeps the reading and the change count.
  e.state.set_meter_source(3, editor::live::MeterSource::engine_pair(5));
  EXPECT_EQ(e.state.live().meters[0].ballistics, editor::live::Ballistics{});
  EXPECT_EQ(e.state.live().meters[0].changes, 7u);
  EXPECT_EQ(e.state.meter_reading(3)->channels, 2u);
  EXPECT_DEATH(e.state.set_meter_source(0, editor::live::MeterSource::output()), "control 0 is not a meter");

  int built = 0;
  e.state.set_widget(1, [&](editor::EditorState&) {
    built = 1;
    return nullptr;
  });
  // A second factory for the same control replaces the first rather than adding an entry.
  e.state.set_widget(1, [&](editor::EditorState&) {
    built = 2;
    return nullptr;
  });
  ASSERT_EQ(e.state.widgets().size(), 1u);
  e.state.widgets()[0].second(e.state);
  EXPECT_EQ(built, 2);
}

}  // namespace
}  // namespace quillframe::test
