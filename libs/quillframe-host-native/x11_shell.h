// The window shell over X11: a child window of the host's window with a
// true-colour visual of its own, on a connection of its own, serviced on the
// opening thread by Handle::pump. Keys come from the user's keyboard layout;
// files arrive by XDND drops.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillframe-host-native/shell.h"

namespace quillframe_host_native::shell {

// `display` null: the DISPLAY of the environment.
Result<std::unique_ptr<Handle>> open_x11(std::uint64_t parent, const Settings& settings, Builder& builder,
                                         const char* display = nullptr);

// The local file paths of a text/uri-list, in order: "file:" URIs with an
// empty or "localhost" host, percent-decoded; comments, other schemes and
// paths that decode to a NUL are left out.
std::vector<std::string> files_from_uri_list(std::string_view list);

}  // namespace quillframe_host_native::shell
