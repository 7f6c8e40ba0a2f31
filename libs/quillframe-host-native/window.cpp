/*
 * Hosts the editor view in a native window. EditorWindow receives shell events, timer ticks and
 * draw and resize calls and forwards them to an Inner, which owns the view, its pixmap, the
 * presenter and the pointer translator. EmbeddedWindow is what the host keeps to pump, show, zoom
 * and close the window. The event, timer and draw paths borrow Inner with try_borrow_mut, so a
 * reentrant call is ignored or deferred through pending_resize_ or redraw_pending_ until on_timer.
 * Any change to the device scale (zoom x host scale x shell scale) goes through apply_scale, which
 * rebuilds the pixmap and asks for a whole-frame present.
 */
#include "quillframe-host-native/window.h"

#include <chrono>
#include <cmath>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-host-native/file_dialog.h"
#include "quillframe-host-native/menu_queue.h"
#include "quillframe-host-native/native_preset_io.h"
#include "quillframe-host-native/x11_shell.h"
#include "quillframe-host-native/zoom.h"

namespace quillframe_host_native::window {

using quillframe_base::check;
using quillframe_base::err;

namespace {

// The initial pixmap; apply_scale, called during create, replaces it before anything is drawn.
Pixmap one_by_one() {
  auto p = Pixmap::create(1, 1);
  check(p.has_value(), "1x1");
  return std::move(*p);
}

// True when the zooms differ; NaN on either side counts as a change.
bool zoom_differs(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

// The window's size for the shell at a zoom and host scale: base x zoom in
// single precision, widened, times the host scale (the size the plug-in
// reports to the host).
std::pair<double, double> window_size(Size base, float zoom, double host_scale) {
  // For a 20x10 base, zoom 2 and host scale 1.5, this gives 60 x 30.
  return {static_cast<double>(base.w * zoom) * host_scale, static_cast<double>(base.h * zoom) * host_scale};
}

// X windows are 1 to this many pixels on a side.
constexpr double kMaxWindowSide = 32767.0;

}  // namespace

// Accepts a scale only if the window fits X's limits at every zoom step. At the smallest step the
// shorter side must round to at least 1 pixel, and at the largest step the longer side must round
// to at most 32767.
bool usable_host_scale(double scale, Size base) {
  namespace num = quillframe_base::num;
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(std::isfinite(scale) && scale > 0.0)) return false;
  const auto [small_w, small_h] = window_size(base, zoom::kZoomSteps.front(), scale);
  const auto [large_w, large_h] = window_size(base, zoom::kZoomSteps.back(), scale);
  return num::round(num::min(small_w, small_h)) >= 1.0 && num::round(num::max(large_w, large_h)) <= kMaxWindowSide;
}

double clock_ms() {
  // The origin is fixed on the first call, so times are milliseconds since then on the monotonic
  // clock.
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
}

// --- Inner ---------------------------------------------------------------

Inner::Inner(std::unique_ptr<View> view, Shared<EditorState> state, present::soft::Presenter presenter,
             double shell_scale, const EmbedOptions& options)
    : view_(std::move(view)),
      pixmap_(one_by_one()),
      state_(std::move(state)),
      presenter_(std::move(presenter)),
      translator_(static_cast<double>(options.zoom) * options.host_scale * shell_scale,
                  options.host_scale * shell_scale),
      base_size_(options.size),
      zoom_(options.zoom),
      zoom_keys_(options.zoom_keys),
      host_keys_(options.host_keys),
      host_scale_(options.host_scale),
      shell_scale_(shell_scale) {}

// Runs only if the state can be borrowed; otherwise nothing here happens. The preset io is cleared
// only while the state still holds this window's io, so a different io set later survives.
Inner::~Inner() {
  if (auto st = state_->try_borrow_mut()) {
    view_->cancel(**st);
    view_->detach(**st);
    // The file dialogs belong to this window.
    if (preset_io_ && (*st)->presets().io == preset_io_) (*st)->set_preset_io(nullptr);
  }
}

// Skips the tick when the state is borrowed elsewhere.
void Inner::tick() {
  if (auto st = state_->try_borrow_mut()) view_->tick(**st, clock_ms());
}

double Inner::device_scale() const { return static_cast<double>(zoom_) * host_scale_ * shell_scale_; }

// The order matters: frame_size depends on the scale just given to the view. The check aborts on
// an empty frame. presenter_sized_ is cleared before resizing, so that if the resize fails, draw
// retries it.
Status Inner::apply_scale() {
  const double s = device_scale();
  translator_.set_scale(s, host_scale_ * shell_scale_);
  view_->set_scale(static_cast<float>(s));
  const auto [w, h] = view_->frame_size();
  auto pixmap = w > 0 && h > 0 ? Pixmap::create(w, h) : std::nullopt;
  check(pixmap.has_value(), "non-empty editor");
  pixmap_ = std::move(*pixmap);
  presenter_sized_ = false;
  return size_presenter();
}

// A freshly sized presenter has nothing shown, so the next present must send the whole frame.
Status Inner::size_presenter() {
  if (Status r = presenter_.resize(pixmap_.width(), pixmap_.height()); !r) return r;
  presenter_sized_ = true;
  present_mode_ = PresentMode::WholeFrame;
  return {};
}

// The shell window's size uses zoom and host scale but not the shell scale, because that size is
// what the host sees. Failures from either step are dropped here.
void Inner::rescale(shell::Window& window) {
  (void)apply_scale();
  const auto [w, h] = window_size(base_size_, zoom_, host_scale_);
  (void)window.resize(w, h);
}

// If the state is busy, nothing is rendered and the previous pixmap is presented with no damage. A
// WholeFrame request stays until the presenter reports true, so a frame that could not be shown is
// sent again. A WholeWindow request is used once.
Status Inner::draw() {
  if (!presenter_sized_) {
    if (Status r = size_presenter(); !r) return r;
  }
  std::vector<IRect> rects;
  if (auto st = state_->try_borrow_mut()) rects = view_->render(**st, pixmap_);
  auto shown = presenter_.present(pixmap_, rects, present_mode_ == PresentMode::WholeFrame,
                                  present_mode_ == PresentMode::WholeWindow);
  if (!shown) return err(shown.error());
  if (*shown || present_mode_ == PresentMode::WholeWindow) present_mode_ = PresentMode::Damage;
  return {};
}

// --- EditorWindow --------------------------------------------------------

Result<std::unique_ptr<EditorWindow>> EditorWindow::create(std::shared_ptr<shell::Window> window,
                                                           Shared<EditorState> state, std::unique_ptr<View> view,
                                                           const EmbedOptions& options) {
  // The surface comes first, so a failure returns before the editor state is touched.
  auto surface = window->create_surface();
  if (!surface) return err(surface.error());
  present::soft::Presenter presenter(std::move(*surface));

  auto io = std::make_shared<preset_io::NativePresetIo>(std::weak_ptr<const preset_io::DialogParent>(window),
                                                        dialog::desktop_dialogs());
  // Installed once nothing can fail before Inner exists, which takes it out
  // again when it goes.
  if (auto st = state->try_borrow_mut()) (*st)->set_preset_io(io);
  // The window system's own scale, which X11 does not tell.
  const double shell_scale = window->scale_factor().value_or(1.0);

  auto inner = std::make_shared<InnerCell>(std::move(view), std::move(state), std::move(presenter), shell_scale,
                                           options);
  {
    auto in = inner->borrow_mut();
    // Set before apply_scale and draw can fail, so that if they do, Inner's destructor takes io
    // back out of the state.
    in->preset_io_ = io;
    if (Status r = in->apply_scale(); !r) return err(r.error());
    if (Status r = in->draw(); !r) return err(r.error());
  }
  auto handler = std::unique_ptr<EditorWindow>(new EditorWindow(std::move(window), std::move(inner)));
  // Pushes the initial key-input and text-focus settings to the window.
  follow_text_focus(*handler->window_, *handler->inner_->borrow_mut());
  return handler;
}

// Asks for a redraw while a whole frame is still owed or the view reports damage.
void EditorWindow::redraw_if_due(Inner& inner) {
  if (inner.present_mode_ == PresentMode::WholeFrame || inner.view_->damage_pending()) window_->request_redraw();
}

// Keys are taken when the view wants text, when zoom keys are on, or when the host does not take
// keys. For example, with host keys on, zoom keys off and no text field, keys stay with the host.
// Only changed settings are sent to the window.
void EditorWindow::follow_text_focus(shell::Window& window, Inner& inner) {
  const bool text = inner.view_->takes_text();
  const bool keys = text || inner.zoom_keys_ || !inner.host_keys_;
  if (keys != inner.keys_taken_) {
    inner.keys_taken_ = keys;
    window.set_key_input(keys);
  }
  if (text != inner.text_focus_) {
    inner.text_focus_ = text;
    window.set_text_focus(text);
  }
}

Status EditorWindow::draw() {
  auto in = inner_->try_borrow_mut();
  // Inner is busy, so the request is remembered, and on_timer turns it into a whole-frame present.
  if (!in) {
    redraw_pending_ = true;
    return {};
  }
  return (*in)->draw();
}

void EditorWindow::damage() {
  auto in = inner_->try_borrow_mut();
  // Upgrades only the plain Damage mode, so an owed whole frame is never weakened to a window-only
  // present.
  if (in && (*in)->present_mode_ == PresentMode::Damage) (*in)->present_mode_ = PresentMode::WholeWindow;
}

// A new size alone changes nothing drawn (a grown window's new area comes as
// an expose); only a new shell scale rescales the view.
Status EditorWindow::apply_shell_scale(Inner& inner, double scale) {
  // An unchanged scale does nothing, so repeated resize reports at the same scale cost no new
  // pixmap.
  if (scale == inner.shell_scale_) return {};
  inner.shell_scale_ = scale;
  Status r = inner.apply_scale();
  if (r) redraw_if_due(inner);
  return r;
}

Status EditorWindow::resized(const shell::WindowInfo& info) {
  auto in = inner_->try_borrow_mut();
  // Inner is busy; only the latest info is kept, and on_timer applies it.
  if (!in) {
    pending_resize_ = info;
    return {};
  }
  return apply_shell_scale(**in, info.scale);
}

shell::Answer EditorWindow::on_event(const shell::Event& event) {
  auto held = inner_->try_borrow_mut();
  if (!held) return shell::Answer::Ignored;
  Inner& in = **held;

  if (const auto* key = std::get_if<shell::ev::Keyboard>(&event)) {
    // Digits 1 to 5 pick kZoomSteps[0..4]; for example, '3' gives kZoomSteps[2]. The key is
    // captured even when the zoom is already that step.
    if (in.zoom_keys_ && key->pressed && !in.view_->has_panel() && key->character && !key->key.empty() &&
        key->key[0] >= '1' && key->key[0] <= '5') {
      const float z = zoom::kZoomSteps[static_cast<std::size_t>(key->key[0] - '1')];
      if (zoom_differs(z, in.zoom_)) {
        in.zoom_ = z;
        in.rescale(*window_);
        window_->request_redraw();
      }
      return shell::Answer::Captured;
    }
    // With host keys on, key events go back to the host unless the view is taking text.
    if (in.host_keys_ && !in.view_->takes_text()) return shell::Answer::Ignored;
  }

  // A button event at a place no motion reported (the first click after a
  // zoom change forgot the pointer) is preceded by a move there, so it lands
  // where it was made.
  std::optional<shell::ev::PointerMoved> move_first;
  if (const auto* b = std::get_if<shell::ev::ButtonPressed>(&event)) move_first = {b->pos, b->mods};
  if (const auto* b = std::get_if<shell::ev::ButtonReleased>(&event)) move_first = {b->pos, b->mods};
  // Converts the device position to view coordinates by dividing by the translator's scale; for
  // example, a press at (40, 20) at scale 2 is at (20, 10). No move is added when the pointer is
  // already there.
  if (move_first) {
    const double s = in.translator_.scale();
    const quillframe_core::geom::Point at{static_cast<float>(move_first->pos.x / s),
                                          static_cast<float>(move_first->pos.y / s)};
    if (at == in.translator_.pointer()) move_first.reset();
  }

  // Holds an optional synthetic move followed by the real event, handled in that order.
  const shell::Event* steps[] = {nullptr, &event};
  shell::Event move_event;
  if (move_first) {
    move_event = *move_first;
    steps[0] = &move_event;
  }
  for (const shell::Event* step : steps) {
    if (!step) continue;
    auto raw = in.translator_.translate(*step);
    // Events the translator cannot express are skipped without touching the view.
    if (!raw) continue;
    const double time = clock_ms();
    if (auto st = in.state_->try_borrow_mut()) {
      in.view_->handle(**st, {std::move(*raw), time});
      const CursorShape c = in.view_->cursor(**st);
      // The cursor is sent to the window only when it changes; a failure to set it is ignored.
      if (c != in.cursor_) {
        in.cursor_ = c;
        (void)window_->set_cursor(c);
      }
    }
  }
  follow_text_focus(*window_, in);
  redraw_if_due(in);
  // Drag enter and move events answer AcceptCopy so the host offers a copy drop; every other event
  // is Captured.
  const bool drag = std::holds_alternative<shell::ev::DragEntered>(event) ||
                    std::holds_alternative<shell::ev::DragMoved>(event);
  return drag ? shell::Answer::AcceptCopy : shell::Answer::Captured;
}

void EditorWindow::on_timer() {
  auto held = inner_->try_borrow_mut();
  if (!held) return;
  Inner& in = **held;
  // Deferred work runs first, so a pending resize has rebuilt the pixmap before the deferred
  // redraw is upgraded to a whole frame.
  if (auto info = std::exchange(pending_resize_, std::nullopt)) (void)apply_shell_scale(in, info->scale);
  if (std::exchange(redraw_pending_, false)) in.present_mode_ = PresentMode::WholeFrame;
  for (std::uint8_t command : menu::take()) {
    if (auto st = in.state_->try_borrow_mut()) {
      // Only kUndo undoes; every other menu command is taken as redo.
      if (command != menu::kUndo) {
        (void)(*st)->redo();
      } else {
        (void)(*st)->undo();
      }
    }
  }
  // Ticks after the menu commands, so their changes are included in the follow-up focus and redraw
  // checks.
  in.tick();
  follow_text_focus(*window_, in);
  redraw_if_due(in);
}

// --- EmbeddedWindow ------------------------------------------------------

EmbeddedWindow& EmbeddedWindow::operator=(EmbeddedWindow&& o) noexcept {
  // A self-move is ignored. Otherwise the current window is closed before it takes over the
  // other's handle and ticker.
  if (this != &o) {
    close();
    handle_ = std::move(o.handle_);
    ticker_ = std::exchange(o.ticker_, std::nullopt);
  }
  return *this;
}

template <class F>
void EmbeddedWindow::with_inner(F&& f) {
  // Does nothing when the window is closed, when Inner is gone, or when Inner is busy; the call is
  // dropped, not deferred.
  if (!handle_ || !ticker_) return;
  auto cell = ticker_->inner.lock();
  if (!cell) return;
  if (auto held = cell->try_borrow_mut()) f(**held, *ticker_->window);
}

void EmbeddedWindow::show() {
  if (handle_ && ticker_) (void)ticker_->window->show();
}

void EmbeddedWindow::hide() {
  if (handle_ && ticker_) (void)ticker_->window->hide();
}

void EmbeddedWindow::tick() {
  // Pumping the handle is what delivers the shell's events, timers and redraws to EditorWindow.
  if (handle_) handle_->pump();
}

void EmbeddedWindow::set_zoom(float zoom) {
  with_inner([&](Inner& in, shell::Window& window) {
    // An unchanged zoom is a no-op; otherwise the window is resized and redrawn at the new zoom.
    if (!zoom_differs(zoom, in.zoom_)) return;
    in.zoom_ = zoom;
    in.rescale(window);
    window.request_redraw();
  });
}

void EmbeddedWindow::set_host_scale(double scale) {
  with_inner([&](Inner& in, shell::Window& window) {
    // A scale that is unchanged or fails usable_host_scale leaves the old scale in place.
    if (scale == in.host_scale_ || !usable_host_scale(scale, in.base_size_)) return;
    in.host_scale_ = scale;
    in.rescale(window);
    window.request_redraw();
  });
}

void EmbeddedWindow::set_badge(std::optional<std::string> text) {
  with_inner([&](Inner& in, shell::Window& window) {
    in.view_->set_badge(std::move(text));
    if (in.view_->damage_pending()) window.request_redraw();
  });
}

void EmbeddedWindow::close() {
  // The ticker goes first, then the handle.
  ticker_.reset();
  handle_.reset();
}

// --- Opening -------------------------------------------------------------

shell::Opener x11_opener() {
  // Opens on the default display; the test passes its own display to open_x11 instead.
  return [](std::uint64_t parent, const shell::Settings& settings, shell::Builder& builder) {
    return shell::open_x11(parent, settings, builder);
  };
}

WindowBuilder::WindowBuilder(Shared<EditorState> state, const EmbedOptions& options)
    : opener_(std::this_thread::get_id()), state_(std::move(state)), options_(options) {}

Result<std::unique_ptr<shell::Handler>> WindowBuilder::build(std::shared_ptr<shell::Window> window) {
  // The view shares the single-threaded editor state.
  if (std::this_thread::get_id() != opener_) return err(kOtherThread);
  // state_ is moved out below, so a second build aborts here.
  check(state_ != nullptr, "the window builder runs once");
  Shared<EditorState> state = std::move(state_);
  Result<std::unique_ptr<View>> view = [&]() -> Result<std::unique_ptr<View>> {
    auto held = state->try_borrow_mut();
    // The view is made while holding the state; if the state is busy, opening fails with
    // kStateBusy.
    if (!held) return err(kStateBusy);
    return make_view(**held);
  }();
  if (!view) return err(view.error());
  auto handler = EditorWindow::create(window, std::move(state), std::move(*view), options_);
  if (!handler) return err(handler.error());
  // The ticker is stored for open_with to take after the opener returns.
  ticker_ = Ticker{std::move(window), (*handler)->inner()};
  return std::unique_ptr<shell::Handler>(std::move(*handler));
}

Result<EmbeddedWindow> open_with(std::uint64_t parent, const EmbedOptions& options, WindowBuilder& builder,
                                 const shell::Opener& opener) {
  // The scale is checked before opening, so the size given to the opener stays within X's limits.
  if (!usable_host_scale(options.host_scale, options.size)) return err("the host scale is not usable");
  const auto [w, h] = window_size(options.size, options.zoom, options.host_scale);
  auto handle = opener(parent, shell::Settings{options.title, w, h}, builder);
  // The ticker is taken before the handle is checked, so the builder never keeps it after a failed
  // open.
  std::optional<Ticker> ticker = builder.take_ticker();
  if (!handle) return err(handle.error());
  return EmbeddedWindow(std::move(*handle), std::move(ticker));
}

}  // namespace quillframe_host_native::window
