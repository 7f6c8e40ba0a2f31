#include "quillframe-host-native/window.h"

#include <chrono>
#include <cmath>
#include <type_traits>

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

constexpr std::uint64_t kTimerPeriodNs = 16'000'000;
// Two 16 ms timers drive the editor; it ticks at most once in this time.
constexpr double kMinTickIntervalMs = 8.0;

thread_local std::unique_ptr<Erased> HANDOFF;
thread_local std::optional<Ticker> TICKER;

std::optional<Pixmap> make_pixmap(std::uint32_t w, std::uint32_t h) { return Pixmap::create(w, h); }

Pixmap one_by_one() {
  auto p = make_pixmap(1, 1);
  check(p.has_value(), "1x1");
  return std::move(*p);
}

bool zoom_differs(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

// The window's size for the shell at a zoom and host scale: base x zoom in
// single precision, widened, times the host scale (the size the plug-in
// reports to the host).
std::pair<double, double> window_size(Size base, float zoom, double host_scale) {
  return {static_cast<double>(base.w * zoom) * host_scale, static_cast<double>(base.h * zoom) * host_scale};
}

// X windows are at most this many pixels on a side.
constexpr double kMaxWindowSide = 32767.0;

// Whether the window can take a host scale: finite, positive, and small
// enough that the window fits X at the largest zoom step. A host scale that
// fails is not applied.
bool usable_host_scale(double scale, Size base) {
  const double widest = static_cast<double>(quillframe_base::num::max(base.w, base.h) * zoom::kZoomSteps.back());
  return std::isfinite(scale) && scale > 0.0 && widest * scale <= kMaxWindowSide;
}

}  // namespace

double clock_ms() {
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
}

shell::Cursor cursor_for(std::uint8_t index) {
  static constexpr shell::Cursor kTable[] = {
      shell::Cursor::Arrow,
      shell::Cursor::Hand,
      shell::Cursor::Grabbing,
      shell::Cursor::ResizeNorthSouth,
      shell::Cursor::ResizeEastWest,
      shell::Cursor::ResizeNorthEastSouthWest,
      shell::Cursor::ResizeNorthWestSouthEast,
      shell::Cursor::Text,
  };
  return index < std::size(kTable) ? kTable[index] : shell::Cursor::Arrow;
}

TimerRegistration::~TimerRegistration() {
  if (auto w = window_.lock()) w->stop_timer(id_);
}

// --- Inner ---------------------------------------------------------------

Inner::Inner(std::unique_ptr<View> view, Shared<EditorState> state, present::soft::Presenter presenter,
             TimerRegistration timer, double host_scale, const EmbedOptions& options)
    : view_(std::move(view)),
      pixmap_(one_by_one()),
      state_(std::move(state)),
      presenter_(std::move(presenter)),
      timer_(std::move(timer)),
      translator_(static_cast<double>(options.zoom) * host_scale, host_scale),
      base_size_(options.size),
      zoom_(options.zoom),
      zoom_keys_(options.zoom_keys),
      host_keys_(options.host_keys),
      host_scale_(usable_host_scale(options.host_scale, options.size) ? options.host_scale : 1.0) {}

Inner::~Inner() {
  if (auto st = state_->try_borrow_mut()) {
    view_->cancel(**st);
    view_->detach(**st);
    // The file dialogs belong to this window.
    if (preset_io_ && (*st)->presets().io == preset_io_) (*st)->set_preset_io(nullptr);
  }
}

void Inner::tick() {
  const double now = clock_ms();
  if (last_tick_ && now - *last_tick_ < kMinTickIntervalMs) return;
  last_tick_ = now;
  if (auto st = state_->try_borrow_mut()) view_->tick(**st, now);
}

Status Inner::apply_scale(double host_scale) {
  const double s = static_cast<double>(zoom_) * host_scale;
  translator_.set_scale(s, host_scale);
  view_->set_scale(static_cast<float>(s));
  const auto [w, h] = view_->frame_size();
  auto pixmap = w > 0 && h > 0 ? make_pixmap(w, h) : std::nullopt;
  check(pixmap.has_value(), "non-empty editor");
  pixmap_ = std::move(*pixmap);
  if (Status r = presenter_.resize(w, h); !r) return r;
  present_mode_ = 2;
  return {};
}

Status Inner::draw() {
  std::vector<IRect> rects;
  if (auto st = state_->try_borrow_mut()) rects = view_->render(**st, pixmap_);
  auto shown = presenter_.present(pixmap_, rects, present_mode_ == 2, present_mode_ == 1);
  if (!shown) return err(shown.error());
  if (*shown || present_mode_ == 1) present_mode_ = 0;
  return {};
}

// --- EditorWindow --------------------------------------------------------

Result<std::unique_ptr<EditorWindow>> EditorWindow::create(std::shared_ptr<shell::Window> window,
                                                           Shared<EditorState> state, std::unique_ptr<View> view,
                                                           const EmbedOptions& options) {
  auto surface = window->create_surface();
  if (!surface) return err(surface.error());
  present::soft::Presenter presenter(std::move(*surface));

  auto io = std::make_shared<preset_io::NativePresetIo>(std::weak_ptr<const preset_io::DialogParent>(window),
                                                        dialog::desktop_dialogs());
  auto timer = window->start_timer(kTimerPeriodNs);
  if (!timer) return err(timer.error());
  // Installed once nothing can fail before Inner exists, which takes it out
  // again when it goes.
  if (auto st = state->try_borrow_mut()) (*st)->set_preset_io(io);
  // The host's scale times the window system's own, which X11 does not tell.
  const double plugin_scale = usable_host_scale(options.host_scale, options.size) ? options.host_scale : 1.0;
  const double host_scale = plugin_scale * window->scale_factor().value_or(1.0);

  auto inner = std::make_shared<InnerCell>(std::move(view), std::move(state), std::move(presenter),
                                           TimerRegistration(window, *timer), host_scale, options);
  {
    auto in = inner->borrow_mut();
    in->preset_io_ = io;
    if (Status r = in->apply_scale(host_scale); !r) return err(r.error());
    if (Status r = in->draw(); !r) return err(r.error());
  }
  auto handler = std::unique_ptr<EditorWindow>(new EditorWindow(std::move(window), std::move(inner)));
  follow_text_focus(*handler->window_, *handler->inner_->borrow_mut());
  return handler;
}

void EditorWindow::redraw_if_due(Inner& inner) {
  if (inner.present_mode_ == 2 || inner.view_->damage_pending()) window_->request_redraw();
}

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
  if (!in) {
    redraw_pending_ = true;
    return {};
  }
  return (*in)->draw();
}

void EditorWindow::damage() {
  auto in = inner_->try_borrow_mut();
  if (in && (*in)->present_mode_ == 0) (*in)->present_mode_ = 1;
}

Status EditorWindow::resized(const shell::WindowInfo& info) {
  auto in = inner_->try_borrow_mut();
  if (!in) {
    pending_resize_ = info;
    return {};
  }
  Status r = (*in)->apply_scale((*in)->host_scale_ * info.scale);
  if (r) redraw_if_due(**in);
  return r;
}

shell::Answer EditorWindow::on_event(const shell::Event& event) {
  auto held = inner_->try_borrow_mut();
  if (!held) return shell::Answer::Ignored;
  Inner& in = **held;

  if (const auto* key = std::get_if<shell::ev::Keyboard>(&event)) {
    if (in.zoom_keys_ && key->pressed && !in.view_->has_panel() && key->character && !key->key.empty() &&
        key->key[0] >= '1' && key->key[0] <= '5') {
      const float z = zoom::kZoomSteps[static_cast<std::size_t>(key->key[0] - '1')];
      if (zoom_differs(z, in.zoom_)) {
        in.zoom_ = z;
        const auto [w, h] = window_size(in.base_size_, z, in.host_scale_);
        (void)window_->resize(w, h);
      }
      return shell::Answer::Captured;
    }
    if (in.host_keys_ && !in.view_->takes_text()) return shell::Answer::Ignored;
  }

  // A button event at a place no motion reported (the first click after a
  // zoom change forgot the pointer) is preceded by a move there, so it lands
  // where it was made.
  std::optional<shell::ev::PointerMoved> move_first;
  if (const auto* b = std::get_if<shell::ev::ButtonPressed>(&event)) move_first = {b->pos, b->mods};
  if (const auto* b = std::get_if<shell::ev::ButtonReleased>(&event)) move_first = {b->pos, b->mods};
  if (move_first) {
    const double s = in.translator_.scale();
    const quillframe_core::geom::Point at{static_cast<float>(move_first->pos.x / s),
                                          static_cast<float>(move_first->pos.y / s)};
    if (at == in.translator_.pointer()) move_first.reset();
  }

  const shell::Event* steps[] = {nullptr, &event};
  shell::Event move_event;
  if (move_first) {
    move_event = *move_first;
    steps[0] = &move_event;
  }
  for (const shell::Event* step : steps) {
    if (!step) continue;
    auto raw = in.translator_.translate(*step);
    if (!raw) continue;
    const double time = clock_ms();
    if (auto st = in.state_->try_borrow_mut()) {
      in.view_->handle(**st, {std::move(*raw), time});
      const std::uint8_t c = in.view_->cursor(**st);
      if (c != in.cursor_) {
        in.cursor_ = c;
        (void)window_->set_cursor(cursor_for(c));
      }
    }
  }
  follow_text_focus(*window_, in);
  redraw_if_due(in);
  const bool drag = std::holds_alternative<shell::ev::DragEntered>(event) ||
                    std::holds_alternative<shell::ev::DragMoved>(event);
  return drag ? shell::Answer::AcceptCopy : shell::Answer::Captured;
}

void EditorWindow::on_timer() {
  auto held = inner_->try_borrow_mut();
  if (!held) return;
  Inner& in = **held;
  if (auto info = std::exchange(pending_resize_, std::nullopt)) {
    if (in.apply_scale(in.host_scale_ * info->scale)) redraw_if_due(in);
  }
  if (std::exchange(redraw_pending_, false)) in.present_mode_ = 2;
  for (std::uint8_t command : menu::take()) {
    if (auto st = in.state_->try_borrow_mut()) {
      if (command != menu::kUndo) {
        (void)(*st)->redo();
      } else {
        (void)(*st)->undo();
      }
    }
  }
  in.tick();
  follow_text_focus(*window_, in);
  redraw_if_due(in);
}

// --- EmbeddedWindow ------------------------------------------------------

EmbeddedWindow& EmbeddedWindow::operator=(EmbeddedWindow&& o) noexcept {
  if (this != &o) {
    close();
    handle_ = std::move(o.handle_);
    ticker_ = std::exchange(o.ticker_, std::nullopt);
  }
  return *this;
}

void EmbeddedWindow::show() {
  if (handle_ && ticker_) (void)ticker_->window->show();
}

void EmbeddedWindow::hide() {
  if (handle_ && ticker_) (void)ticker_->window->hide();
}

void EmbeddedWindow::tick() {
  if (!handle_) return;
  handle_->pump();
  if (!ticker_) return;
  auto cell = ticker_->inner.lock();
  if (!cell) return;
  auto held = cell->try_borrow_mut();
  if (!held) return;
  (*held)->tick();
  EditorWindow::follow_text_focus(*ticker_->window, **held);
  if ((*held)->present_mode_ == 2 || (*held)->view_->damage_pending()) ticker_->window->request_redraw();
}

void EmbeddedWindow::set_zoom(float zoom) {
  if (!ticker_) return;
  auto cell = ticker_->inner.lock();
  if (!cell) return;
  auto held = cell->try_borrow_mut();
  if (!held || !zoom_differs(zoom, (*held)->zoom_)) return;
  (*held)->zoom_ = zoom;
  const auto [w, h] = window_size((*held)->base_size_, zoom, (*held)->host_scale_);
  (void)ticker_->window->resize(w, h);
  ticker_->window->request_redraw();
}

void EmbeddedWindow::set_host_scale(double scale) {
  if (!ticker_) return;
  auto cell = ticker_->inner.lock();
  if (!cell) return;
  auto held = cell->try_borrow_mut();
  if (!held || scale == (*held)->host_scale_ || !usable_host_scale(scale, (*held)->base_size_)) return;
  Inner& in = **held;
  in.host_scale_ = scale;
  (void)in.apply_scale(scale * ticker_->window->scale_factor().value_or(1.0));
  const auto [w, h] = window_size(in.base_size_, in.zoom_, scale);
  (void)ticker_->window->resize(w, h);
  ticker_->window->request_redraw();
}

void EmbeddedWindow::set_badge(std::optional<std::string> text) {
  if (!ticker_) return;
  auto cell = ticker_->inner.lock();
  if (!cell) return;
  auto held = cell->try_borrow_mut();
  if (!held) return;
  (*held)->view_->set_badge(std::move(text));
  if ((*held)->view_->damage_pending()) ticker_->window->request_redraw();
}

void EmbeddedWindow::close() {
  ticker_.reset();
  handle_.reset();
}

// --- Opening -------------------------------------------------------------

shell::Opener x11_opener() {
  return [](std::uint64_t parent, const shell::Settings& settings, shell::Builder builder) {
    return shell::open_x11(parent, settings, std::move(builder));
  };
}

void put_handoff(std::unique_ptr<Erased> value) { HANDOFF = std::move(value); }
std::unique_ptr<Erased> take_handoff() { return std::move(HANDOFF); }
void put_ticker(Ticker ticker) { TICKER = std::move(ticker); }
std::optional<Ticker> take_ticker() { return std::exchange(TICKER, std::nullopt); }

Result<std::unique_ptr<shell::Handler>> finish_build(std::shared_ptr<shell::Window> window, Shared<EditorState> state,
                                                    Result<std::unique_ptr<View>> view, const EmbedOptions& options) {
  if (!view) return err(view.error());
  auto handler = EditorWindow::create(window, std::move(state), std::move(*view), options);
  if (!handler) return err(handler.error());
  put_ticker(Ticker{std::move(window), (*handler)->inner()});
  return std::unique_ptr<shell::Handler>(std::move(*handler));
}

Result<EmbeddedWindow> open_with(std::uint64_t parent, const EmbedOptions& options, std::unique_ptr<Erased> handoff,
                                 shell::Builder builder, const shell::Opener& opener) {
  put_handoff(std::move(handoff));
  const double host_scale = usable_host_scale(options.host_scale, options.size) ? options.host_scale : 1.0;
  const auto [w, h] = window_size(options.size, options.zoom, host_scale);
  auto handle = opener(parent, shell::Settings{options.title, w, h}, std::move(builder));
  take_handoff();
  std::optional<Ticker> ticker = take_ticker();
  if (!handle) return err(handle.error());
  return EmbeddedWindow(std::move(*handle), std::move(ticker));
}

}  // namespace quillframe_host_native::window
