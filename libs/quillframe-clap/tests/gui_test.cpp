// The editor window extension across the C boundary: a product with an
// editor window (a stand-in view) loaded through the test host, first
// without a window, then with its window in a host window on a private X
// server.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <variant>

#include "quillframe-clap/abi.h"
#include "quillframe-clap/gui.h"
#include "quillframe-host-native/tests/stand_in_view.h"
#include "quillframe-host-native/tests/xvfb.h"
#include "test-host/host_window.h"
#include "test-host/test_host.h"

namespace clap_test {
namespace {

namespace abi = quillframe_clap::abi;
namespace raw = quillframe_core::input::raw;
using quillframe_host_native::testing::ViewProbe;
using Size2 = std::pair<std::uint32_t, std::uint32_t>;

// Loads the gui product, creates and inits one instance, and fetches the gui and timer extensions
// and the probe that the view writes to.
struct GuiPlugin : ::testing::Test {
  // Declared first, so it is destroyed last, after TearDown has destroyed the plugin whose code it
  // holds.
  test_host::Library lib{GUI_PRODUCT_PATH};
  test_host::Host host;
  const abi::Plugin* plugin = nullptr;
  const abi::PluginGui* gui = nullptr;
  const abi::PluginTimerSupport* timer = nullptr;
  ViewProbe* probe = nullptr;

  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << lib.error();
    const abi::PluginFactory* factory = lib.factory();
    ASSERT_NE(factory, nullptr);
    plugin = factory->create_plugin(factory, host.raw(), "labs.orvane.gui-product");
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    gui = static_cast<const abi::PluginGui*>(plugin->get_extension(plugin, abi::kExtGui));
    ASSERT_NE(gui, nullptr);
    timer = static_cast<const abi::PluginTimerSupport*>(plugin->get_extension(plugin, abi::kExtTimerSupport));
    // The probe is reached through the product's exported function, so the test sees the same
    // object that the plug-in's view writes.
    auto probe_of = reinterpret_cast<ViewProbe* (*)()>(lib.symbol("gui_product_probe"));
    ASSERT_NE(probe_of, nullptr);
    // The probe is cleared right after it is fetched, so nothing recorded earlier in the process
    // carries over.
    probe = probe_of();
    *probe = {};
  }
  void TearDown() override {
    // Tests that destroy the plugin themselves set plugin to null, so it is not destroyed twice.
    if (plugin != nullptr) plugin->destroy(plugin);
  }

  Size2 size() {
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(gui->get_size(plugin, &w, &h));
    return {w, h};
  }
  Size2 adjusted(std::uint32_t w, std::uint32_t h) {
    EXPECT_TRUE(gui->adjust_size(plugin, &w, &h));
    return {w, h};
  }
  // The host's timers and the main-thread callbacks asked for, as a host
  // runs them.
  void tick() {
    // Fires each live timer once, then runs the main-thread callbacks that were requested.
    for (abi::clap_id id : host.record.timers_live) timer->on_timer(plugin, id);
    host.run_callbacks(plugin);
  }
  // A substring match against every host log message.
  bool logged(std::string_view text) const {
    for (const auto& [severity, message] : host.record.logs)
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
};

// With no parent window: x11 embedded is the only supported api, the resize hints lock a 1120:570
// aspect, adjust_size snaps to zoom steps, and set_scale and set_size combine.
TEST_F(GuiPlugin, AnswersApisSizesAndHintsWithoutAWindow) {
  const struct {
    const char* api;
    bool floating, supported;
  } apis[] = {{"x11", false, true}, {"x11", true, false}, {"wayland", false, false}, {"win32", false, false}};
  for (const auto& a : apis) {
    EXPECT_EQ(gui->is_api_supported(plugin, a.api, a.floating), a.supported) << a.api << a.floating;
    EXPECT_EQ(gui->create(plugin, a.api, a.floating), a.supported) << a.api << a.floating;
  }
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(plugin, &api, &floating));
  EXPECT_STREQ(api, "x11");
  EXPECT_FALSE(floating);
  EXPECT_TRUE(gui->can_resize(plugin));
  abi::GuiResizeHints hints{};
  ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
  EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
  EXPECT_EQ(hints.aspect_ratio_width, 1120u);
  EXPECT_EQ(hints.aspect_ratio_height, 570u);

  EXPECT_EQ(size(), (Size2{1120, 570}));
  const struct {
    std::uint32_t w, h;
    Size2 answer;
  } adjust[] = {{1400, 712, {1400, 713}}, {1, 1, {840, 428}}, {5000, 5000, {2240, 1140}}, {0, 0, {840, 428}}};
  for (const auto& a : adjust) EXPECT_EQ(adjusted(a.w, a.h), a.answer) << a.w << "x" << a.h;
  std::uint32_t w = 1;
  // A null height pointer is refused.
  EXPECT_FALSE(gui->adjust_size(plugin, &w, nullptr));

  ASSERT_TRUE(gui->set_scale(plugin, 2.0));
  // Host scale 2 doubles the reported size without changing the zoom.
  EXPECT_EQ(size(), (Size2{2240, 1140}));
  ASSERT_TRUE(gui->set_size(plugin, 2240, 1140));
  EXPECT_EQ(size(), (Size2{2240, 1140}));  // zoom 1 kept
  ASSERT_TRUE(gui->set_size(plugin, 2800, 1425));
  // Zoom 1.25 at scale 2 gives 1120 * 1.25 * 2 = 2800 and 570 * 1.25 * 2 = 1425.
  EXPECT_EQ(size(), (Size2{2800, 1425}));  // zoom 1.25

  // A scale at which the window could not be the size get_size tells is
  // refused and changes nothing.
  for (double odd : {0.0, -1.0, 0.001, 40.0, 1e300, std::nan("")}) {
    EXPECT_FALSE(gui->set_scale(plugin, odd)) << odd;
    EXPECT_EQ(size(), (Size2{2800, 1425})) << odd;
  }
  // Scale and size go back to 1 and 1120x570 before the window calls below.
  ASSERT_TRUE(gui->set_scale(plugin, 1.0));
  ASSERT_TRUE(gui->set_size(plugin, 1120, 570));
  EXPECT_EQ(size(), (Size2{1120, 570}));

  // show and hide succeed even with no window open.
  EXPECT_TRUE(gui->show(plugin));
  EXPECT_TRUE(gui->hide(plugin));
  gui->suggest_title(plugin, "Project 1");
  abi::Window transient{};
  transient.api = "x11";
  transient.x11 = 5;
  // set_transient accepts an x11 id without a window. A null transient and a null parent are
  // refused, and at least one of them is logged under clap_window.
  EXPECT_TRUE(gui->set_transient(plugin, &transient));
  EXPECT_FALSE(gui->set_transient(plugin, nullptr));
  EXPECT_FALSE(gui->set_parent(plugin, nullptr));
  EXPECT_TRUE(logged("clap_window"));

  abi::Window other{};
  other.api = "wayland";
  other.ptr = this;
  // A parent of another api and an x11 parent with id 0 are both refused.
  EXPECT_FALSE(gui->set_parent(plugin, &other));
  abi::Window zero{};
  zero.api = "x11";
  EXPECT_FALSE(gui->set_parent(plugin, &zero));
  // None of the calls above registered a host timer.
  EXPECT_TRUE(host.record.timers_registered.empty());

  gui->destroy(plugin);  // nothing open, no timer: nothing for the host
  EXPECT_TRUE(host.record.timers_unregistered.empty());
}

// The plug-in's window inside a host window on a private X server.
struct GuiWindow : GuiPlugin {
  // Skips the test when no private X server is available. Otherwise it points DISPLAY at that
  // server and opens a 2400x1500 host window, wide and tall enough for the 2240x1140 largest step.
  void SetUp() override {
    GuiPlugin::SetUp();
    const auto& display = quillframe_host_native::testing::Xvfb::display();
    if (!display) GTEST_SKIP() << "Xvfb is not available";
    // The plug-in connects where the host's windows are.
    setenv("DISPLAY", display->c_str(), 1);
    parent = std::make_unique<test_host::HostWindow>(*display, 2400, 1500);
    ASSERT_TRUE(parent->ok());
  }

  // Embeds the plug-in's window in the host window by its x11 id and returns what set_parent
  // answers.
  bool open() {
    abi::Window w{};
    w.api = "x11";
    w.x11 = parent->id();
    return gui->set_parent(plugin, &w);
  }
  // Runs the host's timers until `done`, for at most three seconds.
  bool tick_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      tick();
      parent->sync();
      if (done()) return true;
      // Each round sleeps 4 ms, so at most 750 rounds fit within the deadline.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
  }
  std::uint32_t child() {
    const auto kids = parent->children();
    // Returns 0 when there is not exactly one child, so callers treat both none and several as
    // failure.
    return kids.size() == 1 ? kids[0] : 0;
  }
  // Whether the child window shows exactly the view's last frame.
  bool shows_frame() {
    // Reads back the child's pixels over the frame's size and compares each one with the view's
    // last frame. Each expected pixel is packed as 0xRRGGBB from the kRed, kGreen and kBlue
    // offsets within its 4 bytes.
    if (!probe->frame || child() == 0) return false;
    const auto& f = *probe->frame;
    const auto shown = parent->read(child(), 0, 0, static_cast<std::uint16_t>(f.width()),
                                    static_cast<std::uint16_t>(f.height()));
    // A read of any other size counts as not shown.
    if (shown.size() != std::size_t{f.width()} * f.height()) return false;
    for (std::uint32_t y = 0; y < f.height(); ++y) {
      const std::uint8_t* row = f.row(y).data();
      for (std::uint32_t x = 0; x < f.width(); ++x) {
        const std::uint8_t* p = row + 4 * x;
        const std::uint32_t want = std::uint32_t{p[quillframe_core::paint::kRed]} << 16 |
                                   std::uint32_t{p[quillframe_core::paint::kGreen]} << 8 |
                                   p[quillframe_core::paint::kBlue];
        if (shown[std::size_t{y} * f.width() + x] != want) return false;
      }
    }
    return true;
  }
  // Only the key events among everything the view recorded.
  std::vector<quillframe_core::input::RawEvent> keys_seen() const {
    std::vector<quillframe_core::input::RawEvent> out;
    for (const auto& e : probe->events)
      if (std::holds_alternative<raw::Key>(e.kind)) out.push_back(e);
    return out;
  }

  std::unique_ptr<test_host::HostWindow> parent;
};

// Opening makes one child at the base size, registers a single timer with the value 16, sets the
// badge from VERSION and BUILD, and shows the frame. destroy then unregisters the timer, removes
// the child, and has the view record one cancel and one drop.
TEST_F(GuiWindow, OpensAsAChildOfTheHostWindowShowingTheViewsPixels) {
  ASSERT_TRUE(open());
  ASSERT_NE(child(), 0u);
  EXPECT_EQ(parent->size_of(child()), (std::optional<Size2>{{1120, 570}}));
  EXPECT_EQ(host.record.timers_registered, std::vector<std::uint32_t>{16});
  EXPECT_EQ(probe->badge, "v0.0.9 test");
  EXPECT_TRUE(tick_until([&] { return shows_frame(); }));

  gui->destroy(plugin);
  EXPECT_EQ(host.record.timers_live.size(), 0u);
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(probe->cancels, 1);
  EXPECT_EQ(probe->dropped, 1);
}

TEST_F(GuiWindow, ZoomStepsAndTheHostScaleSizeTheWindowAsTheHostIsTold) {
  // With the scale set before opening, the child opens at twice the base size and the view
  // receives scale 2.
  ASSERT_TRUE(gui->set_scale(plugin, 2.0));
  ASSERT_TRUE(open());
  EXPECT_EQ(size(), (Size2{2240, 1140}));
  EXPECT_EQ(parent->size_of(child()), (std::optional<Size2>{{2240, 1140}}));
  EXPECT_EQ(probe->scales, std::vector<float>{2.0f});
  // Odd scales are still refused while the window is open.
  for (double odd : {0.0, -1.0, std::nan(""), 1e300}) EXPECT_FALSE(gui->set_scale(plugin, odd));
  tick();
  ASSERT_TRUE(gui->set_scale(plugin, 1.5));  // the window moved to another screen
  // Host scale 1.5 at zoom 1 gives 1120 * 1.5 = 1680 and 570 * 1.5 = 855.
  EXPECT_EQ(size(), (Size2{1680, 855}));
  EXPECT_TRUE(
      tick_until([&] { return parent->size_of(child()) == std::optional<Size2>{{1680, 855}} && shows_frame(); }));
  gui->destroy(plugin);

  // After destroy, the next open starts at scale 1 and walks through every zoom step.
  ASSERT_TRUE(gui->set_scale(plugin, 1.0));
  ASSERT_TRUE(open());
  // The base size times 0.75, 1, 1.25, 1.5 and 2, rounded: for example, 570 * 0.75 = 427.5 gives
  // 428.
  const Size2 steps[] = {{840, 428}, {1120, 570}, {1400, 713}, {1680, 855}, {2240, 1140}};
  for (const Size2& step : steps) {
    ASSERT_TRUE(gui->set_size(plugin, step.first, step.second));
    EXPECT_EQ(size(), step);
    EXPECT_TRUE(tick_until([&] { return parent->size_of(child()) == std::optional<Size2>{step} && shows_frame(); }))
        << step.first << "x" << step.second;
  }
}

// get_size tells what the window is, whatever scale the host offers.
TEST_F(GuiWindow, GetSizeIsTheWindowsSizeAfterAScaleTheWindowCannotTake) {
  ASSERT_TRUE(open());
  // Each odd scale may be refused. Whatever is taken, the child must end at the size get_size
  // reports.
  for (double scale : {40.0, 0.001, std::nan("")}) {
    gui->set_scale(plugin, scale);
    ASSERT_TRUE(gui->set_size(plugin, 2240, 1140));
    EXPECT_TRUE(tick_until([&] { return parent->size_of(child()) == std::optional<Size2>{size()}; }))
        << scale << ": " << size().first << "x" << size().second;
  }
  // Here the view's last scale is 2, from zoom 2 at host scale 1.
  EXPECT_EQ(probe->scales.back(), 2.0f);
}

// A host that sizes the child window itself before it calls set_size.
TEST_F(GuiWindow, AHostThatResizesTheChildFirstStillGetsTheZoom) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(tick_until([&] { return shows_frame(); }));
  // The host resizes the child before it tells the plug-in. The set_size that follows still yields
  // zoom 1.5, which the view sees as its scale.
  parent->resize(child(), 1680, 855);
  tick();
  ASSERT_TRUE(gui->set_size(plugin, 1680, 855));
  EXPECT_EQ(size(), (Size2{1680, 855}));
  EXPECT_TRUE(tick_until([&] { return probe->frame && probe->frame->width() == 1680 && shows_frame(); }));
  EXPECT_EQ(probe->scales.back(), 1.5f);
}

// Without a host timer the window lives on main-thread callbacks the
// plug-in asks for; they stop when the window or the plug-in goes.
TEST_F(GuiWindow, WithoutAHostTimerTheWindowTicksOnHostCallbacks) {
  // True when the host saw no new callback requests over 60 ms.
  const auto callbacks_stopped = [&] {
    const int asked = host.callbacks_asked.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return host.callbacks_asked.load() == asked;
  };
  for (const bool offered : {false, true}) {
    host.offer_timer = offered;  // offered, but it refuses
    host.accept_timer = false;
    ASSERT_TRUE(open());
    // With the timer refused or absent, nothing is registered, yet frames still arrive through
    // callbacks.
    EXPECT_TRUE(host.record.timers_registered.empty());
    EXPECT_TRUE(tick_until([&] { return shows_frame(); })) << offered;
    const int ticks = probe->ticks;
    ASSERT_TRUE(gui->set_size(plugin, 2240, 1140));
    EXPECT_TRUE(tick_until([&] {
      return parent->size_of(child()) == std::optional<Size2>{{2240, 1140}} && probe->frame &&
             probe->frame->width() == 2240 && shows_frame();
    })) << offered;
    // The view kept ticking through the resize on callbacks alone.
    EXPECT_GT(probe->ticks, ticks);
    EXPECT_GT(host.callbacks_asked.load(), 0);
    gui->destroy(plugin);
    EXPECT_TRUE(callbacks_stopped()) << offered;
    host.run_callbacks(plugin);  // one asked for before the stop does nothing
    // Back to the base size, so the next round opens at 1120x570.
    ASSERT_TRUE(gui->set_size(plugin, 1120, 570));
  }
  ASSERT_TRUE(open());
  EXPECT_TRUE(tick_until([&] { return shows_frame(); }));
  // Destroying the whole plugin with the window open also stops the callbacks. plugin is nulled so
  // that TearDown skips it.
  plugin->destroy(plugin);
  plugin = nullptr;
  EXPECT_TRUE(callbacks_stopped());
}

// Saves a state at zoom 1.5, returns to 1120x570 and loads the state twice. The load asks the host
// to resize to 1680x855 and keeps the old size when the host refuses.
TEST_F(GuiWindow, AStateLoadTakesItsZoomOnlyWhenTheHostAcceptsTheNewSize) {
  const auto* state = static_cast<const abi::PluginState*>(plugin->get_extension(plugin, abi::kExtState));
  ASSERT_TRUE(gui->set_size(plugin, 1680, 855));  // zoom 1.5
  test_host::OutputStream saved;
  ASSERT_TRUE(state->save(plugin, saved.get()));
  ASSERT_TRUE(gui->set_size(plugin, 1120, 570));
  ASSERT_TRUE(open());

  host.accept_resize = false;
  test_host::InputStream refused(saved.bytes);
  // The load itself succeeds even though the zoom is not taken.
  ASSERT_TRUE(state->load(plugin, refused.get()));
  EXPECT_EQ(host.record.resize_requests, (std::vector<Size2>{{1680, 855}}));
  EXPECT_EQ(size(), (Size2{1120, 570}));

  host.accept_resize = true;
  test_host::InputStream accepted(saved.bytes);
  ASSERT_TRUE(state->load(plugin, accepted.get()));
  EXPECT_EQ(size(), (Size2{1680, 855}));
  EXPECT_TRUE(tick_until([&] { return parent->size_of(child()) == std::optional<Size2>{{1680, 855}}; }));
}

TEST_F(GuiWindow, KeysReachTheHostUnlessATextFieldHasFocus) {
  constexpr std::uint8_t kKeyA = 38;  // "a" on the server's default layout
  ASSERT_TRUE(open());
  tick();
  parent->send_key(child(), kKeyA, true);
  parent->send_key(child(), kKeyA, false);
  tick();
  // With no text field focused, the key goes to the host window and the view records no key event.
  EXPECT_EQ(parent->host_key_presses(), 1);
  EXPECT_TRUE(keys_seen().empty());

  probe->text = true;  // a text field opens
  tick();
  parent->send_key(child(), kKeyA, true);
  // Now the view receives the key, and the host's count stays at 1.
  EXPECT_TRUE(tick_until([&] { return !keys_seen().empty(); }));
  EXPECT_EQ(parent->host_key_presses(), 1);
  const auto keys = keys_seen();
  ASSERT_FALSE(keys.empty());
  const auto& k = std::get<raw::Key>(keys[0].kind);
  // Keycode 38 arrives as the character a.
  EXPECT_EQ(k.key, quillframe_core::input::Key::character(U'a'));
  EXPECT_TRUE(k.pressed);

  probe->text = false;  // and closes: keys are the host's again
  tick();
  parent->send_key(child(), kKeyA, true);
  tick();
  // Once focus leaves, the host counts a second press.
  EXPECT_EQ(parent->host_key_presses(), 2);
}

TEST_F(GuiWindow, ADroppedPresetFileReachesTheViewAsADrop) {
  // The directory name holds a space and the pid, so the file URI needs %20 escapes and concurrent
  // runs get separate directories.
  const std::string dir = ::testing::TempDir() + "gui drop " + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/Warm Pad.preset";
  std::ofstream(file) << "# quillframe preset\n";
  ASSERT_TRUE(open());
  tick();
  std::string uri = "file://";
  // Spaces are the only characters escaped.
  for (char c : file) {
    if (c == ' ') {
      uri += "%20";
    } else {
      uri += c;
    }
  }
  // The payload is a URI list with a comment line and CRLF endings. tick is passed in so the
  // plug-in can answer while the drop is under way.
  EXPECT_TRUE(parent->drop(child(), 30, 20, "# dropped\r\n" + uri + "\r\n", [&] { tick(); }));
  std::optional<raw::Drop> drop;
  // Keeps the last Drop event that the view recorded.
  for (const auto& e : probe->events)
    if (const auto* d = std::get_if<raw::Drop>(&e.kind)) drop = *d;
  ASSERT_TRUE(drop);
  // The URI comes back as the plain path, spaces included.
  EXPECT_EQ(drop->payload, quillframe_core::input::DropPayload(quillframe_core::input::DroppedFiles{{file}}));
  EXPECT_EQ(drop->pos, (quillframe_core::geom::Point{30, 20}));
  std::filesystem::remove_all(dir);
}

// Counts entries in /proc/self/fd, which include the . and .. entries and the descriptor opendir
// itself holds, so only the difference between two calls means anything.
std::size_t open_descriptors() {
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Shared-memory segments this process created that still exist.
std::size_t own_segments() {
  // Reads the SysV shared-memory table and counts the segments whose creator pid, the fifth
  // column, is this process.
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the header
  std::size_t n = 0;
  const std::string pid = std::to_string(getpid());
  while (std::getline(in, line)) {
    // key shmid perms size cpid ...
    std::istringstream fields(line);
    std::string key, id, perms, bytes, cpid;
    fields >> key >> id >> perms >> bytes >> cpid;
    if (cpid == pid) ++n;
  }
  return n;
}

// The first open runs outside the loop, so descriptors are counted after any one-time setup. The
// 50 further cycles must leave descriptors, segments, child windows and timers as they were, for
// 51 builds, drops and registrations in all.
TEST_F(GuiWindow, OpenedAndClosedFiftyTimesLeavesNothingBehind) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(tick_until([&] { return shows_frame(); }));
  gui->destroy(plugin);
  const std::size_t descriptors = open_descriptors();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(open()) << i;
    tick();
    gui->destroy(plugin);
  }
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(own_segments(), 0u);
  EXPECT_EQ(probe->built, 51);
  EXPECT_EQ(probe->dropped, 51);
  EXPECT_TRUE(host.record.timers_live.empty());
  EXPECT_EQ(host.record.timers_registered.size(), 51u);
}

// Destroying the plugin instead of the gui still closes the window, has the view record one cancel
// and one drop, and frees its segments. Descriptors must not exceed the count taken before
// opening.
TEST_F(GuiWindow, DestroyingThePluginWithItsEditorOpenClosesTheWindow) {
  const std::size_t descriptors = open_descriptors();
  ASSERT_TRUE(open());
  EXPECT_TRUE(tick_until([&] { return shows_frame(); }));
  plugin->destroy(plugin);
  plugin = nullptr;
  parent->sync();
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(probe->cancels, 1);
  EXPECT_EQ(probe->dropped, 1);
  EXPECT_EQ(own_segments(), 0u);
  EXPECT_LE(open_descriptors(), descriptors + 0);
}

}  // namespace
}  // namespace clap_test
