// The editor window on a real X server, with a stand-in view that paints
// one colour.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "quillframe-host-native/window.h"
#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_shell.h"
#include "quillframe/tests/editor_fixture.h"
#include "xvfb.h"

namespace quillframe_host_native::window {
namespace {

// Opens the editor window inside an X window on the private server and checks the parent's pixels
// to confirm four things: a zero parent is refused, the frame is presented, it grows with the zoom
// and it disappears on close. The view fills its whole pixmap with one colour and reports a 20x10
// frame times its scale, so the painted area of the parent shows the window's device size. Parent
// has its own connection, and every pixel read is a round trip on it. tick_until pumps the
// window's handle between reads, because the window handles its events only while it is ticked.
constexpr std::uint32_t kColour = 0x0AC81E;

class PaintingView final : public View {
 public:
  void tick(EditorState&, double) override {}
  void handle(EditorState&, const quillframe_core::input::RawEvent&) override {}
  // The fill bytes are kColour's three bytes plus full alpha. No damage rectangles are returned,
  // yet the frame still reaches the window, because the first present after sizing is a
  // whole-frame one (see Inner::draw).
  std::vector<IRect> render(EditorState&, Pixmap& pixmap) override {
    pixmap.fill({0x0A, 0xC8, 0x1E, 0xFF});
    return {};
  }
  CursorShape cursor(EditorState&) override { return CursorShape::PointingHand; }
  bool takes_text() override { return false; }
  bool has_panel() override { return false; }
  void cancel(EditorState&) override {}
  void set_badge(std::optional<std::string>) override {}
  void set_scale(float s) override { scale_ = s; }
  // At scale 1 this is 20x10 device pixels, and at zoom 2 it is 40x20. That is why (30, 15) turns
  // kColour only after set_zoom(2).
  std::pair<std::uint32_t, std::uint32_t> frame_size() const override {
    return {static_cast<std::uint32_t>(20 * scale_), static_cast<std::uint32_t>(10 * scale_)};
  }
  bool damage_pending() const override { return false; }

 private:
  float scale_ = 1;
};

struct NoRaster {};
// Has the factory shape open_embedded expects; it ignores the state and the NoRaster and always
// succeeds.
Result<std::unique_ptr<View>> make_view(EditorState&, std::unique_ptr<NoRaster>) {
  return std::unique_ptr<View>(std::make_unique<PaintingView>());
}

struct Parent {
  const x11::Api& x;
  xcb_connection_t* c;
  xcb_window_t w;
  // Creates a 100x60 top-level window with a black (0) background and maps it. The get_input_focus
  // round trip makes the server process those requests before the test goes on, so unpainted
  // pixels read as 0.
  Parent(const x11::Api& api, const std::string& display) : x(api), c(api.xcb_connect(display.c_str(), nullptr)) {
    xcb_screen_t* screen = x.xcb_setup_roots_iterator(x.xcb_get_setup(c)).data;
    w = x.xcb_generate_id(c);
    const std::uint32_t black = 0;
    x.xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 60, 0,
                                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    x.xcb_map_window(c, w);
    std::free(x.xcb_get_input_focus_reply(c, x.xcb_get_input_focus(c), nullptr));
  }
  ~Parent() { x.xcb_disconnect(c); }
  std::uint32_t pixel(std::int16_t px, std::int16_t py) {
    // Reads one pixel as a 1x1 Z-pixmap with all planes and keeps the low 24 bits of its first
    // four bytes. A failed reply gives 0xFFFFFFFF, which matches neither kColour nor the black
    // background.
    auto* r = x.xcb_get_image_reply(c, x.xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, px, py, 1, 1, ~0u), nullptr);
    if (!r) return 0xFFFFFFFF;
    std::uint32_t v;
    std::memcpy(&v, x.xcb_get_image_data(r), 4);
    std::free(r);
    return v & 0xFFFFFF;
  }
};

// Ticks the window until `done` holds, for at most two seconds.
bool tick_until(EmbeddedWindow& w, const std::function<bool()>& done) {
  // Ticks before each check, so a condition that is already true still costs one pump; it sleeps 5
  // ms between attempts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    w.tick();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(X11Window, PresentsFollowsTheZoomAndClosesCleanly) {
  QF_REQUIRE_XVFB();
  auto api = x11::api();
  ASSERT_TRUE(api) << api.error();
  Parent parent(**api, display_name);
  quillframe::test::Editor editor_data;
  auto state = quillframe_base::make_shared_cell<EditorState>(
      quillframe::test::kLayout, quillframe::test::kSpecs, quillframe::test::bindings(),
      std::make_unique<quillframe::test::RecordingLink>(editor_data.rec));
  shell::Opener opener = [&](std::uint64_t p, const shell::Settings& s, shell::Builder& b) {
    return shell::open_x11(p, s, b, display_name.c_str());
  };

  // Parent 0 is not an X window, so opening fails with this exact message before any window
  // exists.
  auto refused = open_embedded<NoRaster>(0, {"t", {20, 10}, 1.0f}, state, std::make_unique<NoRaster>(), &make_view,
                                         opener);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the editor needs an X11 parent window");

  auto w = open_embedded<NoRaster>(parent.w, {"t", {20, 10}, 1.0f}, state, std::make_unique<NoRaster>(), &make_view,
                                   opener);
  ASSERT_TRUE(w) << w.error();
  EXPECT_TRUE(tick_until(*w, [&] { return parent.pixel(5, 5) == kColour; }));
  // (30, 15) lies outside the 20x10 frame at zoom 1, so the parent's black background still shows
  // there.
  EXPECT_EQ(parent.pixel(30, 15), 0u);

  w->set_zoom(2.0f);
  EXPECT_TRUE(tick_until(*w, [&] { return parent.pixel(30, 15) == kColour; }));

  w->close();
  // A round trip on the parent's connection, so the requests caused by close have reached the
  // server before polling.
  std::free(parent.x.xcb_get_input_focus_reply(parent.c, parent.x.xcb_get_input_focus(parent.c), nullptr));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Waits up to two seconds for the pixel that was painted to return to the parent's background.
  while (parent.pixel(5, 5) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(parent.pixel(5, 5), 0u);
}

}  // namespace
}  // namespace quillframe_host_native::window
