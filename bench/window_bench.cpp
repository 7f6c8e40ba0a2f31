// An idle editor window's tick, at zoom 1 and 2: the host timer's call into
// the product's open editor window (servicing the X connection, the editor
// view's tick and the redraw check) with nothing changed, so nothing is
// drawn. Each timed tick follows a 9 ms pause, as a host's 16 ms timer
// would find it. Runs on a private X server; skips without Xvfb.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "brontalune/plugin/plugin.h"
#include "quillframe-clap/clap.h"
#include "quillframe-host-native/tests/xvfb.h"
#include "quillframe-host-native/window.h"
#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_shell.h"
#include "quillframe/editor_view.h"

namespace {

namespace window = quillframe_host_native::window;
namespace x11 = quillframe_host_native::x11;
using brontalune_plugin::BrontalunePlugin;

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
  x.xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, 2559, 1599);
  std::free(x.xcb_get_input_focus_reply(c, x.xcb_get_input_focus(c), nullptr));

  // The product's editor state as the plug-in builds it.
  auto instance = quillframe_clap::Clap<BrontalunePlugin>::create(quillframe_clap::HostRef{});
  auto& main = instance.value()->main_thread();
  const window::EmbedOptions options{"Brontalune", {1120, 570}, zoom, false, true, 1.0};
  const std::string name = *display;
  auto opener = [name](std::uint64_t p, const quillframe_host_native::shell::Settings& s,
                       quillframe_host_native::shell::Builder& b) {
    return quillframe_host_native::shell::open_x11(p, s, b, name.c_str());
  };
  auto w = window::open_embedded<quillframe::editor::EditorView>(parent, options, main.editor,
                                                                 BrontalunePlugin::ui().raster(), opener);
  if (!w) {
    st.SkipWithError(w.error().c_str());
    return;
  }
  // The first frames go out before timing starts.
  for (int i = 0; i < 20; ++i) {
    w->tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(9));
  }
  for (auto _ : st) {
    std::this_thread::sleep_for(std::chrono::milliseconds(9));
    const auto t0 = std::chrono::steady_clock::now();
    w->tick();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  w->close();
  x.xcb_disconnect(c);
}
BENCHMARK(IdleWindowTick)->Arg(1)->Arg(2)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
