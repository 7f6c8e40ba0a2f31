#include "quillframe-host-native/x11_shell.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"
#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_surface.h"

namespace quillframe_host_native::shell {

using quillframe_base::err;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                     XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                     XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;

// Glyphs of the standard cursor font, in the order of Cursor.
constexpr std::uint16_t kCursorGlyphs[] = {68, 60, 52, 116, 108, 12, 14, 152};

std::uint16_t pixels(double logical) {
  return static_cast<std::uint16_t>(std::clamp(quillframe_base::num::round(logical), 1.0, 32767.0));
}

std::string utf8(char32_t c) {
  std::string s;
  quillframe_base::utf8::encode(c, s);
  return s;
}

Modifiers modifiers(std::uint16_t state) {
  Modifiers m;
  m.shift = state & XCB_MOD_MASK_SHIFT;
  m.caps_lock = state & XCB_MOD_MASK_LOCK;
  m.control = state & XCB_MOD_MASK_CONTROL;
  m.alt = state & XCB_MOD_MASK_1;
  m.num_lock = state & XCB_MOD_MASK_2;
  m.super = state & XCB_MOD_MASK_4;
  m.alt_graph = state & XCB_MOD_MASK_5;
  return m;
}

MouseButton mouse_button(std::uint8_t detail) {
  switch (detail) {
    case 1: return {MouseButton::Left};
    case 2: return {MouseButton::Middle};
    case 3: return {MouseButton::Right};
    case 8: return {MouseButton::Back};
    case 9: return {MouseButton::Forward};
    default: return {MouseButton::Other, detail};
  }
}

struct Timer {
  TimerId id;
  Clock::duration period;
  Clock::time_point due;
};

class X11Window final : public Window {
 public:
  X11Window(const x11::Api& x, xcb_connection_t* c) : x_(x), c_(c) {}
  ~X11Window() override { close(); }

  void close() {
    if (!c_) return;
    for (xcb_cursor_t cur : cursors_)
      if (cur) x_.xcb_free_cursor(c_, cur);
    if (window_) x_.xcb_destroy_window(c_, window_);
    x_.xcb_flush(c_);
    x_.xcb_disconnect(c_);
    c_ = nullptr;
  }

  std::uint32_t x11_window() const override { return c_ ? window_ : 0; }
  std::optional<double> scale_factor() const override { return std::nullopt; }

  Status resize(double width, double height) override {
    if (!usable()) return err("the window is closed");
    const std::uint32_t values[] = {pixels(width), pixels(height)};
    x_.xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    x_.xcb_flush(c_);
    return {};
  }
  Status show() override {
    if (!usable()) return err("the window is closed");
    x_.xcb_map_window(c_, window_);
    x_.xcb_flush(c_);
    return {};
  }
  Status hide() override {
    if (!usable()) return err("the window is closed");
    x_.xcb_unmap_window(c_, window_);
    x_.xcb_flush(c_);
    return {};
  }
  Status set_cursor(Cursor cursor) override {
    if (!usable()) return err("the window is closed");
    const auto i = static_cast<std::size_t>(cursor);
    if (!cursors_[i]) {
      if (!font_) {
        font_ = x_.xcb_generate_id(c_);
        if (xcb_generic_error_t* e = x_.xcb_request_check(c_, x_.xcb_open_font_checked(c_, font_, 6, "cursor"))) {
          std::free(e);
          font_ = 0;
          return err("the cursor font is missing");
        }
      }
      cursors_[i] = x_.xcb_generate_id(c_);
      x_.xcb_create_glyph_cursor(c_, cursors_[i], font_, font_, kCursorGlyphs[i], kCursorGlyphs[i] + 1, 0, 0, 0,
                                 0xFFFF, 0xFFFF, 0xFFFF);
    }
    const std::uint32_t value = cursors_[i];
    x_.xcb_change_window_attributes(c_, window_, XCB_CW_CURSOR, &value);
    x_.xcb_flush(c_);
    return {};
  }
  void request_redraw() override { redraw_ = true; }

  Result<TimerId> start_timer(std::uint64_t period_ns) override {
    if (period_ns == 0) return err("a timer needs a period");
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(period_ns));
    timers_.push_back({++last_timer_, period, Clock::now() + period});
    return last_timer_;
  }
  void stop_timer(TimerId id) override {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
  }

  Result<std::unique_ptr<present::Surface>> create_surface() override {
    if (!usable()) return err("the window is closed");
    auto s = present::X11Surface::create(x_, c_, window_, visual_);
    if (!s) return err(s.error());
    return std::unique_ptr<present::Surface>(std::move(*s));
  }

  bool usable() const { return c_ && !x_.xcb_connection_has_error(c_); }

  const x11::Api& x_;
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_visualid_t visual_ = 0;
  xcb_font_t font_ = 0;
  xcb_cursor_t cursors_[std::size(kCursorGlyphs)] = {};
  bool redraw_ = false;
  std::vector<Timer> timers_;
  TimerId last_timer_ = 0;
  // Core keyboard mapping.
  std::uint8_t min_keycode_ = 0;
  std::uint8_t syms_per_code_ = 0;
  std::vector<xcb_keysym_t> keysyms_;
  std::uint16_t width_ = 0, height_ = 0;
};

class X11Handle final : public Handle {
 public:
  X11Handle(std::shared_ptr<X11Window> w, std::unique_ptr<Handler> h) : window_(std::move(w)), handler_(std::move(h)) {}
  ~X11Handle() override {
    handler_.reset();
    window_->close();
  }

  void pump() override {
    X11Window& w = *window_;
    if (!w.usable()) return;
    const x11::Api& x = w.x_;
    bool exposed = false;
    while (xcb_generic_event_t* e = x.xcb_poll_for_event(w.c_)) {
      exposed = dispatch(*e) || exposed;
      std::free(e);
    }
    const auto now = Clock::now();
    // Copy: a timer callback may stop or start timers.
    const std::vector<Timer> timers = w.timers_;
    for (const Timer& t : timers) {
      auto it = std::find_if(w.timers_.begin(), w.timers_.end(), [&](const Timer& u) { return u.id == t.id; });
      if (it == w.timers_.end() || now < it->due) continue;
      it->due = std::max(it->due + it->period, now);
      handler_->on_timer();
    }
    if (exposed) w.redraw_ = true;
    if (std::exchange(w.redraw_, false)) (void)handler_->draw();
    if (w.usable()) x.xcb_flush(w.c_);
  }

 private:
  // Whether the event asks for a redraw.
  bool dispatch(const xcb_generic_event_t& e) {
    X11Window& w = *window_;
    switch (e.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& ex = reinterpret_cast<const xcb_expose_event_t&>(e);
        if (ex.count == 0) handler_->damage();
        return ex.count == 0;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        if (c.window != w.window_ || (c.width == w.width_ && c.height == w.height_)) return false;
        w.width_ = c.width;
        w.height_ = c.height;
        const double scale = w.scale_factor().value_or(1.0);
        (void)handler_->resized({c.width / scale, c.height / scale, scale});
        return false;
      }
      case XCB_MOTION_NOTIFY: {
        const auto& m = reinterpret_cast<const xcb_motion_notify_event_t&>(e);
        handler_->on_event(ev::PointerMoved{{double(m.event_x), double(m.event_y)}, modifiers(m.state)});
        return false;
      }
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        const auto& b = reinterpret_cast<const xcb_button_press_event_t&>(e);
        const bool press = (e.response_type & 0x7F) == XCB_BUTTON_PRESS;
        if (b.detail >= 4 && b.detail <= 7) {
          // Wheel notches come as button presses, one line each.
          if (!press) return false;
          WheelDelta d{WheelDelta::Lines, 0, 0};
          if (b.detail == 4) d.y = 1;
          if (b.detail == 5) d.y = -1;
          if (b.detail == 6) d.x = 1;
          if (b.detail == 7) d.x = -1;
          handler_->on_event(ev::WheelScrolled{d, modifiers(b.state)});
          return false;
        }
        handler_->on_event(ev::PointerMoved{{double(b.event_x), double(b.event_y)}, modifiers(b.state)});
        if (press) {
          handler_->on_event(ev::ButtonPressed{mouse_button(b.detail), modifiers(b.state)});
        } else {
          handler_->on_event(ev::ButtonReleased{mouse_button(b.detail), modifiers(b.state)});
        }
        return false;
      }
      case XCB_ENTER_NOTIFY: {
        const auto& n = reinterpret_cast<const xcb_enter_notify_event_t&>(e);
        handler_->on_event(ev::PointerEntered{});
        handler_->on_event(ev::PointerMoved{{double(n.event_x), double(n.event_y)}, modifiers(n.state)});
        return false;
      }
      case XCB_LEAVE_NOTIFY: handler_->on_event(ev::PointerLeft{}); return false;
      case XCB_FOCUS_IN: handler_->on_event(ev::Focused{}); return false;
      case XCB_FOCUS_OUT: handler_->on_event(ev::FocusLost{}); return false;
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
        const Modifiers mods = modifiers(k.state);
        auto [name, character] = key_for_keysym(keysym(k.detail, mods.shift));
        handler_->on_event(ev::Keyboard{std::move(name), character, (e.response_type & 0x7F) == XCB_KEY_PRESS, mods});
        return false;
      }
      default: return false;
    }
  }

  xcb_keysym_t keysym(std::uint8_t code, bool shift) const {
    const X11Window& w = *window_;
    if (w.syms_per_code_ == 0 || code < w.min_keycode_) return 0;
    const std::size_t base = std::size_t{static_cast<std::uint8_t>(code - w.min_keycode_)} * w.syms_per_code_;
    if (base >= w.keysyms_.size()) return 0;
    const xcb_keysym_t plain = w.keysyms_[base];
    if (shift && w.syms_per_code_ > 1 && w.keysyms_[base + 1] != 0) return w.keysyms_[base + 1];
    return plain;
  }

  std::shared_ptr<X11Window> window_;
  std::unique_ptr<Handler> handler_;
};

}  // namespace

std::pair<std::string, bool> key_for_keysym(std::uint32_t k) {
  if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return {utf8(static_cast<char32_t>(k)), true};
  if ((k & 0xFF000000u) == 0x01000000u) return {utf8(static_cast<char32_t>(k & 0x00FFFFFFu)), true};
  struct Named {
    std::uint32_t sym;
    const char* name;
  };
  static constexpr Named kNamed[] = {
      {0xFF0D, "Enter"},     {0xFF8D, "Enter"},      {0xFF1B, "Escape"},   {0xFF08, "Backspace"},
      {0xFFFF, "Delete"},    {0xFF9F, "Delete"},     {0xFF09, "Tab"},      {0xFE20, "Tab"},
      {0xFF51, "ArrowLeft"}, {0xFF52, "ArrowUp"},    {0xFF53, "ArrowRight"}, {0xFF54, "ArrowDown"},
      {0xFF50, "Home"},      {0xFF57, "End"},        {0xFF55, "PageUp"},   {0xFF56, "PageDown"},
      {0xFFE1, "Shift"},     {0xFFE2, "Shift"},      {0xFFE3, "Control"},  {0xFFE4, "Control"},
      {0xFFE5, "CapsLock"},  {0xFFE7, "Meta"},       {0xFFE8, "Meta"},     {0xFFE9, "Alt"},
      {0xFFEA, "Alt"},       {0xFFEB, "Super"},      {0xFFEC, "Super"},    {0xFE03, "AltGraph"},
      {0xFF7F, "NumLock"},
  };
  for (const Named& n : kNamed)
    if (n.sym == k) return {n.name, false};
  return {"Unidentified", false};
}

Result<std::unique_ptr<Handle>> open_x11(std::uint64_t parent, const Settings& settings, Builder builder,
                                         const char* display) {
  if (parent == 0 || parent > 0xFFFFFFFFu) return err("the editor needs an X11 parent window");
  auto api = x11::api();
  if (!api) return err(api.error());
  const x11::Api& x = **api;
  xcb_connection_t* c = x.xcb_connect(display, nullptr);
  if (!c || x.xcb_connection_has_error(c)) {
    if (c) x.xcb_disconnect(c);
    return err("could not connect to the X server");
  }
  auto window = std::make_shared<X11Window>(x, c);
  const auto parent_id = static_cast<xcb_window_t>(parent);

  auto* attrs = x.xcb_get_window_attributes_reply(c, x.xcb_get_window_attributes(c, parent_id), nullptr);
  if (!attrs) return err("the parent window does not exist");
  window->visual_ = attrs->visual;
  std::free(attrs);

  window->width_ = pixels(settings.width);
  window->height_ = pixels(settings.height);
  const xcb_window_t id = x.xcb_generate_id(c);
  const std::uint32_t values[] = {0, kEventMask};  // black background until the first present
  if (xcb_generic_error_t* e = x.xcb_request_check(
          c, x.xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, id, parent_id, 0, 0, window->width_,
                                         window->height_, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                         XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values))) {
    std::free(e);
    return err("could not create the editor window");
  }
  window->window_ = id;
  x.xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(settings.title.size()), settings.title.data());

  const xcb_setup_t* setup = x.xcb_get_setup(c);
  const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  if (auto* map = x.xcb_get_keyboard_mapping_reply(c, x.xcb_get_keyboard_mapping(c, setup->min_keycode, count),
                                                   nullptr)) {
    const xcb_keysym_t* syms = x.xcb_get_keyboard_mapping_keysyms(map);
    window->keysyms_.assign(syms, syms + map->length);
    window->min_keycode_ = setup->min_keycode;
    window->syms_per_code_ = map->keysyms_per_keycode;
    std::free(map);
  }
  x.xcb_map_window(c, id);
  x.xcb_flush(c);

  auto handler = builder(window);
  if (!handler) return err(handler.error());
  x.xcb_flush(c);
  return std::unique_ptr<Handle>(std::make_unique<X11Handle>(std::move(window), std::move(*handler)));
}

}  // namespace quillframe_host_native::shell
