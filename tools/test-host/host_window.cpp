/*
 * Gives a test a real host window on an X server, driven through XCB functions reached by
 * `quillframe_host_native::x11::api()`. The constructor connects, creates and maps the window and
 * parks the pointer; if the library or the connection is missing, `c_` stays null and `ok()` is
 * false, and the other methods must not be called. Most requests end with `sync()`, so whatever a
 * test checks next already sees their effect. `take_events` drains queued events into the
 * key-press count and the client-message queue, and answers selection requests on the spot. `drop`
 * plays the source side of an XDND drag, feeding the message queue through `take_events` while the
 * plug-in runs.
 */
#include "test-host/host_window.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "quillframe-host-native/x11_api.h"

namespace test_host {

namespace {
// How long `drop` keeps polling for each answer from the target before it gives up.
constexpr auto kAnswerTimeout = std::chrono::seconds(3);
}  // namespace

HostWindow::HostWindow(const std::string& display, std::uint16_t width, std::uint16_t height) {
  auto api = quillframe_host_native::x11::api();
  if (!api) return;
  x_ = *api;
  c_ = x_->xcb_connect(display.c_str(), nullptr);
  // The connection is disconnected even when it reports an error, and only then is `c_` cleared,
  // so `ok()` turns false.
  if (!c_ || x_->xcb_connection_has_error(c_)) {
    if (c_) x_->xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  // Uses the first screen the setup lists.
  xcb_screen_t* screen = x_->xcb_setup_roots_iterator(x_->xcb_get_setup(c_)).data;
  root_ = screen->root;
  window_ = x_->xcb_generate_id(c_);
  // A grey the editor never draws, so its pixels stand out.
  const std::uint32_t values[] = {0x00808080u, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
  // The values must follow the bit order of the mask: back pixel first, then the event mask.
  x_->xcb_create_window_checked(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, width, height, 0,
                                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  x_->xcb_map_window(c_, window_);
  // The pointer waits in the screen's far corner, off every window, so no
  // hover changes what the editor shows.
  x_->xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(screen->width_in_pixels - 1),
                       static_cast<std::int16_t>(screen->height_in_pixels - 1));
  // The window has been created and mapped by the time the constructor returns.
  sync();
}

HostWindow::~HostWindow() {
  if (c_) x_->xcb_disconnect(c_);
}

// A get-input-focus round trip: its reply can only arrive once every earlier request has been
// handled, and the reply itself is thrown away.
void HostWindow::sync() const {
  if (c_) std::free(x_->xcb_get_input_focus_reply(c_, x_->xcb_get_input_focus(c_), nullptr));
}

// Creates the atom if it does not exist yet; gives XCB_NONE when no reply comes.
xcb_atom_t HostWindow::atom(const char* name) const {
  auto* r = x_->xcb_intern_atom_reply(
      c_, x_->xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : XCB_NONE;
  std::free(r);
  return a;
}

std::vector<std::uint32_t> HostWindow::children() const {
  std::vector<std::uint32_t> out;
  // No reply gives an empty list.
  auto* r = x_->xcb_query_tree_reply(c_, x_->xcb_query_tree(c_, window_), nullptr);
  if (!r) return out;
  const xcb_window_t* kids = x_->xcb_query_tree_children(r);
  out.assign(kids, kids + x_->xcb_query_tree_children_length(r));
  std::free(r);
  return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> HostWindow::size_of(std::uint32_t window) const {
  auto* g = x_->xcb_get_geometry_reply(c_, x_->xcb_get_geometry(c_, window), nullptr);
  if (!g) return std::nullopt;
  const std::pair<std::uint32_t, std::uint32_t> size{g->width, g->height};
  std::free(g);
  return size;
}

// Asks for every plane in Z format and treats each pixel as 4 bytes.
std::vector<std::uint32_t> HostWindow::read(std::uint32_t window, std::int16_t x, std::int16_t y, std::uint16_t w,
                                            std::uint16_t h) const {
  std::vector<std::uint32_t> out;
  auto* r = x_->xcb_get_image_reply(c_, x_->xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, w, h, ~0u),
                                    nullptr);
  if (!r) return out;
  const auto* data = reinterpret_cast<const std::uint32_t*>(x_->xcb_get_image_data(r));
  // If the reply is shorter than w × h × 4 bytes, for example at another depth, the result stays
  // empty.
  if (static_cast<std::size_t>(x_->xcb_get_image_data_length(r)) >= std::size_t{w} * h * 4) {
    out.assign(data, data + std::size_t{w} * h);
    // Clears the top byte, so only red, green and blue remain.
    for (auto& p : out) p &= 0xFFFFFFu;
  }
  std::free(r);
  return out;
}

void HostWindow::resize(std::uint32_t window, std::uint16_t width, std::uint16_t height) {
  const std::uint32_t values[] = {width, height};
  x_->xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  sync();
}

void HostWindow::send_key(std::uint32_t window, std::uint8_t keycode, bool press) {
  xcb_key_press_event_t k{};
  k.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  k.detail = keycode;
  k.root = root_;
  k.event = window;
  k.same_screen = 1;
  // Propagate is on here and off for pointer events, so a pointer event reaches only `window`
  // itself.
  x_->xcb_send_event(c_, 1, window, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&k));
  sync();
}

void HostWindow::send_pointer(std::uint32_t window, std::uint8_t type, std::int16_t x, std::int16_t y,
                              std::uint8_t button, std::uint16_t state) {
  // Motion, press and release events share one layout.
  xcb_button_press_event_t b{};
  b.response_type = type;
  // Motion carries no button.
  b.detail = type == XCB_MOTION_NOTIFY ? 0 : button;
  b.root = root_;
  b.event = window;
  b.event_x = x;
  b.event_y = y;
  b.state = state;
  b.same_screen = 1;
  // Any type other than motion or press is sent with the release mask.
  const std::uint32_t mask = type == XCB_MOTION_NOTIFY  ? XCB_EVENT_MASK_POINTER_MOTION
                             : type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                                        : XCB_EVENT_MASK_BUTTON_RELEASE;
  x_->xcb_send_event(c_, 0, window, mask, reinterpret_cast<const char*>(&b));
  sync();
}

std::uint32_t HostWindow::focus() const {
  auto* r = x_->xcb_get_input_focus_reply(c_, x_->xcb_get_input_focus(c_), nullptr);
  // 0 when no reply comes.
  const std::uint32_t f = r ? r->focus : 0;
  std::free(r);
  return f;
}

void HostWindow::take_events() {
  // Polls without blocking, so it ends as soon as the queue is empty.
  while (xcb_generic_event_t* e = x_->xcb_poll_for_event(c_)) {
    // Masking off the high bit also matches events that were delivered by send-event, such as
    // those from send_key.
    switch (e->response_type & 0x7F) {
      case XCB_KEY_PRESS: ++key_presses_; break;
      // Kept for `await` in drop, which picks out the type it waits for.
      case XCB_CLIENT_MESSAGE: messages_.push_back(*reinterpret_cast<xcb_client_message_event_t*>(e)); break;
      case XCB_SELECTION_REQUEST: answer_selection(*reinterpret_cast<xcb_selection_request_event_t*>(e)); break;
      default: break;
    }
    std::free(e);
  }
}

int HostWindow::host_key_presses() {
  // The sync comes first, so events caused by earlier requests are already queued.
  sync();
  take_events();
  return key_presses_;
}

void HostWindow::answer_selection(const xcb_selection_request_event_t& r) {
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = r.time;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  // A refusal unless the requestor asks for text/uri-list into a named property.
  n.property = XCB_NONE;
  if (r.target == atom("text/uri-list") && r.property != XCB_NONE) {
    // Writes the offered list as 8-bit data, replacing what the property held.
    x_->xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                            static_cast<std::uint32_t>(offered_.size()), offered_.data());
    n.property = r.property;
  }
  x_->xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  sync();
}

bool HostWindow::drop(std::uint32_t target, std::int16_t x, std::int16_t y, const std::string& uri_list,
                      const std::function<void()>& service) {
  // Set before the selection is claimed, so requests arriving during the waits below get this
  // list.
  offered_ = uri_list;
  const xcb_atom_t selection = atom("XdndSelection"), uri = atom("text/uri-list"), copy = atom("XdndActionCopy");
  x_->xcb_set_selection_owner(c_, window_, selection, XCB_CURRENT_TIME);
  auto send = [&](const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = target;
    m.type = atom(type);
    // The first word of every XDND message is the source window.
    m.data.data32[0] = window_;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    x_->xcb_send_event(c_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    sync();
  };
  // The answer of type `type` the target sends back, serving the plug-in
  // and any selection request meanwhile.
  auto await = [&](const char* type) -> std::optional<xcb_client_message_event_t> {
    const xcb_atom_t want = atom(type);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    // Polls instead of blocking, because the answer only comes after `service` has let the plug-in
    // run; checks every 2 ms for up to 3 s.
    while (std::chrono::steady_clock::now() < deadline) {
      service();
      sync();
      take_events();
      // Only the first message of the wanted type is taken; the rest stay queued.
      for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->type != want) continue;
        const auto m = *it;
        messages_.erase(it);
        return m;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  };

  // The target's position on the root window.
  auto* t = x_->xcb_translate_coordinates_reply(c_, x_->xcb_translate_coordinates(c_, target, root_, x, y), nullptr);
  if (!t) return false;
  // Root x goes in the high 16 bits and y in the low 16; e.g. (100, 20) gives 0x00640014. The
  // uint16 casts keep a negative x or y from spilling into the other half.
  const std::uint32_t at = static_cast<std::uint32_t>(static_cast<std::uint16_t>(t->dst_x)) << 16 |
                           static_cast<std::uint16_t>(t->dst_y);
  std::free(t);

  // The top byte carries the protocol version, 5, and the first offered type is text/uri-list.
  send("XdndEnter", 5u << 24, uri, XCB_NONE, XCB_NONE);
  send("XdndPosition", 0, at, XCB_CURRENT_TIME, copy);
  const auto status = await("XdndStatus");
  // The drop goes on only if the target set its accept bit and chose the copy action; otherwise
  // the drag is left.
  if (!status || !(status->data.data32[1] & 1u) || status->data.data32[4] != copy) {
    send("XdndLeave", 0, 0, 0, 0);
    return false;
  }
  send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
  const auto finished = await("XdndFinished");
  // True only when the finish message sets its accepted bit; a timeout gives false.
  return finished && (finished->data.data32[1] & 1u);
}

}  // namespace test_host
