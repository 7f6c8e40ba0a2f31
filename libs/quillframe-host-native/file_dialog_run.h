// The two ways a dialog worker shows a dialog. Both run on the worker thread
// and return soon after `stop` is set.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "quillframe-host-native/file_dialog.h"
#include "quillframe-host-native/file_dialog_dbus.h"

namespace quillframe_host_native::dialog::detail {

// Through the desktop portal on the bus at `address`; none when no portal
// answers the request (the caller then falls back to zenity).
std::optional<DialogOutcome> run_portal(const DialogRequest& request, const std::string& address,
                                        int bus_timeout_ms, const std::atomic<bool>& stop);

// The outcome a portal's Response signal carries: (u response, a{sv}
// results), the chosen file being the first of the "uris" entry.
DialogOutcome read_response(const dbus::Api& a, dbus::Message* m);

// Through the zenity program found on PATH.
DialogOutcome run_zenity(const DialogRequest& request, const std::atomic<bool>& stop);

inline constexpr char kNoDialog[] = "no file dialog is available (it needs the desktop portal or zenity)";

}  // namespace quillframe_host_native::dialog::detail
