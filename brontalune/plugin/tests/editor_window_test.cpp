// The plug-in's editor window through the test host, in a host window on a
// private X server: it opens as a child of the host's window and shows the
// editor as the editor view draws it, follows the zoom, and a preset file
// dropped on it loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "brontalune/plugin/plugin.h"
#include "brontalune/src/factory.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/clap.h"
#include "quillframe-host-native/tests/xvfb.h"
#include "quillframe/editor_view.h"
#include "test-host/host_window.h"
#include "test-host/test_host.h"

namespace {

namespace abi = quillframe_clap::abi;
using brontalune_plugin::BrontalunePlugin;
using Size2 = std::pair<std::uint32_t, std::uint32_t>;

// Loads the built library, creates and inits one instance through its factory for a test host, and
// opens a host window on the shared Xvfb display. Every test is skipped when no X server is
// available.
struct EditorWindow : ::testing::Test {
  // Declared first, so it is destroyed last: after TearDown has destroyed the instance and after
  // the host window.
  test_host::Library lib{BRONTALUNE_CLAP_PATH};
  test_host::Host host;
  const abi::Plugin* plugin = nullptr;
  const abi::PluginGui* gui = nullptr;
  // Not checked in SetUp; tick calls it only for timers the host has recorded as live.
  const abi::PluginTimerSupport* timer = nullptr;
  std::unique_ptr<test_host::HostWindow> parent;

  void SetUp() override {
    const auto& display = quillframe_host_native::testing::Xvfb::display();
    if (!display) GTEST_SKIP() << "Xvfb is not available";
    // DISPLAY is set before the instance is created, so the plug-in's window and the host window
    // share one server.
    setenv("DISPLAY", display->c_str(), 1);
    ASSERT_TRUE(lib.loaded()) << lib.error();
    const abi::PluginFactory* factory = lib.factory();
    ASSERT_NE(factory, nullptr);
    plugin = factory->create_plugin(factory, host.raw(), "labs.orvane.brontalune");
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    gui = static_cast<const abi::PluginGui*>(plugin->get_extension(plugin, abi::kExtGui));
    ASSERT_NE(gui, nullptr);
    timer = static_cast<const abi::PluginTimerSupport*>(plugin->get_extension(plugin, abi::kExtTimerSupport));
    // The window is large enough for the largest zoom step, 2240 x 1140.
    parent = std::make_unique<test_host::HostWindow>(*display, 2400, 1500);
    ASSERT_TRUE(parent->ok());
  }
  void TearDown() override {
    // The pointer is null when SetUp stopped before creating the instance, or when a test
    // destroyed it and cleared the pointer itself.
    if (plugin != nullptr) plugin->destroy(plugin);
  }

  // Hands the host window to the editor as its X11 parent and returns set_parent's answer. A
  // second call without gui->destroy is the second-parent case.
  bool open() {
    abi::Window w{};
    w.api = "x11";
    w.x11 = parent->id();
    return gui->set_parent(plugin, &w);
  }
  // The host's timers and the main-thread callbacks asked for.
  void tick() {
    // The editor changes only inside these calls, so tests tick before they look at the window or
    // the host record.
    for (abi::clap_id id : host.record.timers_live) timer->on_timer(plugin, id);
    host.run_callbacks(plugin);
  }
  // Polls for up to 5 s, ticking and syncing the host window before each check and sleeping 5 ms
  // between checks. It returns false on timeout, so the caller's EXPECT reports the failure.
  bool tick_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      tick();
      parent->sync();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::uint32_t child() {
    const auto kids = parent->children();
    // 0 stands for both "no child" and "more than one child", so checks against 0 also catch a
    // window left over from an earlier open.
    return kids.size() == 1 ? kids[0] : 0;
  }
  Size2 size() {
    std::uint32_t w = 0, h = 0;
    // A failed get_size is recorded as a test failure, and the zeros are still returned.
    EXPECT_TRUE(gui->get_size(plugin, &w, &h));
    return {w, h};
  }
  std::string saved_state() {
    const auto* state = static_cast<const abi::PluginState*>(plugin->get_extension(plugin, abi::kExtState));
    test_host::OutputStream out;
    EXPECT_TRUE(state->save(plugin, out.get()));
    // The bytes are returned as a string so tests can search the saved state for a preset name.
    return std::string(out.bytes.begin(), out.bytes.end());
  }
};

// The editor as a fresh instance's view draws it at a device scale, with the
// version badge, as 0x00RRGGBB words.
std::vector<std::uint32_t> fresh_editor(float scale) {
  // A separate instance with an empty host reference, whose editor is rendered off-screen. Its
  // pixels are the reference the real window must show; value() assumes creation succeeded.
  auto made = quillframe_clap::Clap<BrontalunePlugin>::create(quillframe_clap::HostRef{});
  auto& main = made.value()->main_thread();
  auto st = main.editor->borrow_mut();
  quillframe::editor::EditorView view(*st, BrontalunePlugin::ui().raster());
  view.set_scale(scale);
  // The same badge the window draws, so the version text matches too.
  view.set_badge(quillframe_clap::MainThread<BrontalunePlugin>::badge());
  const auto [w, h] = view.compositor().frame_size();
  auto pixmap = quillframe_core::paint::Pixmap::create(w, h);
  view.render(*st, *pixmap);
  // Cancels and detaches the view from the borrowed state before the view and the instance go out
  // of scope.
  view.cancel(*st);
  view.detach(*st);
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = pixmap->row(y).data();
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = row + 4 * x;
      // Packs the three channels at their paint indices into one word, dropping the fourth byte.
      // For example, red 0x12, green 0x34 and blue 0x56 give 0x00123456.
      out.push_back(std::uint32_t{p[quillframe_core::paint::kRed]} << 16 |
                    std::uint32_t{p[quillframe_core::paint::kGreen]} << 8 | p[quillframe_core::paint::kBlue]);
    }
  }
  return out;
}

TEST_F(EditorWindow, OpensInTheHostWindowShowingTheEditorAtEveryZoom) {
  ASSERT_TRUE(open());
  ASSERT_NE(child(), 0u);
  // 1120 x 570 is the editor's size at scale 1.
  EXPECT_EQ(parent->size_of(child()), (std::optional<Size2>{{1120, 570}}));
  const auto want = fresh_editor(1.0f);
  // The first frames may not be drawn yet, so the test polls until the window matches the
  // reference.
  EXPECT_TRUE(tick_until([&] { return parent->read(child(), 0, 0, 1120, 570) == want; }));

  // The steps are 0.75, 1.25, 1.5 and 2 times 1120 x 570, with heights rounded half up: 570 × 0.75
  // = 427.5 → 428, and 570 × 1.25 = 712.5 → 713.
  const Size2 steps[] = {{840, 428}, {1400, 713}, {1680, 855}, {2240, 1140}};
  for (const Size2& step : steps) {
    ASSERT_TRUE(gui->set_size(plugin, step.first, step.second));
    // get_size reports the new size at once, while the child window follows only after ticks.
    EXPECT_EQ(size(), step);
    EXPECT_TRUE(tick_until([&] { return parent->size_of(child()) == std::optional<Size2>{step}; }))
        << step.first << "x" << step.second;
  }
  const auto at_two = fresh_editor(2.0f);
  // After the last step, the window must match a render at scale 2.
  EXPECT_TRUE(tick_until([&] { return parent->read(child(), 0, 0, 2240, 1140) == at_two; }));
  gui->destroy(plugin);
  // Destroying the GUI removes the child window from the host window.
  EXPECT_TRUE(parent->children().empty());
}

// A host that sizes the child window before it calls set_size, and a host
// without timer support (the window then ticks on host callbacks): the
// editor follows the new size all the same.
TEST_F(EditorWindow, FollowsTheHostFirstResizeAndLivesWithoutAHostTimer) {
  // Both rounds run on one fixture. Each ends with destroy and a set_size back to 1120 x 570, so
  // the second round starts at scale 1; set_size must still succeed with no window open.
  for (const bool timers : {true, false}) {
    host.offer_timer = timers;
    ASSERT_TRUE(open());
    // Opening registers exactly one timer when the host offers timers, and none when it does not.
    EXPECT_EQ(host.record.timers_live.size(), timers ? 1u : 0u);
    const auto at_one = fresh_editor(1.0f);
    EXPECT_TRUE(tick_until([&] { return parent->read(child(), 0, 0, 1120, 570) == at_one; })) << timers;
    // The host resizes the child window before set_size is called; a tick lets the editor see that
    // resize first.
    parent->resize(child(), 1680, 855);
    tick();
    ASSERT_TRUE(gui->set_size(plugin, 1680, 855));
    const auto at_one_and_a_half = fresh_editor(1.5f);
    EXPECT_TRUE(tick_until([&] { return parent->read(child(), 0, 0, 1680, 855) == at_one_and_a_half; })) << timers;
    ASSERT_TRUE(gui->set_size(plugin, 2240, 1140));
    const auto at_two = fresh_editor(2.0f);
    EXPECT_TRUE(tick_until([&] { return parent->read(child(), 0, 0, 2240, 1140) == at_two; })) << timers;
    gui->destroy(plugin);
    ASSERT_TRUE(gui->set_size(plugin, 1120, 570));
  }
}

TEST_F(EditorWindow, ADroppedPresetFileLoads) {
  // Copies the first factory preset and rewrites its name line, from "name = " up to the next
  // newline.
  std::string text(brontalune::FACTORY[0].text);
  const std::size_t name = text.find("name = ");
  ASSERT_NE(name, std::string::npos);
  text.replace(name, text.find('\n', name) - name, "name = Dropped Lead");
  // The directory name contains a space and the process id: parallel runs get separate folders,
  // and the URI needs percent-encoding.
  const std::string dir = ::testing::TempDir() + "brontalune drop " + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/Dropped.preset";
  std::ofstream(file) << text;

  ASSERT_TRUE(open());
  tick();
  std::string uri = "file://";
  // Only spaces are encoded as %20, and the URI list line ends in CRLF.
  for (char c : file) uri += c == ' ' ? std::string("%20") : std::string(1, c);
  // Drops at (500, 300), inside the editor; the lambda lets drop tick the plug-in during the
  // exchange.
  EXPECT_TRUE(parent->drop(child(), 500, 300, uri + "\r\n", [&] { tick(); }));
  // The new name appears in the saved state only if the dropped file was loaded.
  EXPECT_NE(saved_state().find("Dropped Lead"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(EditorWindow, DraggingAKnobSendsItsGestureAndValuesToTheHost) {
  constexpr std::uint32_t kVolume = 61;  // the volume knob at (928, 462), 32 x 32
  const double start = BrontalunePlugin::params()[kVolume].default_value;
  ASSERT_TRUE(open());
  tick();
  const std::uint32_t w = child();
  // (944, 478) is the knob's centre, (928 + 16, 462 + 16). With button 1 held, the pointer then
  // moves up 4 px per event from 474 to 438: ten motion events, 40 px above the press.
  parent->send_pointer(w, XCB_MOTION_NOTIFY, 944, 478, 0, 0);
  parent->send_pointer(w, XCB_BUTTON_PRESS, 944, 478, 1, 0);
  for (std::int16_t y = 474; y >= 438; y -= 4) parent->send_pointer(w, XCB_MOTION_NOTIFY, 944, y, 0, XCB_BUTTON_MASK_1);
  parent->send_pointer(w, XCB_BUTTON_RELEASE, 944, 438, 1, XCB_BUTTON_MASK_1);
  // The editor's change waits for a host flush, so the test waits until the plug-in asks for one.
  EXPECT_TRUE(tick_until([&] { return host.record.flush_requests > 0; }));

  const auto* params = static_cast<const abi::PluginParams*>(plugin->get_extension(plugin, abi::kExtParams));
  test_host::InputEvents in;
  test_host::OutputEvents out;
  // An empty input list, with no processing running, so the output holds only what the editor
  // queued.
  params->flush(plugin, in.get(), out.get());
  const std::vector<std::pair<std::uint16_t, std::uint32_t>> gesture = {{abi::kEventParamGestureBegin, kVolume},
                                                                        {abi::kEventParamGestureEnd, kVolume}};
  // Exactly one begin and one end, both for the volume id.
  EXPECT_EQ(out.gestures(), gesture);
  const auto values = out.values();
  ASSERT_FALSE(values.empty());
  for (const auto& [id, value] : values) EXPECT_EQ(id, kVolume);
  // The drag went up, so the last value is above the default.
  EXPECT_GT(values.back().second, start);
  double now = 0;
  ASSERT_TRUE(params->get_value(plugin, kVolume, &now));
  // The instance's current value equals the last value it sent to the host.
  EXPECT_EQ(now, values.back().second);
}

// A host may give the editor a new parent before it destroys the old window:
// the window that stays open still follows the host's changes.
TEST_F(EditorWindow, ASecondParentWithoutDestroyKeepsFollowingTheHost) {
  constexpr std::uint32_t kVolume = 61;  // the volume knob at (928, 462), 32 x 32
  ASSERT_TRUE(open());
  tick();
  // A second open with no destroy in between; exactly one child must remain afterwards.
  ASSERT_TRUE(open());
  ASSERT_NE(child(), 0u) << "the first window is closed";
  const auto knob = [&] { return parent->read(child(), 928, 462, 32, 32); };
  std::vector<std::uint32_t> before;
  // The knob counts as drawn once two reads in a row are non-empty and equal.
  EXPECT_TRUE(tick_until([&] {
    before = knob();
    return !before.empty() && before == knob();
  }));

  const auto* params = static_cast<const abi::PluginParams*>(plugin->get_extension(plugin, abi::kExtParams));
  test_host::InputEvents in;
  test_host::OutputEvents out;
  // The host sets the volume to its maximum at time 0; the open window must redraw the knob.
  in.add(test_host::param(0, kVolume, BrontalunePlugin::params()[kVolume].max));
  params->flush(plugin, in.get(), out.get());
  EXPECT_TRUE(tick_until([&] { return knob() != before; })) << "the open window shows the new volume";
}

// While the host processes, the drag reaches the engine through the audio
// thread: the same events come out of process, and the held note gets louder.
TEST_F(EditorWindow, DraggingAKnobWhileProcessingMovesTheEngine) {
  constexpr std::uint32_t kVolume = 61;
  constexpr std::uint32_t kFrames = 512;
  // 48 kHz, with block sizes from 1 to 512 frames.
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, kFrames));
  ASSERT_TRUE(plugin->start_processing(plugin));
  test_host::StereoOut audio{kFrames};
  abi::Process block{};
  block.frames_count = kFrames;
  block.audio_outputs = audio.get();
  block.audio_outputs_count = 1;
  // Runs the given number of blocks and clears the input after each block, so events are sent
  // once. Returns the peak absolute left-channel sample.
  const auto peak_over = [&](int blocks, test_host::InputEvents& in, test_host::OutputEvents& out) {
    float p = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      block.in_events = in.get();
      block.out_events = out.get();
      EXPECT_EQ(plugin->process(plugin, &block), abi::kProcessContinue);
      in.clear();
      for (std::uint32_t f = 0; f < kFrames; ++f) p = std::fmax(p, std::fabs(audio.left[f]));
    }
    return p;
  };
  test_host::InputEvents in;
  test_host::OutputEvents out;
  in.add(test_host::note(abi::kEventNoteOn, 0, 0, 60, 1.0));
  // Key 60 at velocity 1 from frame 0; 40 blocks of 512 frames is about 0.43 s at 48 kHz.
  peak_over(40, in, out);  // past the attack
  const float before = peak_over(8, in, out);

  ASSERT_TRUE(open());
  tick();
  const std::uint32_t w = child();
  parent->send_pointer(w, XCB_MOTION_NOTIFY, 944, 478, 0, 0);
  parent->send_pointer(w, XCB_BUTTON_PRESS, 944, 478, 1, 0);
  // A longer drag than the other tests: 15 motion events from 474 to 418, 60 px up.
  for (std::int16_t y = 474; y >= 418; y -= 4) parent->send_pointer(w, XCB_MOTION_NOTIFY, 944, y, 0, XCB_BUTTON_MASK_1);
  parent->send_pointer(w, XCB_BUTTON_RELEASE, 944, 418, 1, XCB_BUTTON_MASK_1);
  test_host::OutputEvents dragged;
  EXPECT_TRUE(tick_until([&] {
    // Each poll also processes one block, which carries the editor's events out through process.
    peak_over(1, in, dragged);
    return dragged.gestures().size() == 2;
  }));
  const std::vector<std::pair<std::uint16_t, std::uint32_t>> gesture = {{abi::kEventParamGestureBegin, kVolume},
                                                                        {abi::kEventParamGestureEnd, kVolume}};
  EXPECT_EQ(dragged.gestures(), gesture);
  peak_over(8, in, dragged);  // past the level's smoothing
  const float after = peak_over(8, in, dragged);
  // The note must be at least 20% louder after the drag.
  EXPECT_GT(after, before * 1.2f) << before << " -> " << after;
  gui->destroy(plugin);
  plugin->stop_processing(plugin);
  // Teardown runs in reverse order: GUI first, then processing, then activation.
  plugin->deactivate(plugin);
}

TEST_F(EditorWindow, TheSaveAsNameFieldTakesTheKeyboardAndGivesItBack) {
  constexpr std::uint8_t kKeyA = 38, kEscape = 9;  // on the server's default layout
  ASSERT_TRUE(open());
  tick();
  const std::uint32_t w = child();
  // Remembered so the test can check that focus returns after the dialog closes.
  const std::uint32_t focus_before = parent->focus();
  parent->send_key(w, kKeyA, true);
  // With no field open, the key reaches the host, which counts one press.
  EXPECT_EQ(parent->host_key_presses(), 1);  // no field: the host's key

  // "Save as" opens the save-as dialog with its name field.
  parent->send_pointer(w, XCB_MOTION_NOTIFY, 701, 28, 0, 0);
  parent->send_pointer(w, XCB_BUTTON_PRESS, 701, 28, 1, 0);
  parent->send_pointer(w, XCB_BUTTON_RELEASE, 701, 28, 1, XCB_BUTTON_MASK_1);
  // The name field takes the keyboard: X focus moves to the plug-in's window.
  EXPECT_TRUE(tick_until([&] { return parent->focus() == w; }));
  parent->send_key(w, kKeyA, true);
  parent->send_key(w, kKeyA, false);
  tick();
  // The count is unchanged, because the field consumed the key.
  EXPECT_EQ(parent->host_key_presses(), 1);  // the field's

  parent->send_key(w, kEscape, true);  // closes the dialog
  EXPECT_TRUE(tick_until([&] { return parent->focus() == focus_before; }));
  parent->send_key(w, kKeyA, true);
  // Keys reach the host again once the dialog is closed.
  EXPECT_EQ(parent->host_key_presses(), 2);
}

std::size_t open_descriptors() {
  // Counts entries in /proc/self/fd, including the descriptor the iterator itself opens. Both
  // counts include it alike, so they can be compared.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator{}));
}

TEST_F(EditorWindow, OpensAndClosesFiftyTimesAndGoesWithThePlugin) {
  ASSERT_TRUE(open());
  tick();
  gui->destroy(plugin);
  // The baseline is taken after a first open and close, so anything the first open creates and
  // keeps is already counted.
  const std::size_t descriptors = open_descriptors();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(open()) << i;
    tick();
    gui->destroy(plugin);
  }
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(open_descriptors(), descriptors);
  // No timer is left registered after fifty opens and closes.
  EXPECT_TRUE(host.record.timers_live.empty());

  // The host destroys the plug-in with its editor open.
  ASSERT_TRUE(open());
  tick();
  plugin->destroy(plugin);
  // Cleared so TearDown does not destroy the instance a second time.
  plugin = nullptr;
  // Syncs so the host window sees the child's removal before it is checked.
  parent->sync();
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(open_descriptors(), descriptors);
}

}  // namespace
