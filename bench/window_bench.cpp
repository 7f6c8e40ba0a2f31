// An idle editor window's tick, at zoom 1 and 2: the host timer's call into
// the window (servicing the X connection, the window's own timer, the
// editor tick and the redraw check) with nothing changed, so nothing is
// drawn. Runs on a private X server and skips without Xvfb. The view is a
// stand-in whose own tick does nothing: the window's cost alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "quillframe-host-native/tests/stand_in_view.h"
#include "quillframe-host-native/tests/xvfb.h"
#include "quillframe-host-native/window.h"
#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_shell.h"
#include "quillframe/tests/editor_fixture.h"

namespace {

namespace window = quillframe_host_native::window;
namespace x11 = quillframe_host_native::x11;

void IdleWindowTick(benchmark::State& st) {
  const float zoom = static_cast<float>(st.range(0));
  const auto& display = quillframe_host_native::testing::Xvfb::display();
  auto api = x11::api();
  if (!display || !api) {
    st.SkipWithError("no private X server");
    return;
  }
  const x11::Api& x = **api;
  xcb_connection_t* c = x.xcb_connect(display->c_str(), nullptr);
  xcb_screen_t* screen = x.xcb_setup_roots_iterator(x.xcb_get_setup(c)).data;
  const xcb_window_t parent = x.xcb_generate_id(c);
  x.xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, 2400, 1200, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  x.xcb_map_window(c, parent);
  std::free(x.xcb_get_input_focus_reply(c, x.xcb_get_input_focus(c), nullptr));

  auto rec = std::make_shared<quillframe::test::Recorded>();
  auto state = quillframe_base::make_shared_cell<quillframe::editor::EditorState>(
      quillframe::test::kLayout, quillframe::test::kSpecs, quillframe::test::bindings(),
      std::make_unique<quillframe::test::RecordingLink>(rec));
  const window::EmbedOptions options{"Brontalune", {1120, 570}, zoom, false, true, 1.0};
  const std::string name = *display;
  auto opener = [name](std::uint64_t p, const quillframe_host_native::shell::Settings& s,
                       quillframe_host_native::shell::Builder b) {
    return quillframe_host_native::shell::open_x11(p, s, std::move(b), name.c_str());
  };
  auto w = window::open_embedded<quillframe_host_native::testing::StandInView>(
      parent, options, state, quillframe_host_native::testing::blank_raster(), opener);
  if (!w) {
    st.SkipWithError(w.error().c_str());
    return;
  }
  // The first frames go out before timing starts.
  for (int i = 0; i < 20; ++i) w->tick();
  for (auto _ : st) w->tick();
  w->close();
  x.xcb_disconnect(c);
}
BENCHMARK(IdleWindowTick)->Arg(1)->Arg(2);

}  // namespace
