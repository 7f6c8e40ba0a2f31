// The editor's embedded window: opens the shell's child window around the
// editor view, answers the shell's callbacks, renders and presents the
// view's pixel map, ticks the editor, applies zoom, cursor and menu commands.
// Everything runs on the thread that opened the window (the host's main
// thread); shared cells found in use are never waited for. The window has no
// clock of its own: the frame's 16 ms tick drives it.
#pragma once

#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-base/result.h"
#include "quillframe-core/compositor.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/input.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/raster.h"
#include "quillframe-host-native/input_translate.h"
#include "quillframe-host-native/presenter.h"
#include "quillframe-host-native/shell.h"
#include "quillframe/editor_state.h"

namespace quillframe_host_native::window {

using quillframe::editor::EditorState;
using quillframe_base::Result;
using quillframe_base::Shared;
using quillframe_base::Status;
using quillframe_core::geom::IRect;
using quillframe_core::geom::Size;
using quillframe_core::paint::Pixmap;
using shell::CursorShape;

struct EmbedOptions {
  std::string title;
  Size size;  // base logical size
  float zoom = 1.0f;
  bool zoom_keys = false;  // keys 1 to 5 choose the zoom
  bool host_keys = true;   // keys go to the host unless a panel takes text
  // Device pixels per logical pixel the host asked for; the window is
  // base size x zoom x host_scale pixels, as the host was told. It must be
  // a usable_host_scale.
  double host_scale = 1.0;
};

// Whether the window can take a host scale: finite and positive, with the
// window's sides at every zoom step inside X's 1 to 32767 pixels, so the
// window is exactly the size the host is told.
bool usable_host_scale(double scale, Size base);

// What the window drives of the editor view.
class View {
 public:
  virtual ~View() = default;
  virtual void tick(EditorState& state, double now_ms) = 0;
  virtual void handle(EditorState& state, const quillframe_core::input::RawEvent& event) = 0;
  // The damaged pixel rectangles drawn.
  virtual std::vector<IRect> render(EditorState& state, Pixmap& pixmap) = 0;
  virtual CursorShape cursor(EditorState& state) = 0;
  virtual bool takes_text() = 0;
  virtual bool has_panel() = 0;
  virtual void cancel(EditorState& state) = 0;
  // The window closes: the view lets go of what it holds in the state.
  virtual void detach(EditorState&) {}
  virtual void set_badge(std::optional<std::string> text) = 0;
  virtual void set_scale(float scale) = 0;
  // The compositor's frame in pixels (width, height) and whether damage
  // waits for the next render.
  virtual std::pair<std::uint32_t, std::uint32_t> frame_size() const = 0;
  virtual bool damage_pending() const = 0;
};

// Milliseconds since a process-wide origin taken on first use; every editor
// time stamp comes from here.
double clock_ms();

// How much of the window the next present covers.
enum class PresentMode : std::uint8_t {
  Damage,       // the damaged rectangles
  WholeWindow,  // the damaged pixels converted, the whole window shown
  WholeFrame,   // the whole frame converted and shown
};

class Inner {
 public:
  Inner(std::unique_ptr<View> view, Shared<EditorState> state, present::soft::Presenter presenter,
        double shell_scale, const EmbedOptions& options);
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;
  // Ends an open gesture cleanly when the state is free.
  ~Inner();

  void tick();
  Status draw();
  // The view, pixel map and presenter at zoom x host scale x shell scale.
  // A presenter that fails to take the new size is asked again by every
  // draw, which presents nothing until it has.
  Status apply_scale();
  // A new zoom or host scale: applied at once, and the window asked for its
  // new size (the resize callback that follows finds nothing left to do).
  void rescale(shell::Window& window);

  View& view() { return *view_; }
  PresentMode present_mode() const { return present_mode_; }
  float zoom() const { return zoom_; }

 private:
  friend class EditorWindow;
  friend class EmbeddedWindow;

  double device_scale() const;
  // The presenter takes the pixel map's size.
  Status size_presenter();

  std::unique_ptr<View> view_;
  Pixmap pixmap_;
  Shared<EditorState> state_;
  present::soft::Presenter presenter_;
  translate::Translator translator_;
  Size base_size_;
  float zoom_;
  bool zoom_keys_, host_keys_;
  PresentMode present_mode_ = PresentMode::WholeFrame;
  bool presenter_sized_ = false;  // the presenter has the pixel map's size
  CursorShape cursor_ = CursorShape::Arrow;
  double host_scale_;   // the plug-in host's
  double shell_scale_;  // the window system's own
  bool keys_taken_ = false;
  bool text_focus_ = false;
  std::shared_ptr<quillframe::presets::PresetIo> preset_io_;  // installed in the state by this window
};

using InnerCell = quillframe_base::Cell<Inner>;

// The link the frame's calls use to reach the window.
struct Ticker {
  std::shared_ptr<shell::Window> window;
  std::weak_ptr<InnerCell> inner;
};

// The handler the shell owns.
class EditorWindow final : public shell::Handler {
 public:
  static Result<std::unique_ptr<EditorWindow>> create(std::shared_ptr<shell::Window> window, Shared<EditorState> state,
                                                      std::unique_ptr<View> view, const EmbedOptions& options);

  Status draw() override;
  void damage() override;
  void poll() override {}
  Status resized(const shell::WindowInfo& info) override;
  shell::Answer on_event(const shell::Event& event) override;
  void on_timer() override;

  const std::shared_ptr<InnerCell>& inner() const { return inner_; }

  // Key input and the keyboard focus follow whether the view takes text.
  static void follow_text_focus(shell::Window& window, Inner& inner);

 private:
  EditorWindow(std::shared_ptr<shell::Window> window, std::shared_ptr<InnerCell> inner)
      : window_(std::move(window)), inner_(std::move(inner)) {}
  void redraw_if_due(Inner& inner);
  Status apply_shell_scale(Inner& inner, double scale);

  std::optional<shell::WindowInfo> pending_resize_;
  std::shared_ptr<shell::Window> window_;
  std::shared_ptr<InnerCell> inner_;
  bool redraw_pending_ = false;
};

// The open editor window as the plug-in frame keeps it. Every operation is
// a no-op once the window has gone.
class EmbeddedWindow {
 public:
  EmbeddedWindow() = default;
  EmbeddedWindow(std::unique_ptr<shell::Handle> handle, std::optional<Ticker> ticker)
      : handle_(std::move(handle)), ticker_(std::move(ticker)) {}
  EmbeddedWindow(EmbeddedWindow&&) noexcept = default;
  EmbeddedWindow& operator=(EmbeddedWindow&& o) noexcept;
  ~EmbeddedWindow() { close(); }

  void show();
  void hide();
  // The window's one tick, every 16 ms from whichever clock the frame has:
  // input, the periodic work and the redraw.
  void tick();
  void set_zoom(float zoom);
  // A new host scale: the view is scaled at once and the window resized to
  // the size the host is told. A scale that is not usable is ignored.
  void set_host_scale(double scale);
  void set_badge(std::optional<std::string> text);
  void close();

  bool is_open() const { return handle_ != nullptr; }

 private:
  // f(inner, window) while the window is open and its Inner free.
  template <class F>
  void with_inner(F&& f);

  std::unique_ptr<shell::Handle> handle_;
  std::optional<Ticker> ticker_;
};

// --- Opening ----------------------------------------------------------------

inline constexpr const char* kOtherThread =
    "quillframe: the window builder ran on another thread; embedded editors are not supported on this platform yet";
inline constexpr const char* kStateBusy = "quillframe: the editor state is in use while the window opens";

// The X11 window shell.
shell::Opener x11_opener();

// The window's builder: on the thread that made it, builds the view over the
// state (held while building) and the handler, and keeps the link the
// frame's calls use.
class WindowBuilder : public shell::Builder {
 public:
  WindowBuilder(Shared<EditorState> state, const EmbedOptions& options);
  Result<std::unique_ptr<shell::Handler>> build(std::shared_ptr<shell::Window> window) final;
  std::optional<Ticker> take_ticker() { return std::exchange(ticker_, std::nullopt); }

 private:
  virtual Result<std::unique_ptr<View>> make_view(EditorState& state) = 0;

  std::thread::id opener_;
  Shared<EditorState> state_;
  EmbedOptions options_;
  std::optional<Ticker> ticker_;
};

// Opens the window: the shell runs the builder and the window keeps what it
// left.
Result<EmbeddedWindow> open_with(std::uint64_t parent, const EmbedOptions& options, WindowBuilder& builder,
                                 const shell::Opener& opener);

template <class Raster>
using MakeView = Result<std::unique_ptr<View>> (*)(EditorState& state, std::unique_ptr<Raster> raster);

// A view made from the state and an image source.
template <class Raster>
class ViewBuilder final : public WindowBuilder {
 public:
  ViewBuilder(Shared<EditorState> state, const EmbedOptions& options, std::unique_ptr<Raster> raster,
              MakeView<Raster> make)
      : WindowBuilder(std::move(state), options), raster_(std::move(raster)), make_(make) {}

 private:
  Result<std::unique_ptr<View>> make_view(EditorState& state) override { return make_(state, std::move(raster_)); }

  std::unique_ptr<Raster> raster_;
  MakeView<Raster> make_;
};

template <class Raster>
Result<EmbeddedWindow> open_embedded(std::uint64_t parent, const EmbedOptions& options, Shared<EditorState> state,
                                     std::unique_ptr<Raster> raster, MakeView<Raster> make_view,
                                     const shell::Opener& opener = x11_opener()) {
  ViewBuilder<Raster> builder(std::move(state), options, std::move(raster), make_view);
  return open_with(parent, options, builder, opener);
}

// --- The editor view as the window drives it ------------------------------

using quillframe_core::compositor::Compositor;
using quillframe_core::raster::RasterSource;

// The view's compositor, whether the view offers it as a member or through
// an accessor.
template <class V>
const Compositor& compositor_of(const V& view) {
  if constexpr (requires { view.compositor(); }) {
    return view.compositor();
  } else {
    return view.compositor;
  }
}

// An editor view type: built over the state and the faceplate images, then
// ticked, handed raw input, rendered, asked for its cursor and whether its
// top panel takes text, cancelled, given the badge and the device scale. Its
// compositor tells the frame size and pending damage; top_panel_rect tells
// whether a panel is open.
template <class V>
concept EmbeddableView =
    std::constructible_from<V, EditorState&, std::unique_ptr<RasterSource>> &&
    requires(V& v, EditorState& s, const quillframe_core::input::RawEvent& e, Pixmap& p) {
      v.tick(s, 0.0);
      v.handle(s, e);
      v.render(s, p);
      { v.cursor(s) } -> std::same_as<CursorShape>;
      { v.takes_text() } -> std::convertible_to<bool>;
      v.cancel(s);
      v.set_badge(std::optional<std::string>{});
      v.set_scale(1.0f);
      { v.top_panel_rect().has_value() } -> std::convertible_to<bool>;
      { compositor_of(v) } -> std::same_as<const Compositor&>;
    };

template <EmbeddableView V>
class ViewOf final : public View {
 public:
  ViewOf(EditorState& state, std::unique_ptr<RasterSource> raster) : view_(state, std::move(raster)) {}

  void tick(EditorState& state, double now_ms) override { view_.tick(state, now_ms); }
  void handle(EditorState& state, const quillframe_core::input::RawEvent& event) override {
    view_.handle(state, event);
  }
  std::vector<IRect> render(EditorState& state, Pixmap& pixmap) override {
    const auto& drawn = view_.render(state, pixmap);
    return std::vector<IRect>(std::begin(drawn), std::end(drawn));
  }
  CursorShape cursor(EditorState& state) override { return view_.cursor(state); }
  bool takes_text() override { return view_.takes_text(); }
  bool has_panel() override { return view_.top_panel_rect().has_value(); }
  void cancel(EditorState& state) override { view_.cancel(state); }
  void detach(EditorState& state) override {
    if constexpr (requires { view_.detach(state); }) view_.detach(state);
  }
  void set_badge(std::optional<std::string> text) override { view_.set_badge(std::move(text)); }
  void set_scale(float scale) override { view_.set_scale(scale); }
  std::pair<std::uint32_t, std::uint32_t> frame_size() const override { return compositor_of(view_).frame_size(); }
  bool damage_pending() const override { return !compositor_of(view_).damage_list().empty(); }

  V& view() { return view_; }

 private:
  V view_;
};

template <EmbeddableView V>
Result<std::unique_ptr<View>> make_view_of(EditorState& state, std::unique_ptr<RasterSource> raster) {
  return std::unique_ptr<View>(std::make_unique<ViewOf<V>>(state, std::move(raster)));
}

// Opens the editor window of view type V in the host's X11 window `parent`
// around the shared editor state and the faceplate image source.
template <EmbeddableView V>
Result<EmbeddedWindow> open_embedded(std::uint64_t parent, const EmbedOptions& options, Shared<EditorState> state,
                                     std::unique_ptr<RasterSource> raster,
                                     const shell::Opener& opener = x11_opener()) {
  return open_embedded<RasterSource>(parent, options, std::move(state), std::move(raster), &make_view_of<V>, opener);
}

}  // namespace quillframe_host_native::window
