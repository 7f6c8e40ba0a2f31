// The window shell over X11: a child window of the host's window on a
// connection of its own, serviced on the opening thread by Handle::pump.
#pragma once

#include "quillframe-host-native/shell.h"

namespace quillframe_host_native::shell {

// `display` null: the DISPLAY of the environment.
Result<std::unique_ptr<Handle>> open_x11(std::uint64_t parent, const Settings& settings, Builder builder,
                                         const char* display = nullptr);

// The key name and whether it is a character key, for an X keysym.
std::pair<std::string, bool> key_for_keysym(std::uint32_t keysym);

}  // namespace quillframe_host_native::shell
