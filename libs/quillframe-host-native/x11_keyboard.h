// Key names and characters from the user's own keyboard layout, read from
// the X server through xkbcommon-x11. Both libraries are opened by name at
// run time; without them the editor takes no key input and keys stay with
// the host.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "quillframe-base/result.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace quillframe_host_native::x11 {

struct XkbApi;

// The xkbcommon functions, loaded on first use; an error names what was
// missing.
quillframe_base::Result<const XkbApi*> xkb_api();
// As xkb_api(), from given library names; for tests of the missing path.
quillframe_base::Result<const XkbApi*> load_xkb(const char* xkbcommon, const char* xkbcommon_x11);

// The key name the editor uses for a keysym and whether it is a character
// key: the character text for a key that types a printable character, else
// the standard name of the key ("Enter", "ArrowLeft", "Shift", ...), or
// "Unidentified".
std::pair<std::string, bool> key_for_keysym(const XkbApi& api, std::uint32_t keysym);

// The keyboard of one X connection: its keymap and the state the modifier
// bits of each key event select in it.
class Keyboard {
 public:
  // None when the libraries or the server's keyboard extension are missing.
  static std::optional<Keyboard> open(xcb_connection_t* connection);
  Keyboard(Keyboard&& o) noexcept;
  Keyboard& operator=(Keyboard&& o) noexcept;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  ~Keyboard();

  // The key's name and whether it types a character, for a key code and the
  // modifier and group bits of a core key event.
  std::pair<std::string, bool> key(std::uint8_t keycode, std::uint16_t state_bits);
  // Reads the keymap again after the server's mapping changed.
  void reload();

 private:
  Keyboard(const XkbApi& api, xcb_connection_t* c, xkb_context* ctx, std::int32_t device)
      : api_(&api), c_(c), ctx_(ctx), device_(device) {}
  void release_map();

  const XkbApi* api_;
  xcb_connection_t* c_;
  xkb_context* ctx_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::int32_t device_;
};

}  // namespace quillframe_host_native::x11
