/*
 * Implements the X11 shell: a child of the host's window with its own colormap and 24-bit
 * true-colour visual, an XDND drop target, and the handle that pumps its events. open_x11
 * connects, checks the parent, interns the atoms, creates and maps the window, opens the keyboard
 * and then runs the builder with the window; the returned X11Handle owns both the window and the
 * built handler. Each pump drains queued events into handler callbacks, calls on_timer once and
 * draws at most once. The handle's dispatch code reads and writes X11Window's size, key flag,
 * keyboard, atoms and drag directly.
 */
#include "quillframe-host-native/x11_shell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-host-native/file_dialog.h"
#include "quillframe-host-native/x11_api.h"
#include "quillframe-host-native/x11_keyboard.h"
#include "quillframe-host-native/x11_surface.h"

namespace quillframe_host_native::shell {

using quillframe_base::err;

namespace {

constexpr std::uint32_t kBaseEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                         XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                         XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                         XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE;
// Selected only while the editor takes keys; otherwise they propagate to the
// host's windows.
constexpr std::uint32_t kKeyEventMask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

// Glyphs of the standard cursor font, in the order of CursorShape: arrow,
// pointing hand, grabbing hand, north-south, east-west, north-east/south-west
// and north-west/south-east resize, text I-beam.
constexpr std::uint16_t kCursorGlyphs[] = {68, 60, 52, 116, 108, 12, 14, 152};
// The table must hold one glyph for each CursorShape up to Text, the last shape.
static_assert(std::size(kCursorGlyphs) == static_cast<std::size_t>(CursorShape::Text) + 1);

// The drag-and-drop protocol version this window speaks.
constexpr std::uint32_t kXdndVersion = 5;
// The largest file list a drop may carry, in 32-bit units of a property read.
constexpr std::uint32_t kMaxDropWords = (1u << 20) / 4;

// Order matters: open_x11 copies the interned atoms into the Atoms fields in exactly this order.
constexpr const char* kAtomNames[] = {
    "XdndAware",  "XdndEnter",    "XdndPosition",   "XdndStatus",    "XdndLeave",     "XdndDrop",
    "XdndFinished", "XdndSelection", "XdndTypeList", "XdndActionCopy", "text/uri-list", "QUILLFRAME_DROP",
};
struct Atoms {
  xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, type_list, action_copy, uri_list,
      drop_property;
};

// A window side in pixels, 1 to 32767 (X's limit); NaN gives 1.
std::uint16_t pixels(double logical) {
  namespace num = quillframe_base::num;
  // Rounds, saturates to int32, then clamps; e.g. 0.4 rounds to 0 and comes out as 1, and 1e9 ends
  // as 32767.
  return static_cast<std::uint16_t>(std::clamp(num::sat_cast<std::int32_t>(num::round(logical)), 1, 32767));
}

Modifiers modifiers(std::uint16_t state) {
  // Fixed core masks: Mod1 is taken as Alt, Mod2 as Num Lock, Mod4 as Super and Mod5 as AltGraph,
  // without reading the server's modifier mapping.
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
  // Buttons 4 to 7 are the wheel and dispatch handles them before calling this; other numbers keep
  // their raw code as Other.
  switch (detail) {
    case 1: return {MouseButton::Left};
    case 2: return {MouseButton::Middle};
    case 3: return {MouseButton::Right};
    case 8: return {MouseButton::Back};
    case 9: return {MouseButton::Forward};
    default: return {MouseButton::Other, detail};
  }
}

// A 24-bit true-colour visual with 0x00RRGGBB channels on the screen whose
// root window is `root`.
std::optional<xcb_visualid_t> true_colour_visual(const x11::Api& x, xcb_connection_t* c, xcb_window_t root) {
  // Only the screen whose root is the parent's root is searched; finding no matching visual there
  // makes open_x11 fail.
  for (auto s = x.xcb_setup_roots_iterator(x.xcb_get_setup(c)); s.rem; x.xcb_screen_next(&s)) {
    if (s.data->root != root) continue;
    for (auto d = x.xcb_screen_allowed_depths_iterator(s.data); d.rem; x.xcb_depth_next(&d)) {
      if (d.data->depth != 24) continue;
      for (auto v = x.xcb_depth_visuals_iterator(d.data); v.rem; x.xcb_visualtype_next(&v)) {
        const xcb_visualtype_t& t = *v.data;
        if (t._class == XCB_VISUAL_CLASS_TRUE_COLOR && t.red_mask == 0xFF0000u && t.green_mask == 0xFF00u &&
            t.blue_mask == 0xFFu)
          return t.visual_id;
      }
    }
  }
  return std::nullopt;
}

// A drag over the window, between XdndEnter and the end of its drop.
struct Drag {
  xcb_window_t source = 0;
  std::uint32_t version = 0;
  bool files = false;  // offers text/uri-list
  // entered: DragEntered has been sent, so later positions send DragMoved and a leave sends
  // DragLeft.
  bool entered = false;
  // dropping: a selection conversion was requested and its answer is awaited; positions are
  // ignored meanwhile.
  bool dropping = false;
  Position pos;
};

class X11Window final : public Window {
 public:
  X11Window(const x11::Api& x, xcb_connection_t* c) : x_(x), c_(c) {}
  ~X11Window() override { close(); }

  void close() {
    // c_ doubles as the open flag: the handle's destructor calls close and the window's destructor
    // calls it again, which then returns here.
    if (!c_) return;
    // The keyboard goes first; cursors, font, window and colormap are freed before the final flush
    // and disconnect.
    keyboard_.reset();
    for (xcb_cursor_t cur : cursors_)
      if (cur) x_.xcb_free_cursor(c_, cur);
    if (font_) x_.xcb_close_font(c_, font_);
    if (window_) x_.xcb_destroy_window(c_, window_);
    if (colormap_) x_.xcb_free_colormap(c_, colormap_);
    x_.xcb_flush(c_);
    x_.xcb_disconnect(c_);
    c_ = nullptr;
  }

  std::uint32_t x11_window() const override { return c_ ? window_ : 0; }
  // Always empty, so dispatch reports sizes with scale 1 and logical sizes equal pixels in this
  // shell.
  std::optional<double> scale_factor() const override { return std::nullopt; }

  Status resize(double width, double height) override {
    if (!usable()) return err("the window is closed");
    // Both sides pass through pixels(), keeping the window within 1 to 32767.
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
  Status set_cursor(CursorShape cursor) override {
    if (!usable()) return err("the window is closed");
    // A code past the table is the arrow.
    std::size_t i = static_cast<std::size_t>(cursor);
    if (i >= std::size(kCursorGlyphs)) i = 0;
    // Cursors are made on first use and kept until close; the font is opened once, checked
    // synchronously, and reset to 0 on failure so a later call tries again.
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
      // The mask glyph is the next one in the cursor font, which pairs each shape with its mask;
      // black on white.
      x_.xcb_create_glyph_cursor(c_, cursors_[i], font_, font_, kCursorGlyphs[i], kCursorGlyphs[i] + 1, 0, 0, 0,
                                 0xFFFF, 0xFFFF, 0xFFFF);
    }
    const std::uint32_t value = cursors_[i];
    x_.xcb_change_window_attributes(c_, window_, XCB_CW_CURSOR, &value);
    x_.xcb_flush(c_);
    return {};
  }

  void set_key_input(bool take) override {
    // Without a keymap the editor cannot name keys: they stay with the host.
    keys_ = take && keyboard_.has_value();
    // keys_ is set before this check so dispatch's key filter follows the request even on a broken
    // connection.
    if (!usable()) return;
    const std::uint32_t mask = kBaseEventMask | (keys_ ? kKeyEventMask : 0);
    x_.xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &mask);
    x_.xcb_flush(c_);
  }

  // Asks the server for the current focus on each call; a release does nothing once focus has
  // already moved elsewhere.
  void set_text_focus(bool take) override {
    if (!usable()) return;
    auto* reply = x_.xcb_get_input_focus_reply(c_, x_.xcb_get_input_focus(c_), nullptr);
    const xcb_window_t current = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    if (take) {
      // The earlier holder is recorded only when it is not this window, so taking focus twice
      // keeps the first holder.
      if (current != window_) focus_before_ = current;
      // Revert-to parent: if this window becomes unviewable, the server gives focus to its parent,
      // the host's window.
      x_.xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    } else if (current == window_) {
      // Back to whoever held it, else to the host's window; PointerRoot is
      // handed back as itself.
      const xcb_window_t to = focus_before_ != XCB_NONE ? focus_before_ : parent_;
      x_.xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, to, XCB_CURRENT_TIME);
      focus_before_ = XCB_NONE;
    }
    x_.xcb_flush(c_);
  }

  // Only sets a flag; the next pump draws once however many requests came in.
  void request_redraw() override { redraw_ = true; }

  Result<std::unique_ptr<present::Surface>> create_surface() override {
    if (!usable()) return err("the window is closed");
    auto s = present::X11Surface::create(x_, c_, window_, visual_);
    if (!s) return err(s.error());
    return std::unique_ptr<present::Surface>(std::move(*s));
  }

  // Every window operation checks this, so after a connection error requests are refused instead
  // of sent.
  bool usable() const { return c_ && !x_.xcb_connection_has_error(c_); }

  void send_to_source(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = drag_.source;
    m.type = type;
    // Each XDND message carries this window's id in its first word; d1 to d4 fill the rest.
    m.data.data32[0] = window_;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    // With no event mask the message goes to the client that created the source window.
    x_.xcb_send_event(c_, 0, drag_.source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    x_.xcb_flush(c_);
  }

  const x11::Api& x_;
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_window_t parent_ = 0;
  xcb_window_t root_ = 0;
  xcb_visualid_t visual_ = 0;
  xcb_colormap_t colormap_ = 0;
  xcb_font_t font_ = 0;
  xcb_cursor_t cursors_[std::size(kCursorGlyphs)] = {};
  bool redraw_ = false;
  bool keys_ = false;
  xcb_window_t focus_before_ = XCB_NONE;
  std::optional<x11::Keyboard> keyboard_;
  Atoms atoms_{};
  Drag drag_;
  // Last known size in pixels; configure notifies carrying this same size are ignored.
  std::uint16_t width_ = 0, height_ = 0;
};

class X11Handle final : public Handle {
 public:
  X11Handle(std::shared_ptr<X11Window> w, std::unique_ptr<Handler> h) : window_(std::move(w)), handler_(std::move(h)) {}
  ~X11Handle() override {
    // The handler is destroyed first, while the connection is still open for whatever it releases
    // on it.
    handler_.reset();
    window_->close();
  }

  void pump() override {
    X11Window& w = *window_;
    if (!w.usable()) return;
    const x11::Api& x = w.x_;
    bool exposed = false;
    // Non-blocking: drains only the events already queued, then returns to the frame's tick.
    while (xcb_generic_event_t* e = x.xcb_poll_for_event(w.c_)) {
      exposed = dispatch(*e) || exposed;
      std::free(e);
    }
    // Runs on every pump, with or without events, and after them so it sees their effect.
    handler_->on_timer();
    if (exposed) w.redraw_ = true;
    // Exposure and request_redraw merge into at most one draw per pump.
    if (std::exchange(w.redraw_, false)) (void)handler_->draw();
    // The timer and draw may have queued requests, and the connection may have failed during them.
    if (w.usable()) x.xcb_flush(w.c_);
  }

 private:
  // Whether the event asks for a redraw.
  bool dispatch(const xcb_generic_event_t& e) {
    X11Window& w = *window_;
    // The high bit marks events sent by another client, such as XDND messages, so they are
    // dispatched like real ones.
    switch (e.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& ex = reinterpret_cast<const xcb_expose_event_t&>(e);
        // count is the number of expose events still to follow, so a burst of rectangles gives one
        // damage and one redraw.
        if (ex.count == 0) handler_->damage();
        return ex.count == 0;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        // Only size changes of this window count; moves and notifies with the stored size,
        // including the first one after creation, are dropped.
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
        // 4 and 5 are the vertical wheel and 6 and 7 the horizontal: 4 gives y = +1, 7 gives x =
        // -1; releases are skipped so a notch counts once.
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
        const Position at{double(b.event_x), double(b.event_y)};
        if (press) {
          handler_->on_event(ev::ButtonPressed{mouse_button(b.detail), modifiers(b.state), at});
        } else {
          handler_->on_event(ev::ButtonReleased{mouse_button(b.detail), modifiers(b.state), at});
        }
        return false;
      }
      case XCB_ENTER_NOTIFY: {
        const auto& n = reinterpret_cast<const xcb_enter_notify_event_t&>(e);
        // A position follows the entry so the view knows where the pointer is before any motion
        // arrives.
        handler_->on_event(ev::PointerEntered{});
        handler_->on_event(ev::PointerMoved{{double(n.event_x), double(n.event_y)}, modifiers(n.state)});
        return false;
      }
      case XCB_LEAVE_NOTIFY: handler_->on_event(ev::PointerLeft{}); return false;
      case XCB_FOCUS_IN: handler_->on_event(ev::Focused{}); return false;
      case XCB_FOCUS_OUT: handler_->on_event(ev::FocusLost{}); return false;
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        // Key events that arrive before the mask change took effect are for
        // the host as well.
        if (!w.keys_ || !w.keyboard_) return false;
        const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
        // The keycode and the event's modifier and group bits pick the name in the user's layout.
        auto [name, character] = w.keyboard_->key(k.detail, k.state);
        handler_->on_event(
            ev::Keyboard{std::move(name), character, (e.response_type & 0x7F) == XCB_KEY_PRESS, modifiers(k.state)});
        return false;
      }
      case XCB_MAPPING_NOTIFY: {
        const auto& m = reinterpret_cast<const xcb_mapping_notify_event_t&>(e);
        // Only keyboard mapping changes reread the keymap; modifier and pointer mapping notices
        // are ignored.
        if (m.request == XCB_MAPPING_KEYBOARD && w.keyboard_) w.keyboard_->reload();
        return false;
      }
      case XCB_CLIENT_MESSAGE: drag_message(reinterpret_cast<const xcb_client_message_event_t&>(e)); return false;
      case XCB_SELECTION_NOTIFY: drop_data(reinterpret_cast<const xcb_selection_notify_event_t&>(e)); return false;
      default: return false;
    }
  }

  // XDND: the source announces a drag (Enter), moves it (Position), leaves
  // or drops; the dropped file list is read from the selection.
  void drag_message(const xcb_client_message_event_t& m) {
    X11Window& w = *window_;
    const Atoms& a = w.atoms_;
    // Only 32-bit messages addressed to this window are handled as XDND.
    if (m.format != 32 || m.window != w.window_) return;
    const auto* d = m.data.data32;
    if (m.type == a.enter) {
      // Enter starts a fresh drag, discarding any earlier one; the protocol version sits in the
      // top byte of the second word.
      w.drag_ = Drag{};
      w.drag_.source = d[0];
      w.drag_.version = d[1] >> 24;
      w.drag_.files = offers_files(d);
    } else if (m.type == a.position) {
      // Positions from a source other than the entered one, or after a drop began, are ignored.
      if (d[0] != w.drag_.source || w.drag_.dropping) return;
      // The root coordinates are packed in the third word, x in the high 16 bits and y in the low,
      // each signed.
      const auto rx = static_cast<std::int16_t>(d[2] >> 16), ry = static_cast<std::int16_t>(d[2] & 0xFFFF);
      w.drag_.pos = local(rx, ry);
      DropData data;
      // The first position of a drag is reported as DragEntered and later ones as DragMoved; the
      // exchange marks the drag entered.
      const Answer answer = std::exchange(w.drag_.entered, true)
                                ? handler_->on_event(ev::DragMoved{w.drag_.pos, {}, data})
                                : handler_->on_event(ev::DragEntered{w.drag_.pos, {}, data});
      // Accepted only when a uri list is offered and the handler answers AcceptCopy; otherwise the
      // status refuses with no action.
      const bool accept = w.drag_.files && answer == Answer::AcceptCopy;
      // Bit 1 asks for a position message at every move.
      w.send_to_source(a.status, (accept ? 1u : 0u) | 2u, 0, 0, accept ? a.action_copy : XCB_NONE);
    } else if (m.type == a.leave) {
      if (d[0] != w.drag_.source) return;
      // DragLeft is sent only if DragEntered was, so the handler sees matched pairs.
      if (w.drag_.entered) handler_->on_event(ev::DragLeft{});
      w.drag_ = Drag{};
    } else if (m.type == a.drop) {
      if (d[0] != w.drag_.source) return;
      // A drop offering no uri list is refused at once with a finished message.
      if (!w.drag_.files) {
        finish(false);
        return;
      }
      w.drag_.dropping = true;
      // Asks the source to convert its selection to a uri list into this window's drop property,
      // using the drop's time stamp; the answer arrives as a SelectionNotify for drop_data.
      w.x_.xcb_convert_selection(w.c_, w.window_, a.selection, a.uri_list, a.drop_property, d[2]);
      w.x_.xcb_flush(w.c_);
    }
  }

  bool offers_files(const std::uint32_t* d) const {
    X11Window& w = *window_;
    // Bit 0 of the second word clear means the at most three offered types are in words three to
    // five.
    if (!(d[1] & 1u)) return d[2] == w.atoms_.uri_list || d[3] == w.atoms_.uri_list || d[4] == w.atoms_.uri_list;
    // More than three types: the full list is a property of the source.
    auto* reply = w.x_.xcb_get_property_reply(
        w.c_, w.x_.xcb_get_property(w.c_, 0, d[0], w.atoms_.type_list, XCB_ATOM_ATOM, 0, 1024), nullptr);
    // Up to 1024 32-bit units of the source's type list are read; a failed read counts as no
    // files.
    if (!reply) return false;
    bool found = false;
    if (reply->format == 32) {
      const auto* types = static_cast<const xcb_atom_t*>(w.x_.xcb_get_property_value(reply));
      // The value length is in bytes here, so dividing by 4 gives the atom count.
      const int n = w.x_.xcb_get_property_value_length(reply) / 4;
      found = std::find(types, types + n, w.atoms_.uri_list) != types + n;
    }
    std::free(reply);
    return found;
  }

  Position local(std::int16_t root_x, std::int16_t root_y) const {
    X11Window& w = *window_;
    auto* r = w.x_.xcb_translate_coordinates_reply(
        w.c_, w.x_.xcb_translate_coordinates(w.c_, w.root_, w.window_, root_x, root_y), nullptr);
    // A failed translation gives a default Position rather than an error.
    if (!r) return {};
    const Position p{double(r->dst_x), double(r->dst_y)};
    std::free(r);
    return p;
  }

  void drop_data(const xcb_selection_notify_event_t& s) {
    X11Window& w = *window_;
    // Ignores selection answers that are not for a pending drop on this window.
    if (!w.drag_.dropping || s.requestor != w.window_ || s.selection != w.atoms_.selection) return;
    std::optional<std::vector<std::string>> files;
    // A None property means the source refused the conversion, and the drop ends as a leave.
    if (s.property != XCB_NONE) {
      // Read with delete set, so the property is removed once read; only 8-bit data is parsed.
      auto* reply = w.x_.xcb_get_property_reply(
          w.c_, w.x_.xcb_get_property(w.c_, 1, w.window_, s.property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxDropWords),
          nullptr);
      if (reply && reply->format == 8) {
        const std::string_view text(static_cast<const char*>(w.x_.xcb_get_property_value(reply)),
                                    static_cast<std::size_t>(w.x_.xcb_get_property_value_length(reply)));
        auto paths = files_from_uri_list(text);
        // An empty path list counts as a failed drop: DragLeft and a refused finish.
        if (!paths.empty()) files = std::move(paths);
      }
      std::free(reply);
    }
    if (files) {
      handler_->on_event(ev::DragDropped{w.drag_.pos, {}, DropData{std::move(files)}});
    } else {
      handler_->on_event(ev::DragLeft{});
    }
    finish(files.has_value());
  }

  void finish(bool accepted) {
    X11Window& w = *window_;
    // Finished reports acceptance and the copy action, then the drag state is cleared for the next
    // Enter.
    w.send_to_source(w.atoms_.finished, accepted ? 1u : 0u, accepted ? w.atoms_.action_copy : XCB_NONE, 0, 0);
    w.drag_ = Drag{};
  }

  std::shared_ptr<X11Window> window_;
  std::unique_ptr<Handler> handler_;
};

}  // namespace

std::vector<std::string> files_from_uri_list(std::string_view list) {
  // One URI a line; the same rule as the file dialogs' answers names the file.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = dialog::path_from_uri(line)) out.push_back(std::move(*path));
  }
  return out;
}

Result<std::unique_ptr<Handle>> open_x11(std::uint64_t parent, const Settings& settings, Builder& builder,
                                         const char* display) {
  // X window ids are 32-bit and 0 means no window, so any other parent is refused before
  // connecting.
  if (parent == 0 || parent > 0xFFFFFFFFu) return err("the editor needs an X11 parent window");
  auto api = x11::api();
  if (!api) return err(api.error());
  const x11::Api& x = **api;
  xcb_connection_t* c = x.xcb_connect(display, nullptr);
  if (!c || x.xcb_connection_has_error(c)) {
    if (c) x.xcb_disconnect(c);
    return err("could not connect to the X server");
  }
  // Until the builder runs, an early return drops the only reference, and the window's destructor
  // frees what was made and disconnects.
  auto window = std::make_shared<X11Window>(x, c);
  const auto parent_id = static_cast<xcb_window_t>(parent);

  // The parent's geometry gives its root, which picks the screen for the visual and colormap; no
  // reply means the id names no window.
  auto* geometry = x.xcb_get_geometry_reply(c, x.xcb_get_geometry(c, parent_id), nullptr);
  if (!geometry) return err("the parent window does not exist");
  window->root_ = geometry->root;
  std::free(geometry);
  window->parent_ = parent_id;
  const auto visual = true_colour_visual(x, c, window->root_);
  if (!visual) return err("the X server offers no 24-bit true-colour visual");
  window->visual_ = *visual;

  // All intern requests go out before any reply is awaited, one round trip instead of one per
  // name; a failed name stays XCB_NONE.
  xcb_intern_atom_cookie_t cookies[std::size(kAtomNames)];
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i)
    cookies[i] = x.xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  std::array<xcb_atom_t, std::size(kAtomNames)> atoms{};
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
    if (auto* r = x.xcb_intern_atom_reply(c, cookies[i], nullptr)) {
      atoms[i] = r->atom;
      std::free(r);
    }
  }
  static_assert(sizeof(Atoms) == sizeof(atoms));
  // Relies on Atoms being the atoms in kAtomNames order; the static_assert checks only the size.
  std::memcpy(&window->atoms_, atoms.data(), sizeof(Atoms));

  // A colormap of the chosen visual: the window need not share the host's.
  window->colormap_ = x.xcb_generate_id(c);
  x.xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, window->colormap_, window->root_, window->visual_);

  window->width_ = pixels(settings.width);
  window->height_ = pixels(settings.height);
  const xcb_window_t id = x.xcb_generate_id(c);
  // Black background until the first present.
  const std::uint32_t values[] = {0, 0, kBaseEventMask, window->colormap_};
  // Values follow the mask's bits in ascending order, as X requires: background, border, event
  // mask, colormap. Keys stay unselected until set_key_input; the checked request reports a
  // failure here.
  if (xcb_generic_error_t* e = x.xcb_request_check(
          c, x.xcb_create_window_checked(c, 24, id, parent_id, 0, 0, window->width_, window->height_, 0,
                                         XCB_WINDOW_CLASS_INPUT_OUTPUT, window->visual_,
                                         XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK |
                                             XCB_CW_COLORMAP,
                                         values))) {
    std::free(e);
    return err("could not create the editor window");
  }
  window->window_ = id;
  x.xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(settings.title.size()), settings.title.data());
  // XdndAware is set only when its atom was interned; its value is kXdndVersion, the protocol
  // version this window speaks.
  if (window->atoms_.aware != XCB_NONE)
    x.xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, window->atoms_.aware, XCB_ATOM_ATOM, 32, 1, &kXdndVersion);

  // No keyboard here leaves set_key_input unable to take keys.
  window->keyboard_ = x11::Keyboard::open(c);
  // Mapped and flushed before the builder runs, so the builder works on a mapped window.
  x.xcb_map_window(c, id);
  x.xcb_flush(c);

  auto handler = builder.build(window);
  if (!handler) return err(handler.error());
  // Pushes whatever the builder queued on the connection.
  x.xcb_flush(c);
  return std::unique_ptr<Handle>(std::make_unique<X11Handle>(std::move(window), std::move(*handler)));
}

}  // namespace quillframe_host_native::shell
