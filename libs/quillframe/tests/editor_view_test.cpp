/*
 * Drives an EditorView through render, tick and handle calls on an editor state built from the
 * shared fixture's layout and specs. The tests check the panel stack, cursor, tooltip, damage
 * rectangles, preset status and the events sent to the engine link. Test doubles stand in for the
 * outside world: Flat gives a one-colour faceplate, TracingLink and TracingIo append to a shared
 * Trace so that one tick's step order can be compared, and ScriptedPanel returns replies queued in
 * a Script while recording each input. The telemetry test instead joins a native bridge to a sine
 * engine, so meter and scope data travel the whole path.
 */
#include "quillframe/editor_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "quillframe-bridge/native.h"
#include "quillframe/dialog.h"
#include "quillframe/editor.h"
#include "quillframe/preset_io.h"
#include "quillframe/store_memory.h"

namespace quillframe::test {
namespace {

namespace in = quillframe_core::input;
using editor::EditorView;
using quillframe_core::cursor::CursorShape;
using quillframe_core::geom::IRect;
using quillframe_core::geom::Rect;
using quillframe_core::paint::Pixmap;
using quillframe_model::request::Request;

// A faceplate image of one colour at any scale.
class Flat final : public quillframe_core::raster::RasterSource {
 public:
  // Reports the layout's size, while faceplate() sizes its pixmap from the fixed 1120 x 570 times
  // the scale.
  quillframe_core::geom::Size size() const override { return kLayout.size; }
  const Pixmap& faceplate(float scale) override {
    // The pixmap is rebuilt only on the first call or when the scale changes; for example, scale
    // 1.5 gives ceil(1680) x ceil(855), and scale 2 gives 2240 x 1140.
    if (!pixmap_ || scale != scale_) {
      pixmap_ = Pixmap::create(static_cast<std::uint32_t>(std::ceil(1120 * scale)),
                               static_cast<std::uint32_t>(std::ceil(570 * scale)));
      pixmap_->fill({40, 40, 44, 255});
      scale_ = scale;
    }
    return *pixmap_;
  }

 private:
  std::optional<Pixmap> pixmap_;
  // Starts at 0, but the empty pixmap_ forces the first build whatever scale is asked for.
  float scale_ = 0;
};

// What each step of a tick touched, in order.
using Trace = std::shared_ptr<std::vector<std::string>>;

// Stores sent events in the shared Recorded, logs "pump" and "telemetry" to the trace when those
// steps run, ignores loads and returns a null telemetry reader.
class TracingLink final : public quillframe_bridge::link::EngineLink {
 public:
  TracingLink(std::shared_ptr<Recorded> r, Trace t) : r_(std::move(r)), t_(std::move(t)) {}
  void send(const EngineEvent& e) override { r_->sent.push_back(e); }
  void poll_host(quillframe_bridge::link::HostSink) override { t_->push_back("pump"); }
  void load(std::span<const float>) override {}
  quillframe_bridge::telemetry::TelemetryReader* telemetry() override {
    t_->push_back("telemetry");
    return nullptr;
  }

 private:
  std::shared_ptr<Recorded> r_;
  Trace t_;
};

// Logs "io" on every take_event call and yields one Exported result for each time exported_ is
// set, then nothing.
class TracingIo final : public quillframe::presets::PresetIo {
 public:
  explicit TracingIo(Trace t) : t_(std::move(t)) {}
  void export_file(std::string_view, std::string_view) override {}
  void import_file() override {}
  std::optional<quillframe::presets::IoEvent> take_event() override {
    t_->push_back("io");
    // One-shot: clearing the flag makes the next call in the same tick return nothing, which is
    // why the trace shows two "io" entries but only one status.
    if (!exported_) return std::nullopt;
    exported_ = false;
    return quillframe::presets::IoEvent{quillframe::presets::IoEvent::Exported{"lib.presetbank"}};
  }
  // Public so that a test can arm one export result before a tick.
  bool exported_ = false;

 private:
  Trace t_;
};

// A panel whose answers a test sets, recording what it was asked.
struct Script {
  // Made here so that the panel, the link and the file I/O can all append to one list once the
  // test copies script->trace into them.
  Trace trace = std::make_shared<std::vector<std::string>>();
  std::vector<panel::Reply> replies;  // for input, front first; Handled when empty
  // One entry per input call, as the panel's name, a colon and the index of the raw event's
  // variant kind.
  std::vector<std::string> inputs;
};

// Panel with a fixed rectangle, a Text cursor and text focus; poll and update only log to the
// trace, and input is answered from the Script.
class ScriptedPanel final : public panel::Panel {
 public:
  ScriptedPanel(std::shared_ptr<Script> s, Rect r, std::string name = "p")
      : s_(std::move(s)), r_(r), name_(std::move(name)) {}
  Rect rect() const override { return r_; }
  void draw(Pixmap&, const quillframe_core::paint::Transform&) override {}
  CursorShape cursor(float, float) const override { return CursorShape::Text; }
  panel::Reply input(const in::RawEvent& e, editor::EditorState&) override {
    // Recorded before any reply is taken, so calls answered by the Handled default also show up.
    s_->inputs.push_back(name_ + ":" + std::to_string(e.kind.index()));
    if (s_->replies.empty()) return panel::Reply::handled();
    // The queue is front-first: the reply is moved out and then erased, so each queued reply
    // answers exactly one input.
    panel::Reply r = std::move(s_->replies.front());
    s_->replies.erase(s_->replies.begin());
    return r;
  }
  bool takes_text() const override { return true; }
  panel::Reply poll(editor::EditorState&) override {
    s_->trace->push_back("poll");
    return panel::Reply::ignored();
  }
  panel::Refresh update(const editor::EditorState&) override {
    s_->trace->push_back("update");
    return {panel::Refresh::Nothing{}};
  }

 private:
  std::shared_ptr<Script> s_;
  Rect r_;
  std::string name_;
};

// Each helper wraps one raw event kind at a point with its timestamp t; pointer presses and
// releases use the left button.
in::RawEvent press(float x, float y, double t) { return {in::raw::Press{{}, {x, y}, in::PointerButton::Left}, t}; }
in::RawEvent release(float x, float y, double t) {
  return {in::raw::Release{{}, {x, y}, in::PointerButton::Left}, t};
}
in::RawEvent move(float x, float y, double t) { return {in::raw::Move{{}, {x, y}}, t}; }
in::RawEvent wheel(float x, float y, double t) { return {in::raw::Wheel{{}, {x, y}, {0, 1}}, t}; }
in::RawEvent key(in::Key k, double t) { return {in::raw::Key{k, {}, true}, t}; }

// Member order matters: view is built from e.state, so e must be constructed first, and pixmap
// matches the faceplate at scale 1.
struct ViewFixture {
  Editor e;
  EditorView view{e.state, std::make_unique<Flat>()};
  Pixmap pixmap = Pixmap::create(1120, 570).value();

  std::vector<IRect> render() { return view.render(e.state, pixmap); }
  // The Edit lives only for this call, so each request is made in its own UI-origin edit, which
  // has ended before the test ticks.
  void request(Request r) {
    quillframe_model::model::Edit edit(e.state.model(), quillframe_model::model::Origin::Ui);
    edit.request(r);
  }
};

TEST(EditorView, TickRunsItsStepsInOrder) {
  auto script = std::make_shared<Script>();
  Trace trace = script->trace;
  auto rec = std::make_shared<Recorded>();
  // Built by hand rather than through the fixture, so that the link shares the panel's trace.
  editor::EditorState state{kLayout, kSpecs, bindings(), std::make_unique<TracingLink>(rec, trace)};
  auto io = std::make_shared<TracingIo>(trace);
  state.set_preset_io(io);
  // The factory logs "factory", so the trace shows that the panel is built while the request is
  // dispatched inside the tick.
  state.set_panel(0, [&](editor::EditorState&) {
    trace->push_back("factory");
    return std::make_unique<ScriptedPanel>(script, Rect{100, 100, 200, 100});
  });
  EditorView view(state, std::make_unique<Flat>());
  // Snapshot taken before the tick, so the check below can show that the first tick XORs the
  // clock's bit pattern into the seed.
  const std::uint64_t rng = state.presets().rng;
  {
    // The inner scope ends the edit before the tick, so the Panel request is waiting when the tick
    // dispatches.
    quillframe_model::model::Edit edit(state.model(), quillframe_model::model::Origin::Ui);
    edit.request(quillframe_model::request::Panel{0});
  }
  // Arms one export result, which this tick's io step turns into the status line.
  io->exported_ = true;
  // Setup calls, including building the view, are cleared so that only the tick's own steps are
  // compared.
  trace->clear();

  view.tick(state, 1234.5);

  // The request opens the panel in the first dispatch (which syncs), the file
  // result is taken, the new top panel is polled, host values are pumped, the
  // telemetry is read and the final sync updates the panel.
  EXPECT_EQ(*trace, (std::vector<std::string>{"factory", "update", "io", "io", "poll", "pump", "telemetry", "update"}));
  // Worked: the new seed is the old seed XOR std::bit_cast<std::uint64_t>(1234.5), the exact bits
  // of the first tick's time.
  EXPECT_EQ(state.presets().rng, rng ^ std::bit_cast<std::uint64_t>(1234.5));
  EXPECT_EQ(state.now(), 1234.5);
  EXPECT_EQ(view.panel_count(), 1u);
  // The file name is wrapped in curly quotes.
  EXPECT_EQ(state.presets().status, "Exported \u201clib.presetbank\u201d");
  EXPECT_EQ(view.status(), state.presets().status);

  // Only the first tick mixes the clock in; the status expires 1500 ms on.
  view.tick(state, 2000);
  EXPECT_EQ(state.presets().rng, rng ^ std::bit_cast<std::uint64_t>(1234.5));
  EXPECT_TRUE(state.presets().status);
  // 1234.5 + 1500 = 2734.5, the first time at which the status is gone; the 2000 ms tick, only
  // 765.5 ms on, still kept it.
  view.tick(state, 1234.5 + 1500);
  EXPECT_FALSE(state.presets().status);
  EXPECT_FALSE(view.status());
}

TEST(EditorView, RepliesOpenReplaceAndCloseThePanelStack) {
  ViewFixture f;
  auto s = std::make_shared<Script>();
  const Rect r{100, 100, 300, 200};
  f.view.open_panel(f.e.state, std::make_unique<ScriptedPanel>(s, r, "a"));
  ASSERT_EQ(f.view.panel_count(), 1u);
  EXPECT_EQ(f.view.top_panel_rect(), r);

  // height is the panel count expected after the case's reply, because the stack carries over from
  // one case to the next.
  struct Case {
    const char* what;
    std::function<panel::Reply()> reply;
    std::size_t height;
  };
  const Rect r2{150, 150, 100, 100};
  // Worked stack: a; open pushes b (2); replace swaps b for c (2); close pops c (1);
  // open-then-close keeps the open and pushes d (2).
  const Case cases[] = {
      {"ignored", [] { return panel::Reply::ignored(); }, 1},
      {"handled", [] { return panel::Reply::handled(); }, 1},
      {"repaint", [] { return panel::Reply::repaint({{110, 110, 5, 5}}); }, 1},
      {"open", [&] { return panel::Reply::open(std::make_unique<ScriptedPanel>(s, r2, "b")); }, 2},
      {"replace", [&] { return panel::Reply::replace(std::make_unique<ScriptedPanel>(s, r2, "c")); }, 2},
      {"close", [] { return panel::Reply::close(); }, 1},
      {"open and close", [&] {
         return panel::Reply::open(std::make_unique<ScriptedPanel>(s, r2, "d")).and_then(panel::Reply::close());
       }, 2},
  };
  // Each press gets a timestamp 10 ms later than the previous one.
  double t = 10;
  for (const auto& c : cases) {
    // Exactly one reply is queued per case, so the press consumes it and leaves the queue empty.
    s->replies.clear();
    s->replies.push_back(c.reply());
    // Rendering before each press flushes earlier damage, which the exact damage check at the end
    // relies on.
    f.render();
    f.view.handle(f.e.state, press(160, 160, t += 10));
    EXPECT_EQ(f.view.panel_count(), c.height) << c.what;
  }
  // The names show which panel was on top at each press: a for the first four cases, then b, then
  // c, and a again after c was closed.
  EXPECT_EQ(s->inputs, (std::vector<std::string>{"a:1", "a:1", "a:1", "a:1", "b:1", "c:1", "a:1"}));
  // The repaint reply damaged exactly its rectangle; a handled one the panel.
  s->replies.push_back(panel::Reply::repaint({{160, 160, 4, 4}}));
  f.render();
  f.view.handle(f.e.state, press(160, 160, t += 10));
  EXPECT_EQ(f.view.compositor().damage_list(), (std::vector<IRect>{{160, 160, 4, 4}}));
}

TEST(EditorView, PressOutsideOrEscapeClosesTheTopPanelAndReachesNoControl) {
  ViewFixture f;
  auto s = std::make_shared<Script>();
  // The panel spans x 500 to 800, so every event at (30, 30) falls outside it.
  auto open = [&] { f.view.open_panel(f.e.state, std::make_unique<ScriptedPanel>(s, Rect{500, 100, 300, 200})); };
  f.e.take_sent();

  open();
  f.view.handle(f.e.state, wheel(30, 30, 1));  // over the cutoff knob, outside the panel: dropped
  EXPECT_EQ(f.view.panel_count(), 1u);
  EXPECT_TRUE(s->inputs.empty());
  f.view.handle(f.e.state, move(30, 30, 2));  // moves go to the panel wherever they are
  // A press outside closes the top panel and is consumed, so the release that follows finds no
  // drag to finish.
  f.view.handle(f.e.state, press(30, 30, 3));
  EXPECT_EQ(f.view.panel_count(), 0u);
  f.view.handle(f.e.state, release(30, 30, 4));
  // Knob 0 keeps its starting 0.5.
  EXPECT_EQ(f.e.state.model().value(0), 0.5f);
  EXPECT_TRUE(f.e.take_sent().empty()) << "the knob under the press saw nothing";

  open();
  // The character key reaches the text-taking panel, while Escape closes the panel without being
  // passed to it.
  f.view.handle(f.e.state, key(in::Key::character(U'a'), 5));
  f.view.handle(f.e.state, key(in::Key::Escape, 6));
  EXPECT_EQ(f.view.panel_count(), 0u);
  // Only the move and the character key were delivered; the dropped wheel, the outside press and
  // Escape never reached the panel.
  EXPECT_EQ(s->inputs, (std::vector<std::string>{"p:3", "p:6"}));
}

TEST(EditorView, CursorAndTextFocusFollowTheTopPanel) {
  ViewFixture f;
  // Without a panel the view takes no text.
  EXPECT_FALSE(f.view.takes_text());
  f.view.handle(f.e.state, move(30, 30, 1));
  EXPECT_EQ(f.view.cursor(f.e.state), CursorShape::ResizeVertical) << "a knob without a preference";
  f.view.handle(f.e.state, move(100, 70, 2));
  EXPECT_EQ(f.view.cursor(f.e.state), CursorShape::PointingHand) << "the preset control";
  auto s = std::make_shared<Script>();
  // The panel covers x 90 to 140 and y 60 to 110, which contains the last pointer position (100,
  // 70), so the panel's Text cursor wins at once.
  f.view.open_panel(f.e.state, std::make_unique<ScriptedPanel>(s, Rect{90, 60, 50, 50}));
  EXPECT_TRUE(f.view.takes_text());
  EXPECT_EQ(f.view.cursor(f.e.state), CursorShape::Text);
  // Outside the open panel the cursor is a plain Arrow, not the knob's vertical-resize shape seen
  // earlier at the same point.
  f.view.handle(f.e.state, move(30, 30, 3));
  EXPECT_EQ(f.view.cursor(f.e.state), CursorShape::Arrow);
}

TEST(EditorView, KnobDragThroughHandleSendsGestureAndValuesToTheLinkAndTheModel) {
  ViewFixture f;
  f.render();
  f.e.take_sent();
  // The pointer is moved onto the knob before pressing, as a host would send it.
  f.view.handle(f.e.state, move(30, 30, 0));
  f.view.handle(f.e.state, press(30, 30, 10));
  // Moving up from y 30 to 10 raises the value.
  f.view.handle(f.e.state, move(30, 20, 20));
  f.view.handle(f.e.state, move(30, 10, 30));
  f.view.handle(f.e.state, release(30, 10, 40));
  const auto sent = f.e.take_sent();
  // At least a gesture begin, one SetParam and a gesture end.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent.front(), EngineEvent::gesture_begin(0));
  EXPECT_EQ(sent.back(), EngineEvent::gesture_end(0));
  for (std::size_t i = 1; i + 1 < sent.size(); ++i)
    EXPECT_EQ(sent[i].tag, EngineEvent::Tag::SetParam) << i;
  EXPECT_GT(f.e.state.model().value(0), 0.5f);
  EXPECT_TRUE(f.e.state.presets().modified);
  // The whole drag becomes a single undo step.
  EXPECT_EQ(f.e.state.model().undo_stack().done.size(), 1u);
  // The knob is repainted, and nothing else but the preset field's changed mark.
  const auto drawn = f.render();
  ASSERT_FALSE(drawn.empty());
  // The first damaged rectangle overlaps the knob's rectangle at scale 1.
  EXPECT_TRUE(drawn.front().intersects(kLayout.control(0).rect.to_physical(1)));
}

TEST(EditorView, IdleTicksDrawNothing) {
  ViewFixture f;
  EXPECT_EQ(f.render().size(), 1u) << "the first render paints the frame";
  for (int i = 1; i <= 5; ++i) {
    // Ticks 16 ms apart, with no input and no engine data, leave nothing to repaint.
    f.view.tick(f.e.state, i * 16.0);
    EXPECT_TRUE(f.render().empty()) << i;
  }
}

TEST(EditorView, HoverHoldShowsTheTooltipAndDragKeepsItFollowingTheValue) {
  ViewFixture f;
  f.render();
  f.view.handle(f.e.state, move(30, 30, 0));
  // With the hover starting at 0 ms, there is no tip at 400 ms and there is one at 520 ms.
  f.view.tick(f.e.state, 400);
  EXPECT_FALSE(f.view.tip());
  f.view.tick(f.e.state, 520);
  ASSERT_TRUE(f.view.tip());
  // The tip text is the control's name, two spaces, then the value to two decimals.
  EXPECT_EQ(f.view.tip()->text, "Cutoff  0.50");
  // A one-pixel move hides the tip and restarts the hold.
  f.view.handle(f.e.state, move(31, 30, 530));
  f.view.tick(f.e.state, 540);
  EXPECT_FALSE(f.view.tip());

  // Pressing and dragging shows a pinned tip at once, without waiting for the hold.
  f.view.handle(f.e.state, press(31, 30, 600));
  f.view.handle(f.e.state, move(31, 10, 610));
  ASSERT_TRUE(f.view.tip());
  const std::string during = f.view.tip()->text;
  EXPECT_NE(during, "Cutoff  0.50");
  f.view.handle(f.e.state, move(31, 0, 620));
  EXPECT_NE(f.view.tip()->text, during) << "the pinned tooltip follows the drag";
  // Releasing the drag removes the pinned tip.
  f.view.handle(f.e.state, release(31, 0, 630));
  EXPECT_FALSE(f.view.tip());

  // An open panel hides it.
  f.view.handle(f.e.state, move(30, 30, 700));
  // 600 ms after the hover at 700, which is past the hold.
  f.view.tick(f.e.state, 1300);
  ASSERT_TRUE(f.view.tip());
  f.view.open_panel(f.e.state, std::make_unique<ScriptedPanel>(std::make_shared<Script>(), Rect{500, 100, 9, 9}));
  // The tick after a panel opens clears the tip.
  f.view.tick(f.e.state, 1310);
  EXPECT_FALSE(f.view.tip());
}

TEST(EditorView, RequestsShowPagesStepPresetsAndSave) {
  ViewFixture f;
  f.render();
  // A tab's press shows its page and lights the tab; a non-tab control does nothing.
  f.request(quillframe_model::request::ShowPage{0});
  f.view.tick(f.e.state, 1);
  EXPECT_EQ(f.e.state.pages()[0], 0u);
  // Pressing the tab at (250, 20) switches group 0 to page 1 at once, without a tick, and the
  // compositor shows the same page.
  f.view.handle(f.e.state, move(250, 20, 2));
  f.view.handle(f.e.state, press(250, 20, 3));
  EXPECT_EQ(f.e.state.pages()[0], 1u);
  EXPECT_EQ(f.view.compositor().shown()[0], 1u);

  // Without a store: stepping reports, saving in place opens the (absent) dialog.
  f.request(quillframe_model::request::PresetStep{true});
  f.view.tick(f.e.state, 10);
  EXPECT_EQ(f.e.state.presets().status, "No presets yet");
  // Knob 0 is moved to 0.9 first, so the reset to 0.5 and the cleared changed mark are both
  // visible.
  f.e.state.edit_once_plain(0, 0.9f);
  f.request(quillframe_model::request::PresetInit{});
  f.view.tick(f.e.state, 20);
  EXPECT_EQ(f.e.state.model().value(0), 0.5f);
  EXPECT_FALSE(f.e.state.presets().modified);

  f.e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  // With a user preset named Mine written, the save request is answered in the same tick with a
  // Saved status.
  ASSERT_TRUE(f.e.state.write_user_preset("Mine", std::nullopt));
  f.request(quillframe_model::request::PresetSave{});
  f.view.tick(f.e.state, 30);
  EXPECT_EQ(f.e.state.presets().status, "Saved \u201cMine\u201d");
  EXPECT_EQ(f.view.status(), f.e.state.presets().status);
  // The status survives 1499 ms and is gone at exactly 1500 ms.
  f.view.tick(f.e.state, 30 + 1499);
  EXPECT_TRUE(f.e.state.presets().status);
  f.view.tick(f.e.state, 30 + 1500);
  EXPECT_FALSE(f.e.state.presets().status);

  f.request(quillframe_model::request::PresetRandomise{});
  f.view.tick(f.e.state, 40);
  EXPECT_EQ(f.e.state.presets().name, "Random");

  // A level match sets the gain from engine meter pair 0: 0.25 of peak for -6 dB.
  f.e.state.live().engine_peaks[0] = {0.25f, 0.1f};
  // Both requests target parameter 3; the check shows that the pair-0 one decides the result:
  // 10^(-6/20) / 0.25 ≈ 0.501 / 0.25 ≈ 2.00.
  f.request(quillframe_model::request::MatchLevel{4, 3, -6});
  f.request(quillframe_model::request::MatchLevel{0, 3, -6});
  f.view.tick(f.e.state, 50);
  EXPECT_NEAR(f.e.state.model().value(3), std::pow(10.0f, -6.0f / 20) / 0.25f, 1e-4);
}

TEST(EditorView, MenuRequestOpensTheParametersMenuAndAPickSetsIt) {
  ViewFixture f;
  f.render();
  // Asks for the menu of parameter 1; the next tick opens it as a panel.
  f.request(quillframe_model::request::Menu{1, 1});
  f.view.tick(f.e.state, 1);
  ASSERT_EQ(f.view.panel_count(), 1u);
  const Rect menu = *f.view.top_panel_rect();
  // The last row ("Saw") sits at the bottom of the menu.
  f.view.handle(f.e.state, press(menu.x + menu.w / 2, menu.y + menu.h - 6, 2));
  f.view.handle(f.e.state, release(menu.x + menu.w / 2, menu.y + menu.h - 6, 3));
  EXPECT_EQ(f.view.panel_count(), 0u);
  // Picking the last row, "Saw", sets parameter 1 to 2.
  EXPECT_EQ(f.e.state.model().value(1), 2.0f);
}

TEST(EditorView, SaveOnAFactoryPresetAsksForANameAndAnExistingNameAsksToReplace) {
  ViewFixture f;
  f.e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  // The name is Deep but the place is the factory folder Bass, so saving cannot happen in place
  // and a naming dialog opens instead.
  f.e.state.set_preset_name("Deep");
  f.e.state.set_preset_place(editor::presets::Place::factory("Bass"));
  f.render();
  f.request(quillframe_model::request::PresetSave{});
  f.view.tick(f.e.state, 1);
  ASSERT_EQ(f.view.panel_count(), 1u);
  // Worked: x = 300 + (520 - 280) / 2 = 420 and y = 125 + (320 - 130) / 2 = 220, inside the
  // save-as area at (300, 125).
  EXPECT_EQ(f.view.top_panel_rect(), (Rect{420, 220, 280, 130})) << "centred over the 520 x 320 area";
  EXPECT_TRUE(f.view.takes_text());
  // Enter accepts the name already shown, Deep, which saves and moves the preset to a user place.
  f.view.handle(f.e.state, key(in::Key::Enter, 2));
  EXPECT_EQ(f.view.panel_count(), 0u);
  EXPECT_EQ(f.e.state.presets().status, "Saved \u201cDeep\u201d");
  ASSERT_TRUE(f.e.state.presets().place && f.e.state.presets().place->user_place());

  // Save As with the same name now finds Deep taken, so Enter swaps the dialog for a confirmation.
  f.request(quillframe_model::request::PresetSaveAs{});
  f.view.tick(f.e.state, 3);
  f.view.handle(f.e.state, key(in::Key::Enter, 4));
  ASSERT_EQ(f.view.panel_count(), 1u) << "the dialog gave way to the confirmation";
  const Rect confirm = *f.view.top_panel_rect();
  // Worked: x = 300 + (520 - 260) / 2 = 430 and y = 125 + (320 - 74) / 2 = 248.
  EXPECT_EQ(confirm, (Rect{430, 248, 260, 74}));
  // A different status is flashed first, so the check below proves that Replace wrote a fresh
  // Saved status.
  f.e.state.flash_preset("x");
  const Rect replace = quillframe::dialog::button_rect(confirm, quillframe::dialog::kAction);
  f.view.handle(f.e.state, press(replace.x + 5, replace.y + 5, 5));
  f.view.handle(f.e.state, release(replace.x + 5, replace.y + 5, 6));
  EXPECT_EQ(f.view.panel_count(), 0u);
  EXPECT_EQ(f.e.state.presets().status, "Saved \u201cDeep\u201d");
}

TEST(EditorView, SaveAsDialogIsCentredAndKeepsClearOfTheEdges) {
  // Worked: x = (1120 - 520) / 2 = 300 and y = (570 - 320) / 2 = 125.
  EXPECT_EQ(editor::save_as_rect({1120, 570}), (Rect{300, 125, 520, 320}));
  // An area too small for 520 x 320 keeps 8 px clear on each side: 400 - 16 = 384 and 300 - 16 =
  // 284.
  EXPECT_EQ(editor::save_as_rect({400, 300}), (Rect{8, 8, 384, 284}));
  // A NaN width still yields the full 520-wide dialog.
  EXPECT_EQ(editor::save_as_rect({NAN, 570}).w, 520);
}

TEST(EditorView, ThemeChangeRedrawsTheWholeFrameOnce) {
  ViewFixture f;
  f.render();
  theme::Theme changed = f.e.state.theme();
  // A single colour change is enough to count as a new theme.
  changed[theme::kFill] = {1, 2, 3, 255};
  f.e.state.set_theme(changed);
  // The next render repaints the whole 1120 x 570 frame as one rectangle, and the one after it
  // repaints nothing.
  EXPECT_EQ(f.render(), (std::vector<IRect>{{0, 0, 1120, 570}}));
  EXPECT_TRUE(f.render().empty());
}

TEST(EditorView, CanvasWithoutAWidgetStopsTheBuild) {
  // One Canvas control with a null third field and no widget registered for it.
  static const std::array<Control, 1> controls = {{{{0, 0, 10, 10}, "curve", nullptr, ControlKind::Canvas, 0, {}}}};
  static const Layout layout{controls, {}, {100, 100}};
  auto make = [] {
    // One Unbound binding for the single control.
    std::vector<std::unique_ptr<quillframe_model::binding::Binding>> b;
    b.push_back(std::make_unique<quillframe_model::binding::Unbound>());
    editor::EditorState state{layout, kSpecs, std::move(b), std::make_unique<RecordingLink>(std::make_shared<Recorded>())};
    EditorView view(state, std::make_unique<Flat>());
  };
  // Building the view aborts with a message that names the control as "canvas.curve"; EXPECT_DEATH
  // runs make in a child process.
  EXPECT_DEATH(make(), "control \"canvas.curve\" has nothing to paint it: give it a widget with EditorState::set_widget");
}

// --- Telemetry ----------------------------------------------------------------

// An engine that plays a sine at the output and reports meter pair 0.
struct SineEngine : quillframe_bridge::engine::EngineDefaults {
  double phase = 0;
  float amplitude = 0.5f;
  void note(const quillframe_bridge::note::NoteEvent&) {}
  void set_param(std::uint32_t, float) {}
  void transport(const quillframe_bridge::transport::Transport&) {}
  void process(quillframe_bridge::engine::Channels channels) {
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
      const float v = amplitude * static_cast<float>(std::sin(phase));
      // A 220 Hz sine at 48 kHz advances 2π · 220 / 48000 ≈ 0.0288 rad per sample.
      phase += 2 * std::numbers::pi * 220.0 / 48000.0;
      // Every channel gets the same sample.
      for (auto ch : channels) ch[i] = v;
    }
  }
  void reset() {}
  // Reports the running phase as value 0.
  void values(quillframe_bridge::engine::ValueSink sink) { sink(0, static_cast<float>(phase)); }
  // Meter pair 0 reports the amplitude for both sides.
  void meters(quillframe_bridge::engine::MeterSink sink) { sink(0, amplitude, amplitude); }
};

TEST(EditorView, TelemetryMovesMetersAndScopeWhileSoundPlays) {
  std::vector<float> defaults(kSpecs.size(), 0.0f);
  auto ends = quillframe_bridge::native::bridge_with_frame(defaults, 256, 16);
  auto engine_end = std::move(ends.second);
  editor::EditorState state{kLayout, kSpecs, bindings(),
                            std::make_unique<quillframe_bridge::native::UiLink>(std::move(ends.first))};
  EditorView view(state, std::make_unique<Flat>());
  Pixmap pixmap = Pixmap::create(1120, 570).value();
  view.render(state, pixmap);
  // A tick with no engine data yet, so the render after it must be empty.
  view.tick(state, 0);
  EXPECT_TRUE(view.render(state, pixmap).empty()) << "silence draws nothing";

  SineEngine engine;
  std::vector<float> left(256), right(256);
  // Twenty 256-sample blocks, 5120 samples in all, are written through the engine end's tap before
  // the UI reads anything.
  for (int block = 0; block < 20; ++block) {
    std::span<float> chans[] = {left, right};
    engine.process(chans);
    engine_end.tap().write_block(engine, chans);
  }
  view.tick(state, 16);
  // The window holds 1024 samples, fewer than the 5120 written.
  EXPECT_EQ(state.live().window.size(), 1024u);
  EXPECT_GE(state.live().window_changes, 1u);
  const auto reading = state.meter_reading(3);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->channels, 2u);
  // 20 · log10(0.5) ≈ -6.02 dB, checked to within 1 dB.
  EXPECT_NEAR(reading->level[0], 20 * std::log10(0.5f), 1.0f);
  const auto drawn = view.render(state, pixmap);
  ASSERT_FALSE(drawn.empty());
  const IRect meter = kLayout.control(3).rect.to_physical(1);
  bool meter_drawn = false;
  // The meter counts as drawn if any damaged rectangle overlaps its rectangle at scale 1.
  for (const auto& r : drawn) meter_drawn |= r.intersects(meter);
  EXPECT_TRUE(meter_drawn);
}

TEST(EditorView, FacadeOwnsTheStateAndForwards) {
  auto rec = std::make_shared<Recorded>();
  // The facade takes the state by value and forwards render, handle, undo and redo to it.
  editor::Editor ed(editor::EditorState{kLayout, kSpecs, bindings(), std::make_unique<RecordingLink>(rec)},
                    std::make_unique<Flat>());
  Pixmap pixmap = Pixmap::create(1120, 570).value();
  EXPECT_EQ(ed.render(pixmap).size(), 1u);
  ed.handle(press(30, 30, 1));
  ed.handle(move(30, 10, 2));
  ed.handle(release(30, 10, 3));
  EXPECT_GT(ed.state().model().value(0), 0.5f);
  // Undo returns true and puts knob 0 back to 0.5.
  EXPECT_TRUE(ed.undo());
  EXPECT_EQ(ed.state().model().value(0), 0.5f);
  EXPECT_TRUE(ed.redo());
  // After the scale changes to 2, the next render repaints the whole 2240 x 1140 frame.
  ed.set_scale(2);
  Pixmap big = Pixmap::create(2240, 1140).value();
  EXPECT_EQ(ed.render(big), (std::vector<IRect>{{0, 0, 2240, 1140}}));
  EXPECT_FALSE(ed.top_panel_rect());
}

}  // namespace
}  // namespace quillframe::test
