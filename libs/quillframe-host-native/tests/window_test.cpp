#include "quillframe-host-native/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "quillframe-host-native/menu_queue.h"
#include "quillframe/tests/editor_fixture.h"
#include "stand_in_view.h"

namespace quillframe_host_native::window {
namespace {

using quillframe_base::err;
namespace ev = shell::ev;

// What the stand-in view saw and what it answers.
struct Probe {
  int ticks = 0, renders = 0, cancels = 0;
  std::vector<quillframe_core::input::RawEvent> events;
  std::vector<float> scales;
  std::vector<std::optional<std::string>> badges;
  float scale = 1;
  bool damage = false, panel = false, text = false;
  CursorShape cursor = CursorShape::Arrow;
  // Rectangles the next render returns, once.
  std::vector<IRect> next_damage;
};

class StandInView final : public View {
 public:
  explicit StandInView(std::shared_ptr<Probe> p) : p_(std::move(p)) {}
  void tick(EditorState&, double) override { ++p_->ticks; }
  void handle(EditorState&, const quillframe_core::input::RawEvent& e) override { p_->events.push_back(e); }
  // Clears the pending-damage flag and hands back next_damage, leaving it empty for later renders.
  std::vector<IRect> render(EditorState&, Pixmap&) override {
    ++p_->renders;
    p_->damage = false;
    return std::exchange(p_->next_damage, {});
  }
  CursorShape cursor(EditorState&) override { return p_->cursor; }
  bool takes_text() override { return p_->text; }
  bool has_panel() override { return p_->panel; }
  void cancel(EditorState&) override { ++p_->cancels; }
  // A badge marks damage pending, so damage_pending reports true until the next render.
  void set_badge(std::optional<std::string> t) override {
    p_->badges.push_back(std::move(t));
    p_->damage = true;
  }
  void set_scale(float s) override {
    p_->scales.push_back(s);
    p_->scale = s;
  }
  std::pair<std::uint32_t, std::uint32_t> frame_size() const override {
    // Truncated to whole pixels: scale 1.5 gives 30x15, scale 1.25 gives 25x12.
    return {static_cast<std::uint32_t>(20 * p_->scale), static_cast<std::uint32_t>(10 * p_->scale)};
  }
  bool damage_pending() const override { return p_->damage; }

 private:
  std::shared_ptr<Probe> p_;
};

struct SurfaceLog {
  std::vector<std::vector<IRect>> presents;
  std::pair<std::uint32_t, std::uint32_t> size;
  bool refuse_resize = false;  // a resize fails and keeps the old size
};

class FakeSurface final : public present::Surface {
 public:
  explicit FakeSurface(std::shared_ptr<SurfaceLog> log) : log_(std::move(log)) {}
  Status resize(std::uint32_t w, std::uint32_t h) override {
    // On refusal the size, pixels and holds_ flag stay as they were.
    if (log_->refuse_resize) return err("no memory for the back buffer");
    log_->size = {w, h};
    pixels_.assign(std::size_t{w} * h, 0);
    holds_ = false;
    return {};
  }
  Result<present::BackBuffer> buffer() override {
    // The reported size comes from the log, so after a refused resize it is still the old size.
    return present::BackBuffer{pixels_, log_->size.first, log_->size.second, holds_};
  }
  Status present(std::span<const IRect> d) override {
    log_->presents.emplace_back(d.begin(), d.end());
    holds_ = true;
    return {};
  }

 private:
  std::shared_ptr<SurfaceLog> log_;
  std::vector<std::uint32_t> pixels_;
  bool holds_ = false;
};

class FakeWindow final : public shell::Window {
 public:
  std::uint32_t x11_window() const override { return 77; }
  std::optional<double> scale_factor() const override { return scale; }
  Status resize(double w, double h) override {
    resizes.emplace_back(w, h);
    return {};
  }
  Status show() override {
    ++shows;
    return {};
  }
  Status hide() override {
    ++hides;
    return err("hidden already");  // ignored by the window
  }
  Status set_cursor(CursorShape c) override {
    cursors.push_back(c);
    return {};
  }
  void set_key_input(bool take) override { key_input.push_back(take); }
  void set_text_focus(bool take) override { text_focus.push_back(take); }
  void request_redraw() override { ++redraws; }
  Result<std::unique_ptr<present::Surface>> create_surface() override {
    // Each surface shares the window's SurfaceLog, which lets tests read sizes and presents
    // through window->surface.
    return std::unique_ptr<present::Surface>(std::make_unique<FakeSurface>(surface));
  }

  std::optional<double> scale;
  std::vector<std::pair<double, double>> resizes;
  int shows = 0, hides = 0, redraws = 0;
  std::vector<CursorShape> cursors;
  std::vector<bool> key_input, text_focus;
  std::shared_ptr<SurfaceLog> surface = std::make_shared<SurfaceLog>();
};

class FakeHandle final : public shell::Handle {
 public:
  FakeHandle(std::unique_ptr<shell::Handler> h, bool* closed) : handler(std::move(h)), closed_(closed) {}
  // The handler is destroyed before closed is set, so closed means the handler is gone.
  ~FakeHandle() override {
    handler.reset();
    *closed_ = true;
  }
  // The shell's tick: no events wait here, so only the periodic work.
  void pump() override {
    ++pumps;
    handler->on_timer();
  }
  std::unique_ptr<shell::Handler> handler;
  int pumps = 0;

 private:
  bool* closed_;
};

// Empty type used only to instantiate open_embedded and make_stand_in.
struct Raster {};  // the stand-in's image source

Result<std::unique_ptr<View>> make_stand_in(EditorState&, std::unique_ptr<Raster>);
std::shared_ptr<Probe> g_probe;
// A plain function pointer cannot capture the fixture, so the factory reads the probe through
// g_probe and ignores the state and raster.
Result<std::unique_ptr<View>> make_stand_in(EditorState&, std::unique_ptr<Raster>) {
  return std::unique_ptr<View>(std::make_unique<StandInView>(g_probe));
}

struct WindowTest : ::testing::Test {
  // g_probe points at this test's probe for the test's lifetime and is released afterwards.
  WindowTest() { g_probe = probe; }
  ~WindowTest() override { g_probe.reset(); }

  // The opener records the settings, checks the parent id, builds the handler on this thread or on
  // a joined second thread, and keeps a raw pointer to the handle; a failed build returns its
  // error to open_embedded.
  Result<EmbeddedWindow> open(EmbedOptions o, bool other_thread = false) {
    shell::Opener opener = [this, other_thread](std::uint64_t parent, const shell::Settings& s,
                                                shell::Builder& b) -> Result<std::unique_ptr<shell::Handle>> {
      settings = s;
      EXPECT_EQ(parent, 42u);
      Result<std::unique_ptr<shell::Handler>> h = err("not run");
      if (other_thread) {
        // h is captured by reference, so the join must finish before h is read.
        std::thread t([&] { h = b.build(window); });
        t.join();
      } else {
        h = b.build(window);
      }
      if (!h) return err(h.error());
      auto handle = std::make_unique<FakeHandle>(std::move(*h), &closed);
      this->handle = handle.get();
      return std::unique_ptr<shell::Handle>(std::move(handle));
    };
    return open_embedded<Raster>(42, o, state, std::make_unique<Raster>(), &make_stand_in, opener);
  }
  static EmbedOptions options(float zoom = 1.0f, bool zoom_keys = false, bool host_keys = true) {
    // The view's base size is 20x10; zoom keys are off and host keys on unless asked.
    return {"Brontalune", {20, 10}, zoom, zoom_keys, host_keys};
  }
  // Valid only while the window is open: closing destroys the FakeHandle and its handler.
  EditorWindow& handler() { return static_cast<EditorWindow&>(*handle->handler); }
  PresentMode mode() { return handler().inner()->borrow()->present_mode(); }

  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::shared_ptr<quillframe::test::Recorded> rec = std::make_shared<quillframe::test::Recorded>();
  Shared<EditorState> state = quillframe_base::make_shared_cell<EditorState>(
      quillframe::test::kLayout, quillframe::test::kSpecs, quillframe::test::bindings(),
      std::make_unique<quillframe::test::RecordingLink>(rec));
  shell::Settings settings;
  FakeHandle* handle = nullptr;
  bool closed = false;
};

// Host scale 2 and zoom 1.5 give settings 20 x 1.5 = 30 by 15, view scale 3 and a 60x30 surface;
// the first present covers that whole frame, then the mode returns to Damage.
TEST_F(WindowTest, OpensAtTheZoomAndPresentsTheWholeFrame) {
  window->scale = 2.0;
  auto w = open(options(1.5f));
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(settings.title, "Brontalune");
  EXPECT_EQ(settings.width, 30.0);
  EXPECT_EQ(settings.height, 15.0);
  EXPECT_EQ(probe->scales, std::vector<float>{3.0f});  // zoom x host scale
  EXPECT_EQ(window->surface->size, (std::pair<std::uint32_t, std::uint32_t>{60, 30}));
  ASSERT_EQ(window->surface->presents.size(), 1u);
  EXPECT_EQ(window->surface->presents[0], (std::vector<IRect>{{0, 0, 60, 30}}));
  EXPECT_EQ(mode(), PresentMode::Damage);
  EXPECT_NE(state->borrow()->presets().io, nullptr);

  // Closing cancels the view once and clears the state's io preset that opening set.
  w->close();
  EXPECT_TRUE(closed);
  EXPECT_EQ(probe->cancels, 1);
  EXPECT_EQ(state->borrow()->presets().io, nullptr);
}

TEST_F(WindowTest, ABuilderRunOnAnotherThreadOrOverABusyStateFails) {
  // A build on another thread fails before any view is made.
  auto w = open(options(), true);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), kOtherThread);
  EXPECT_EQ(probe->ticks + probe->renders, 0);  // no view was made

  {
    // A state held mutably elsewhere also refuses the build.
    auto busy = state->borrow_mut();
    auto b = open(options());
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), kStateBusy);
  }
  // Failed opens leave no io preset behind.
  EXPECT_EQ(state->borrow()->presets().io, nullptr);

  EmbedOptions o = options();
  o.host_scale = 1000.0;  // 20 x 2 x 1000 would pass X's 32767 pixels at zoom 2
  auto s = open(o);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "the host scale is not usable");
}

// The frame's tick is the window's only clock: each tick services the shell
// once and ticks the view once; the window starts no timer of its own.
TEST_F(WindowTest, EachTickTicksTheViewOnce) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // Three ticks give three pumps and three view ticks.
  for (int i = 0; i < 3; ++i) w->tick();
  EXPECT_EQ(handle->pumps, 3);
  EXPECT_EQ(probe->ticks, 3);
}

TEST_F(WindowTest, SetZoomRescalesAtOnceAndResizesOnlyForANewZoom) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // The same zoom leaves the window size alone.
  w->set_zoom(1.0f);
  EXPECT_TRUE(window->resizes.empty());
  const int redraws = window->redraws;
  // 20 x 1.5 = 30 by 15; the view rescales at once, the next draw is marked WholeFrame and a
  // redraw is requested.
  w->set_zoom(1.5f);
  EXPECT_EQ(window->resizes, (std::vector<std::pair<double, double>>{{30, 15}}));
  EXPECT_EQ(probe->scales, (std::vector<float>{1.0f, 1.5f}));
  EXPECT_EQ(mode(), PresentMode::WholeFrame);
  EXPECT_GT(window->redraws, redraws);
  // A resize notice matching the new size adds no further set_scale.
  ASSERT_TRUE(handler().resized({30, 15, 1.0}));  // the shell's notice: nothing left to do
  EXPECT_EQ(probe->scales.size(), 2u);
  // The draw presents the whole 30x15 frame, after which the mode drops back to Damage.
  ASSERT_TRUE(handler().draw());
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{0, 0, 30, 15}}));
  EXPECT_EQ(mode(), PresentMode::Damage);
}

// A host that sizes the child window itself before it calls set_size: the
// resize notice comes first, at the old zoom, and the zoom still applies.
TEST_F(WindowTest, AZoomAfterTheHostResizedTheWindowStillApplies) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // The host has already sized the window for zoom 1.5 while the zoom is still 1.
  ASSERT_TRUE(handler().resized({30, 15, 1.0}));
  w->set_zoom(1.5f);
  EXPECT_EQ(probe->scales.back(), 1.5f);
  // The surface is at 30x15 once the zoom is applied, and the next draw presents it whole.
  EXPECT_EQ(window->surface->size, (std::pair<std::uint32_t, std::uint32_t>{30, 15}));
  w->tick();
  ASSERT_TRUE(handler().draw());
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{0, 0, 30, 15}}));
}

// A surface that cannot take a new size leaves nothing presented at the wrong
// size: each draw asks it again, and the first that succeeds shows the whole
// frame at the new scale.
TEST_F(WindowTest, ASurfaceThatFailsToResizeIsAskedAgainBeforeAnyPresent) {
  auto w = open(options());
  ASSERT_TRUE(w);
  const std::size_t presents = window->surface->presents.size();
  window->surface->refuse_resize = true;
  // The view rescales to 2 and the window is asked for 40x20, but the surface keeps its old size.
  w->set_zoom(2.0f);
  EXPECT_EQ(probe->scales.back(), 2.0f);
  EXPECT_EQ(window->resizes, (std::vector<std::pair<double, double>>{{40, 20}}));
  EXPECT_FALSE(handler().draw());
  // The notice carries a shell scale of 2.0, so the frame becomes 80x40, which the refusing
  // surface still cannot take.
  EXPECT_FALSE(handler().resized({80, 40, 2.0}));
  EXPECT_FALSE(handler().draw());
  EXPECT_EQ(window->surface->presents.size(), presents);
  // No render happens while the surface cannot be sized.
  EXPECT_EQ(probe->renders, 1);  // only the first frame, at open

  window->surface->refuse_resize = false;
  // With the surface willing, the pending resize succeeds and the whole 80x40 frame is presented.
  ASSERT_TRUE(handler().draw());
  EXPECT_EQ(window->surface->size, (std::pair<std::uint32_t, std::uint32_t>{80, 40}));
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{0, 0, 80, 40}}));
  EXPECT_EQ(mode(), PresentMode::Damage);
}

TEST_F(WindowTest, BusyCallbacksAreDeferredToTheNextTimer) {
  auto w = open(options());
  ASSERT_TRUE(w);
  const std::size_t presents = window->surface->presents.size();
  {
    // While the window's inner state is held, callbacks report success but do nothing, and events
    // are not forwarded.
    auto held = handler().inner()->borrow_mut();
    EXPECT_TRUE(handler().draw());
    EXPECT_TRUE(handler().resized({40, 20, 2.0}));
    EXPECT_EQ(handler().on_event(ev::PointerMoved{{1, 1}, {}}), shell::Answer::Ignored);
  }
  EXPECT_EQ(window->surface->presents.size(), presents);
  EXPECT_TRUE(probe->events.empty());
  // The timer applies the deferred resize: zoom 1 x shell scale 2 gives scale 2, and the next draw
  // is WholeFrame at 40x20.
  handler().on_timer();
  EXPECT_EQ(probe->scales.back(), 2.0f);
  EXPECT_EQ(mode(), PresentMode::WholeFrame);
  ASSERT_TRUE(handler().draw());
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{0, 0, 40, 20}}));
}

TEST_F(WindowTest, DamageCallbackPresentsTheWholeWindowOnce) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // A damage callback marks the next present as covering the whole window.
  handler().damage();
  EXPECT_EQ(mode(), PresentMode::WholeWindow);
  probe->next_damage = {{2, 2, 3, 3}};
  ASSERT_TRUE(handler().draw());
  // The view reported only 2,2,3,3, yet the full 20x10 window is presented.
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{0, 0, 20, 10}}));
  EXPECT_EQ(mode(), PresentMode::Damage);
  probe->next_damage = {{2, 2, 3, 3}};
  ASSERT_TRUE(handler().draw());
  // After one whole-window present, damage is presented as reported.
  EXPECT_EQ(window->surface->presents.back(), (std::vector<IRect>{{2, 2, 3, 3}}));
}

TEST_F(WindowTest, ZoomKeysChooseAStepUnlessAPanelIsOpen) {
  auto w = open(options(1.0f, true, false));
  ASSERT_TRUE(w);
  // With zoom keys on, "3" chooses 1.25: the window is asked for 20 x 1.25 by 10 x 1.25 and the
  // key is not forwarded.
  EXPECT_EQ(handler().on_event(ev::Keyboard{"3", true, true, {}}), shell::Answer::Captured);
  EXPECT_EQ(window->resizes, (std::vector<std::pair<double, double>>{{25, 12.5}}));
  EXPECT_EQ(probe->scales.back(), 1.25f);
  EXPECT_TRUE(probe->events.empty());
  EXPECT_EQ(handler().on_event(ev::Keyboard{"3", true, true, {}}), shell::Answer::Captured);
  EXPECT_EQ(window->resizes.size(), 1u);  // already at 1.25

  probe->panel = true;
  // With a panel open the key reaches the view as a Key event and the zoom stays.
  handler().on_event(ev::Keyboard{"5", true, true, {}});
  EXPECT_EQ(window->resizes.size(), 1u);
  ASSERT_EQ(probe->events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<quillframe_core::input::raw::Key>(probe->events[0].kind));
}

TEST_F(WindowTest, HostKeysGoBackUnlessAPanelTakesText) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // With host keys on, a key the view cannot use is answered Ignored so it returns to the host.
  EXPECT_EQ(handler().on_event(ev::Keyboard{"a", true, true, {}}), shell::Answer::Ignored);
  EXPECT_TRUE(probe->events.empty());
  probe->text = true;
  // Once the view takes text, keys are captured and forwarded.
  EXPECT_EQ(handler().on_event(ev::Keyboard{"a", true, true, {}}), shell::Answer::Captured);
  EXPECT_EQ(probe->events.size(), 1u);
}

TEST_F(WindowTest, InputReachesTheViewAndSetsTheCursorOnChange) {
  auto w = open(options(2.0f));
  ASSERT_TRUE(w);
  probe->cursor = CursorShape::ResizeVertical;
  // At zoom 2 the window point 10,8 reaches the view as 5,4.
  EXPECT_EQ(handler().on_event(ev::PointerMoved{{10, 8}, {}}), shell::Answer::Captured);
  handler().on_event(ev::PointerMoved{{12, 8}, {}});
  // Both moves ask for the same shape, so the cursor is set only once.
  EXPECT_EQ(window->cursors, std::vector<CursorShape>{CursorShape::ResizeVertical});
  ASSERT_EQ(probe->events.size(), 2u);
  const auto& move = std::get<quillframe_core::input::raw::Move>(probe->events[0].kind);
  EXPECT_EQ(move.pos, (quillframe_core::geom::Point{5, 4}));
  EXPECT_LE(probe->events[0].time_ms, probe->events[1].time_ms);

  // Drags are answered AcceptCopy and pointer entry Captured, without forwarding.
  EXPECT_EQ(handler().on_event(ev::DragEntered{{1, 1}, {}, {}}), shell::Answer::AcceptCopy);
  EXPECT_EQ(handler().on_event(ev::DragMoved{{1, 1}, {}, {}}), shell::Answer::AcceptCopy);
  EXPECT_EQ(handler().on_event(ev::PointerEntered{}), shell::Answer::Captured);
  EXPECT_EQ(probe->events.size(), 2u);  // none of these reach the view
}

TEST_F(WindowTest, MenuCommandsUndoAndRedoOnTheTimer) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // Value 3 changes from its earlier 1.0 to 2.5 as one undoable edit.
  state->borrow_mut()->edit_once_plain(3, 2.5f);
  // Menu commands are queued and run only when the timer fires.
  menu::push(menu::kUndo);
  handler().on_timer();
  EXPECT_EQ(state->borrow()->model().values()[3], 1.0f);
  menu::push(menu::kRedo);
  handler().on_timer();
  EXPECT_EQ(state->borrow()->model().values()[3], 2.5f);

  {
    auto busy = state->borrow_mut();
    menu::push(menu::kUndo);
    // While the state is held, the queued undo is taken from the queue and dropped, not retried.
    handler().on_timer();
  }
  EXPECT_TRUE(menu::take().empty());
  EXPECT_EQ(state->borrow()->model().values()[3], 2.5f);  // dropped while busy
}

TEST_F(WindowTest, BadgeAndShowHideReachTheWindowUntilClosed) {
  auto w = open(options());
  ASSERT_TRUE(w);
  const int redraws = window->redraws;
  // A badge reaches the view and requests one redraw.
  w->set_badge("v0.1.7");
  EXPECT_EQ(probe->badges, std::vector<std::optional<std::string>>{"v0.1.7"});
  EXPECT_EQ(window->redraws, redraws + 1);
  w->show();
  // The window's hide error does not reach the caller.
  w->hide();
  EXPECT_EQ(window->shows, 1);
  EXPECT_EQ(window->hides, 1);

  // After close, every call below is a no-op.
  w->close();
  const int ticks = probe->ticks;
  w->tick();
  w->set_zoom(2.0f);
  w->set_badge("later");
  w->show();
  w->hide();
  EXPECT_EQ(probe->ticks, ticks);
  EXPECT_TRUE(window->resizes.empty());
  EXPECT_EQ(probe->badges.size(), 1u);
  EXPECT_EQ(window->shows, 1);
  EXPECT_EQ(window->hides, 1);
}

TEST_F(WindowTest, AClickRightAfterAZoomChangeLandsWhereItWasMade) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // The window learns the pointer at 4,4 while the zoom is 1.
  handler().on_event(ev::PointerMoved{{4, 4}, {}});
  w->set_zoom(2.0f);
  // This notice makes the window forget the pointer position.
  ASSERT_TRUE(handler().resized({40, 20, 1.0}));  // forgets the pointer
  probe->events.clear();
  // At zoom 2 the press at 20,10 maps to 10,5; with the pointer unknown, a Move to 10,5 is sent
  // before the press.
  handler().on_event(ev::ButtonPressed{{shell::MouseButton::Left}, {}, {20, 10}});
  handler().on_event(ev::ButtonReleased{{shell::MouseButton::Left}, {}, {20, 10}});
  namespace raw = quillframe_core::input::raw;
  ASSERT_EQ(probe->events.size(), 3u);  // the move only where the pointer was not known
  EXPECT_EQ(std::get<raw::Move>(probe->events[0].kind).pos, (quillframe_core::geom::Point{10, 5}));
  EXPECT_EQ(std::get<raw::Press>(probe->events[1].kind).pos, (quillframe_core::geom::Point{10, 5}));
  EXPECT_EQ(std::get<raw::Release>(probe->events[2].kind).pos, (quillframe_core::geom::Point{10, 5}));
}

TEST_F(WindowTest, TheHostScaleSizesTheWindowAndSurvivesResizes) {
  EmbedOptions o = options(1.5f);
  o.host_scale = 2.0;
  auto w = open(o);
  ASSERT_TRUE(w) << w.error();
  // The host scale multiplies the opening size, and the view scale is 1.5 x 2 = 3.
  EXPECT_EQ(settings.width, 60.0);  // 20 x 1.5 x 2
  EXPECT_EQ(settings.height, 30.0);
  EXPECT_EQ(probe->scales, std::vector<float>{3.0f});
  // A notice at scale 1.0 keeps the host scale in effect.
  ASSERT_TRUE(handler().resized({60, 30, 1.0}));  // the shell knows no scale of its own
  EXPECT_EQ(probe->scales.back(), 3.0f);
  w->set_zoom(1.0f);
  // Zoom 1 at host scale 2 asks for 40x20.
  EXPECT_EQ(window->resizes, (std::vector<std::pair<double, double>>{{40, 20}}));

  // The host changes its scale with the window open.
  w->set_host_scale(1.5);
  EXPECT_EQ(probe->scales.back(), 1.5f);
  EXPECT_EQ(window->surface->size, (std::pair<std::uint32_t, std::uint32_t>{30, 15}));
  EXPECT_EQ(window->resizes.back(), (std::pair<double, double>{30, 15}));
  const std::size_t resizes = window->resizes.size();
  // Zero, negative, NaN and huge host scales are ignored: no resize and no rescale.
  for (double odd : {0.0, -1.0, std::nan(""), 1e300}) w->set_host_scale(odd);
  EXPECT_EQ(window->resizes.size(), resizes);
  EXPECT_EQ(probe->scales.back(), 1.5f);
}

TEST(HostScale, IsUsableWhileTheWindowFitsXAtEveryZoom) {
  const Size base{1120, 570};
  const struct {
    double scale;
    bool usable;
  } cases[] = {{1.0, true},  {2.0, true},         {14.6, true},  {14.7, false}, {40.0, false},
               {0.002, true}, {0.001, false},     {0.0, false},  {-1.0, false}, {std::nan(""), false},
               {INFINITY, false}};
  for (const auto& c : cases) EXPECT_EQ(usable_host_scale(c.scale, base), c.usable) << c.scale;
}

TEST_F(WindowTest, KeysAndFocusAreTakenOnlyWhileTheViewTakesText) {
  auto w = open(options());
  ASSERT_TRUE(w);
  // With host keys on and no text field, the window takes neither keys nor focus.
  EXPECT_TRUE(window->key_input.empty());  // keys stay with the host
  EXPECT_TRUE(window->text_focus.empty());
  probe->text = true;
  // Any event after the view starts taking text makes the window take key input and text focus.
  handler().on_event(ev::PointerMoved{{1, 1}, {}});
  EXPECT_EQ(window->key_input, std::vector<bool>{true});
  EXPECT_EQ(window->text_focus, std::vector<bool>{true});
  probe->text = false;
  // Each tick checks the view again, so both are released once the view stops taking text.
  w->tick();  // a host tick may close the field
  EXPECT_EQ(window->key_input, (std::vector<bool>{true, false}));
  EXPECT_EQ(window->text_focus, (std::vector<bool>{true, false}));

  // Zoom keys need every key; so does an editor that keeps keys from the host.
  auto z = open(options(1.0f, true, true));
  ASSERT_TRUE(z);
  EXPECT_EQ(window->key_input.back(), true);
  EXPECT_EQ(window->text_focus.size(), 2u);
}

// The editor view type as the window drives it: built over the state and
// the image source, sized by its compositor.
struct EditorViewTest : WindowTest {
  Result<EmbeddedWindow> open_view(EmbedOptions o) {
    shell::Opener opener = [this](std::uint64_t, const shell::Settings& s,
                                  shell::Builder& b) -> Result<std::unique_ptr<shell::Handle>> {
      settings = s;
      auto h = b.build(window);
      if (!h) return err(h.error());
      auto handle = std::make_unique<FakeHandle>(std::move(*h), &closed);
      this->handle = handle.get();
      return std::unique_ptr<shell::Handle>(std::move(handle));
    };
    return open_embedded<testing::StandInView>(42, o, state, testing::blank_raster(), opener);
  }
  // The probe is thread-local and outlives each test, so tests reset it before use.
  testing::ViewProbe& seen = testing::view_probe();
};

TEST_F(EditorViewTest, OpensTheViewAtTheCompositorsFrameAndDropsItOnClose) {
  seen = {};
  // Base 1120x570, zoom 1.25 and host scale 2 give view scale 2.5 and a 2800x1425 surface.
  EmbedOptions o{"Brontalune", {1120, 570}, 1.25f, true, true, 2.0};
  auto w = open_view(o);
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(seen.built, 1);
  EXPECT_EQ(seen.scales, std::vector<float>{2.5f});
  EXPECT_EQ(window->surface->size, (std::pair<std::uint32_t, std::uint32_t>{2800, 1425}));
  ASSERT_TRUE(seen.frame);
  EXPECT_EQ(seen.frame->width(), 2800u);

  // A zoom key while the view shows a panel is no zoom key; no field takes
  // it either, so it is the host's.
  seen.panel = true;
  // With a panel open, "1" is no zoom key, and with no field taking text it goes back to the host.
  EXPECT_EQ(handler().on_event(ev::Keyboard{"1", true, true, {}}), shell::Answer::Ignored);
  EXPECT_TRUE(window->resizes.empty());
  seen.panel = false;
  handler().on_event(ev::Keyboard{"1", true, true, {}});
  // Without the panel, "1" chooses zoom 0.75: 1120 x 0.75 x 2 by 570 x 0.75 x 2.
  EXPECT_EQ(window->resizes, (std::vector<std::pair<double, double>>{{1680, 855}}));  // 1120 x 0.75 x 2

  w->set_badge("v0.1.7");
  EXPECT_EQ(seen.badge, "v0.1.7");
  // Closing cancels the view once and destroys it.
  w->close();
  EXPECT_EQ(seen.cancels, 1);
  EXPECT_EQ(seen.dropped, 1);
}

}  // namespace
}  // namespace quillframe_host_native::window
