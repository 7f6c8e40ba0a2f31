// The host's side of an embedded editor window, for tests on a private X
// server: the parent window a host gives set-parent, what reaches it, the
// pixels the plug-in's child window shows, and a drag source that drops
// files on the child by XDND.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillframe_host_native::x11 {
struct Api;
}

namespace test_host {

class HostWindow {
 public:
  // A mapped top-level window of `width` x `height` on `display` that takes
  // key events (those the editor leaves to the host end up here).
  HostWindow(const std::string& display, std::uint16_t width, std::uint16_t height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool ok() const { return c_ != nullptr && window_ != 0; }
  std::uint32_t id() const { return window_; }

  // The windows inside the host window, bottom first.
  std::vector<std::uint32_t> children() const;
  // A window's size in pixels, or none when it does not exist.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size_of(std::uint32_t window) const;
  // 0x00RRGGBB pixels of a rectangle of a window, row by row.
  std::vector<std::uint32_t> read(std::uint32_t window, std::int16_t x, std::int16_t y, std::uint16_t w,
                                  std::uint16_t h) const;

  // Sizes a window, as a host sizes the plug-in's child window it holds.
  void resize(std::uint32_t window, std::uint16_t width, std::uint16_t height);

  // A key event sent to `window` that travels up to whichever ancestor
  // takes key events, as the server does with a real key press.
  void send_key(std::uint32_t window, std::uint8_t keycode, bool press);
  // A pointer event on `window` at its pixel (x, y): XCB_MOTION_NOTIFY,
  // XCB_BUTTON_PRESS or XCB_BUTTON_RELEASE, with the button and the state
  // bits (held buttons and modifiers) a real one would carry.
  void send_pointer(std::uint32_t window, std::uint8_t type, std::int16_t x, std::int16_t y, std::uint8_t button,
                    std::uint16_t state);
  // The window that holds the keyboard focus.
  std::uint32_t focus() const;
  // The key presses that reached the host window.
  int host_key_presses();

  // Drags the files of `uri_list` (a text/uri-list) onto `target` at its
  // pixel (x, y) and drops them, calling `service` (which runs the plug-in)
  // while it waits for each answer. Whether the target accepted the drop.
  bool drop(std::uint32_t target, std::int16_t x, std::int16_t y, const std::string& uri_list,
            const std::function<void()>& service);

  // Waits for the server to have handled every request so far.
  void sync() const;

 private:
  xcb_atom_t atom(const char* name) const;
  void take_events();
  void answer_selection(const xcb_selection_request_event_t& r);

  const quillframe_host_native::x11::Api* x_ = nullptr;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_window_t root_ = 0;
  int key_presses_ = 0;
  std::string offered_;  // the uri list being dropped
  std::vector<xcb_client_message_event_t> messages_;
};

}  // namespace test_host
