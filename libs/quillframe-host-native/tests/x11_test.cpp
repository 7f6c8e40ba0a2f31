// The X11 pieces on a private X server: the function table, the pixel
// surface with and without shared memory, and key names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_keyboard.h"
#include "quillframe-host-native/x11_shell.h"
#include "quillframe-host-native/x11_surface.h"
#include "xvfb.h"

namespace quillframe_host_native::present {
namespace {

// Exercises the X11 pieces against the private server. X11Surface presents a full pattern and
// partial damage both with and without shared memory, and it refuses a visual that is not true
// colour. The function table loads when the shm library is missing, keysyms are named through xkb,
// and URI lists are turned into local paths. XWindow opens its own connection and a mapped window.
// Its read method pulls the window's pixels back as 24-bit values, so a test can compare what
// reached the screen with what it wrote into the surface's buffer.
struct XWindow {
  const x11::Api& x;
  xcb_connection_t* c;
  xcb_screen_t* screen;
  xcb_window_t w;

  XWindow(const x11::Api& api, const std::string& display, std::uint16_t width, std::uint16_t height)
      : x(api), c(api.xcb_connect(display.c_str(), nullptr)) {
    screen = x.xcb_setup_roots_iterator(x.xcb_get_setup(c)).data;
    w = x.xcb_generate_id(c);
    x.xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, width, height, 0,
                                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    x.xcb_map_window(c, w);
    std::free(x.xcb_get_input_focus_reply(c, x.xcb_get_input_focus(c), nullptr));
  }
  ~XWindow() { x.xcb_disconnect(c); }

  // Fetches the whole area as one Z-pixmap with all planes. The data is read as one 32-bit value
  // per pixel, row-major, width*height long, with the top byte dropped. A failed reply gives an
  // empty vector.
  std::vector<std::uint32_t> read(std::uint16_t width, std::uint16_t height) {
    auto* reply = x.xcb_get_image_reply(
        c, x.xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
    std::vector<std::uint32_t> out;
    if (!reply) return out;
    const auto* data = reinterpret_cast<const std::uint32_t*>(x.xcb_get_image_data(reply));
    out.assign(data, data + std::size_t{width} * height);
    for (auto& p : out) p &= 0xFFFFFF;
    std::free(reply);
    return out;
  }
};

// Gives a different value for each pixel of the 64x48 test area: x sits in bits 16 and up, y in
// bits 8-15, and the low byte is (x*y)&0xFF. For example, (33, 20) gives 33<<16 | 20<<8 | 148,
// since 660 & 0xFF is 148.
std::uint32_t pattern(std::uint32_t x, std::uint32_t y) { return x << 16 | y << 8 | ((x * y) & 0xFF); }

TEST(X11Surface, PresentsDamageWithAndWithoutSharedMemory) {
  QF_REQUIRE_XVFB();
  auto api = x11::api();
  ASSERT_TRUE(api) << api.error();
  // Runs the whole sequence once with shared memory and once without, each time with a fresh
  // window and surface.
  for (bool shm : {true, false}) {
    XWindow win(**api, display_name, 64, 48);
    auto created = X11Surface::create(**api, win.c, win.w, win.screen->root_visual, shm);
    ASSERT_TRUE(created) << created.error();
    X11Surface& s = **created;
    ASSERT_TRUE(s.resize(64, 48));
    EXPECT_EQ(s.uses_shm(), shm);  // the local server offers shared memory

    auto buf = s.buffer();
    ASSERT_TRUE(buf);
    // Nothing has been presented since resize, so the buffer does not yet carry a previous frame.
    EXPECT_FALSE(buf->holds_last);
    ASSERT_EQ(buf->pixels.size(), 64u * 48u);
    for (std::uint32_t y = 0; y < 48; ++y)
      for (std::uint32_t x = 0; x < 64; ++x) buf->pixels[y * 64 + x] = pattern(x, y);
    const IRect all{0, 0, 64, 48};
    ASSERT_TRUE(s.present({&all, 1}));
    auto shown = win.read(64, 48);
    ASSERT_EQ(shown.size(), 64u * 48u);
    // Index i maps back to (i % 64, i / 64): this checks the first pixel, the interior pixel (33,
    // 20) and the last pixel (63, 47).
    for (std::uint32_t i : {0u, 20u * 64 + 33, 47u * 64 + 63}) EXPECT_EQ(shown[i], pattern(i % 64, i / 64)) << i;

    // Only the damage reaches the window; a rectangle partly outside is clipped.
    buf = s.buffer();
    // After a present the buffer keeps the last frame, so pixels that are not rewritten still hold
    // the pattern.
    ASSERT_TRUE(buf->holds_last);
    buf->pixels[5 * 64 + 6] = 0xABCDEF;
    buf->pixels[40 * 64 + 50] = 0x123456;
    buf->pixels[47 * 64 + 63] = 0x0F0F0F;
    // The first rectangle covers only (6, 5). The second starts at (60, 44) and runs past the
    // 64x48 edge, so it is clipped to 4x4. That clipped area includes (63, 47) but not (50, 40),
    // so the write at (50, 40) must not show.
    const IRect damage[] = {{6, 5, 1, 1}, {60, 44, 10, 10}};
    ASSERT_TRUE(s.present(damage));
    shown = win.read(64, 48);
    EXPECT_EQ(shown[5 * 64 + 6], 0xABCDEFu);
    EXPECT_EQ(shown[40 * 64 + 50], pattern(50, 40));
    EXPECT_EQ(shown[47 * 64 + 63], 0x0F0F0Fu);

    // A resize drops the held frame, so the next buffer starts fresh again.
    ASSERT_TRUE(s.resize(10, 10));
    EXPECT_FALSE(s.buffer()->holds_last);
  }
}

TEST(X11Surface, RefusesAVisualThatIsNotTrueColour) {
  QF_REQUIRE_XVFB();
  auto api = x11::api();
  ASSERT_TRUE(api);
  XWindow win(**api, display_name, 8, 8);
  auto surface = X11Surface::create(**api, win.c, win.w, 0xFFFFFF, true);
  ASSERT_FALSE(surface);
  EXPECT_EQ(surface.error(), "the window's visual is not 24-bit true colour");
}

TEST(X11Api, MissingLibraryIsAnErrorAndMissingShmOnlyDisablesIt) {
  // load takes the xcb library first and the shm library second. A missing xcb library fails with
  // its name, while a missing shm library still loads, with has_shm false and the shm entry null.
  auto missing = x11::load("libquillframe-no-such-xcb.so", "libxcb-shm.so.0");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "could not load libquillframe-no-such-xcb.so");
  auto no_shm = x11::load("libxcb.so.1", "libquillframe-no-such-shm.so");
  ASSERT_TRUE(no_shm) << no_shm.error();
  EXPECT_FALSE(no_shm->has_shm());
  EXPECT_EQ(no_shm->xcb_shm_put_image, nullptr);
}

TEST(X11Keyboard, KeysymsGiveCharactersOrStandardNames) {
  auto xkb = x11::xkb_api();
  if (!xkb) GTEST_SKIP() << xkb.error();
  const struct {
    std::uint32_t sym;
    const char* name;
    bool character;
  } cases[] = {{'a', "a", true},
               {'3', "3", true},
               {0xE9, "\xC3\xA9", true},
               {0x10020AC, "\xE2\x82\xAC", true},
               {0x01, "Unidentified", false},
               {0xFF0D, "Enter", false},
               {0xFF51, "ArrowLeft", false},
               {0xFFE1, "Shift", false},
               {0xFFBE, "Unidentified", false}};
  for (const auto& c : cases) {
    // key_for_keysym returns a name and whether that name is the key's text. Character keysyms
    // give their UTF-8 text, function keysyms give a standard key name, and keysyms that are
    // neither give "Unidentified".
    const auto [name, character] = x11::key_for_keysym(**xkb, c.sym);
    EXPECT_EQ(name, c.name) << c.sym;
    EXPECT_EQ(character, c.character) << c.sym;
  }
}

TEST(X11Shell, UriListsGiveTheLocalFilePaths) {
  const struct {
    const char* list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///home/a/Warm%20Pad.preset\r\n", {"/home/a/Warm Pad.preset"}},
      {"# comment\r\nfile://localhost/tmp/x.presetbank\r\nfile:///tmp/y", {"/tmp/x.presetbank", "/tmp/y"}},
      {"http://example.org/a.preset\nfile://other-host/tmp/a.preset\nfile:/tmp/a.preset\n", {}},
      {"file:///tmp/%C3%A9t%C3%A9.preset\n", {"/tmp/\xC3\xA9t\xC3\xA9.preset"}},
      {"file:///tmp/bad%00name\nfile:///tmp/cut%4\nfile:///tmp/ok%2fname\n", {"/tmp/ok/name"}},
      {"", {}},
  };
  // Lines may end in CRLF or LF, and '#' lines are skipped. Only file URIs with an empty or
  // localhost host and a "//" authority are kept, percent escapes are decoded, and an entry with a
  // NUL escape or a cut-off escape is dropped. An empty list gives no paths.
  for (const auto& c : cases) EXPECT_EQ(shell::files_from_uri_list(c.list), c.paths) << c.list;
}

}  // namespace
}  // namespace quillframe_host_native::present
