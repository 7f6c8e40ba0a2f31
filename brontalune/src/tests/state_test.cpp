/*
 * Tests the editor state that state() builds around an engine link. Each faceplate control gets
 * its binding, the model holds one value per parameter row, and controls_of tells which controls
 * repaint when a parameter changes. The presets carry the app info, a flavour picker and the
 * randomiser. CountingLink keeps every event sent through it in a shared Sent, so a test that
 * still holds that Sent can count events after the link has moved into the state.
 */
#include <gtest/gtest.h>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/controls.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/faceplate.h"
#include "brontalune/src/flavour.h"
#include "brontalune/src/random_sound.h"
#include "brontalune/src/state.h"
#include "quillframe-model/binding_preset_command.h"

namespace brontalune {
namespace {

namespace g = quillframe_core::gesture;

struct Sent {
  std::vector<quillframe_bridge::event::EngineEvent> events;
};

// Records sends and ignores host polling and loads, so only events sent by the state are counted.
class CountingLink final : public quillframe_bridge::link::EngineLink {
 public:
  explicit CountingLink(std::shared_ptr<Sent> sent) : sent_(std::move(sent)) {}
  void send(const quillframe_bridge::event::EngineEvent& e) override { sent_->events.push_back(e); }
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}

 private:
  std::shared_ptr<Sent> sent_;
};

// Callers that need the sent events pass their own Sent; others get a fresh one that nothing
// reads.
quillframe::editor::EditorState fresh(std::shared_ptr<Sent> sent = std::make_shared<Sent>()) {
  return state(std::make_unique<CountingLink>(std::move(sent)));
}

TEST(State, AttachesEveryBindingToItsControl) {
  auto sent = std::make_shared<Sent>();
  auto s = fresh(sent);
  ASSERT_EQ(s.controller().bindings.size(), faceplate::CONTROL_COUNT);
  EXPECT_EQ(&s.layout(), &faceplate::LAYOUT);
  EXPECT_EQ(s.model().size(), PARAMS.size());
  EXPECT_NE(dynamic_cast<editor::EditorBinding*>(s.controller().bindings[20].get()), nullptr);
  // The seed display repaints with the seed, the curve editor with any curve parameter.
  EXPECT_EQ(s.controls_of()[63], (std::vector<quillframe_core::layout::ControlId>{5}));
  EXPECT_EQ(s.controls_of()[100], (std::vector<quillframe_core::layout::ControlId>{20}));
  EXPECT_EQ(s.controls_of()[34], (std::vector<quillframe_core::layout::ControlId>{57, 73}));
  // Building the state sends exactly two events.
  EXPECT_EQ(sent->events.size(), 2u) << "page 0 of both page groups";
  ASSERT_TRUE(s.presets().app);
  EXPECT_EQ(s.presets().app->product, "Brontalune");
  EXPECT_EQ(s.presets().app->version, "0.1.7");
  EXPECT_EQ(s.describe(4), "Random: a new sound from one of nine flavours");
}

TEST(StateDeathTest, AMisboundControlStopsTheStart) {
  auto bindings = controls::controls(quillframe_base::make_shared_cell<editor::View>()).into_array();
  std::swap(bindings[22], bindings[28]);  // a fader's binding on a knob and back
  // The control kinds are checked at construction, so building the state with swapped bindings
  // must end the process with this message.
  EXPECT_DEATH(quillframe::editor::EditorState(faceplate::LAYOUT, PARAMS, std::move(bindings),
                                               std::make_unique<CountingLink>(std::make_shared<Sent>())),
               "control \"fader.amp_attack\" is a fader but is bound with ParamKnob");
}

TEST(State, FreshStateEditsCurveAOfOscillatorOne) {
  auto s = fresh();
  // Drag the start handle of the editor up by a quarter of the area height:
  // the edit lands on oscillator 1, side A.
  const auto start_y = 142 + (1 - s.model().value(84)) / 2 * 176;
  s.controller().handle_control(s.model(), 20, g::Press{{}, {36, start_y}, quillframe_core::input::PointerButton::Left});
  s.controller().handle_control(s.model(), 20, g::DragStart{{}, {36, start_y}});
  s.controller().handle_control(s.model(), 20, g::Drag{{}, {0, -1}, {36, start_y - 1}});
  s.controller().handle_control(s.model(), 20, g::DragEnd{});
  // After a one-pixel upward drag, parameter 84 differs from its default while 84 + 37 keeps its
  // own, and the whole gesture makes one undo step.
  EXPECT_NE(s.model().value(84), PARAMS[84].default_value);
  EXPECT_EQ(s.model().value(84 + 37), PARAMS[84 + 37].default_value);
  EXPECT_EQ(s.model().undo_stack().done.size(), 1u);
}

TEST(State, RandomKindIsTheFlavourTheRandomiserBuilds) {
  auto s = fresh();
  ASSERT_TRUE(s.presets().random_kind);
  ASSERT_TRUE(s.presets().randomiser);
  const auto defaults = s.model().values();
  const std::vector<float> base(defaults.begin(), defaults.end());
  for (std::uint32_t v : {0u, 1u, 2u, 77u, 12345u, 0x1FFFFFFu}) {
    const quillframe::random::Seed seed{v};
    const std::uint64_t kind = s.presets().random_kind(seed);
    // random_kind must name one of the nine flavours, and the randomiser, given the same seed,
    // must build a sound of that flavour.
    ASSERT_LT(kind, 9u);
    auto rng = seed.rng();
    const auto sound = s.presets().randomiser(rng, base, base);
    EXPECT_EQ(sound.category, random::Flavour::from_index(kind).name()) << v;
  }
}

}  // namespace
}  // namespace brontalune
