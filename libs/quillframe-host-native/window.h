// The editor's embedded window: opens the shell's child window around the
// editor view, answers the shell's callbacks, renders and presents the
// view's pixel map, ticks the editor, applies zoom, cursor and menu commands.
// Everything runs on the thread that opened the window (the host's main
// thread); shared cells found in use are never waited for.
#pragma once

#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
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

struct EmbedOptions {
  std::string title;
  Size size;  // base logical size
  float zoom = 1.0f;
  bool zoom_keys = false;  // keys 1 to 5 choose the zoom
  bool host_keys = true;   // keys go to the host unless a panel takes text
  // Device pixels per logical pixel the host asked for; the window is
  // base size x zoom x host_scale pixels, as the host was told. One that is
  // not finite and positive, or would make the window too large for X at
  // the largest zoom, counts as 1.
  double host_scale = 1.0;
};

// What the window drives of the editor view.
class View {
 public:
  virtual ~View() = default;
  virtual void tick(EditorState& state, double now_ms) = 0;
  virtual void handle(EditorState& state, const quillframe_core::input::RawEvent& event) = 0;
  // The damaged pixel rectangles drawn.
  virtual std::vector<IRect> render(EditorState& state, Pixmap& pixmap) = 0;
  virtual std::uint8_t cursor(EditorState& state) = 0;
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

// The window's shell timer; dropping it stops the timer.
class TimerRegistration {
 public:
  TimerRegistration(std::weak_ptr<shell::Window> window, shell::TimerId id) : window_(std::move(window)), id_(id) {}
  TimerRegistration(TimerRegistration&& o) noexcept : window_(std::move(o.window_)), id_(o.id_) { o.window_.reset(); }
  TimerRegistration(const TimerRegistration&) = delete;
  TimerRegistration& operator=(const TimerRegistration&) = delete;
  TimerRegistration& operator=(TimerRegistration&&) = delete;
  ~TimerRegistration();

 private:
  std::weak_ptr<shell::Window> window_;
  shell::TimerId id_;
};

class Inner {
 public:
  Inner(std::unique_ptr<View> view, Shared<EditorState> state, present::soft::Presenter presenter,
        TimerRegistration timer, double host_scale, const EmbedOptions& options);
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;
  // Ends an open gesture cleanly when the state is free.
  ~Inner();

  void tick();
  Status draw();
  Status apply_scale(double host_scale);

  View& view() { return *view_; }
  std::uint8_t present_mode() const { return present_mode_; }
  float zoom() const { return zoom_; }

 private:
  friend class EditorWindow;
  friend class EmbeddedWindow;

  std::unique_ptr<View> view_;
  std::optional<double> last_tick_;
  Pixmap pixmap_;
  Shared<EditorState> state_;
  present::soft::Presenter presenter_;
  TimerRegistration timer_;
  translate::Translator translator_;
  Size base_size_;
  float zoom_;
  bool zoom_keys_, host_keys_;
  // 0 normal, 1 present the whole window, 2 copy and present the whole frame.
  std::uint8_t present_mode_ = 2;
  std::uint8_t cursor_ = 0;
  double host_scale_;  // the host's, times the shell's own scale factor
  bool keys_taken_ = false;
  bool text_focus_ = false;
  std::shared_ptr<quillframe::presets::PresetIo> preset_io_;  // installed in the state by this window
};

using InnerCell = quillframe_base::Cell<Inner>;

// The link the host timer uses to reach the window.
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
  // The host timer: services the window system, then the periodic work.
  void tick();
  void set_zoom(float zoom);
  // A new host scale: the view is scaled at once and the window resized to
  // the size the host is told. A scale the window cannot take is ignored.
  void set_host_scale(double scale);
  void set_badge(std::optional<std::string> text);
  void close();

  bool is_open() const { return handle_ != nullptr; }

 private:
  std::unique_ptr<shell::Handle> handle_;
  std::optional<Ticker> ticker_;
};

// --- Opening ----------------------------------------------------------------

// A value of any type in the hand-off slot.
struct Erased {
  virtual ~Erased() = default;
};
template <class T>
struct Boxed final : Erased {
  explicit Boxed(T v) : value(std::move(v)) {}
  T value;
};

// The per-thread slots between the opener and the builder.
void put_handoff(std::unique_ptr<Erased> value);
std::unique_ptr<Erased> take_handoff();
void put_ticker(Ticker ticker);
std::optional<Ticker> take_ticker();

inline constexpr const char* kOtherThread =
    "quillframe: the window builder ran on another thread; embedded editors are not supported on this platform yet";
inline constexpr const char* kHandoffMismatch = "quillframe: window handoff type mismatch";
inline constexpr const char* kStateBusy = "quillframe: the editor state is in use while the window opens";

// The X11 window shell.
shell::Opener x11_opener();

// Opens the window with `builder`: the hand-off value goes into the slot,
// the shell runs the builder, the slot is emptied and the builder's ticker
// taken.
Result<EmbeddedWindow> open_with(std::uint64_t parent, const EmbedOptions& options, std::unique_ptr<Erased> handoff,
                                 shell::Builder builder, const shell::Opener& opener);

// The window's builder for a view made from the state and an image source:
// takes the hand-off, builds the view holding the state, the handler, and
// leaves the ticker in its slot.
template <class Raster>
struct ViewInputs {
  Shared<EditorState> state;
  std::unique_ptr<Raster> raster;
};
template <class Raster>
using MakeView = Result<std::unique_ptr<View>> (*)(EditorState& state, std::unique_ptr<Raster> raster);

Result<std::unique_ptr<shell::Handler>> finish_build(std::shared_ptr<shell::Window> window, Shared<EditorState> state,
                                                    Result<std::unique_ptr<View>> view, const EmbedOptions& options);

template <class Raster>
Result<EmbeddedWindow> open_embedded(std::uint64_t parent, const EmbedOptions& options, Shared<EditorState> state,
                                     std::unique_ptr<Raster> raster, MakeView<Raster> make_view,
                                     const shell::Opener& opener = x11_opener()) {
  auto builder = [options, make_view](std::shared_ptr<shell::Window> window)
      -> Result<std::unique_ptr<shell::Handler>> {
    std::unique_ptr<Erased> taken = take_handoff();
    if (!taken) return quillframe_base::err(kOtherThread);
    auto* inputs = dynamic_cast<Boxed<ViewInputs<Raster>>*>(taken.get());
    if (!inputs) return quillframe_base::err(kHandoffMismatch);
    Shared<EditorState> st = std::move(inputs->value.state);
    std::unique_ptr<Raster> raster = std::move(inputs->value.raster);
    taken.reset();
    Result<std::unique_ptr<View>> view = [&]() -> Result<std::unique_ptr<View>> {
      auto held = st->try_borrow_mut();
      if (!held) return quillframe_base::err(kStateBusy);
      return make_view(**held, std::move(raster));
    }();
    return finish_build(std::move(window), std::move(st), std::move(view), options);
  };
  return open_with(parent, options,
                   std::make_unique<Boxed<ViewInputs<Raster>>>(ViewInputs<Raster>{std::move(state), std::move(raster)}),
                   std::move(builder), opener);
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
      { v.cursor(s) } -> std::convertible_to<std::uint8_t>;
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
  std::uint8_t cursor(EditorState& state) override { return static_cast<std::uint8_t>(view_.cursor(state)); }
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

// The cursor table: editor cursor index to window cursor (arrow beyond 7).
shell::Cursor cursor_for(std::uint8_t index);

}  // namespace quillframe_host_native::window
