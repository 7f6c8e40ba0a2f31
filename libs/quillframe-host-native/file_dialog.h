// The desktop's open and save dialogs. Each dialog runs on a worker thread of
// its own: the desktop portal's FileChooser over the session bus when a portal
// answers, else the zenity program. The caller polls for the outcome and never
// waits; dropping a running dialog cancels it and joins its thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillframe_host_native::dialog {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct DialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string title;
  std::uint32_t parent = 0;  // X11 window id; 0 for none
  std::optional<std::string> proposed_name;
  Filter filter;
};

// How a dialog ended.
struct DialogOutcome {
  enum class Kind {
    Chosen,       // `path` holds the chosen file
    Cancelled,    // the user closed the dialog
    Failed,       // the dialog broke down; `reason` says how
    Unavailable,  // no dialog could be shown at all; `reason` says why
  };
  Kind kind = Kind::Cancelled;
  std::string path;
  std::string reason;
};

// One running dialog.
class PendingDialog {
 public:
  virtual ~PendingDialog() = default;
  // The outcome once the dialog has ended, else none; never waits.
  virtual std::optional<DialogOutcome> poll() = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual std::unique_ptr<PendingDialog> start(const DialogRequest& request) = 0;
};

// The portal, falling back to zenity. `bus_timeout_ms` bounds each call to the
// portal (not the user's time in the dialog).
std::unique_ptr<DialogService> desktop_dialogs(int bus_timeout_ms = 25000);

// "x11:{hex}" for a parent window, "" for none, as the portal takes it.
std::string portal_parent(std::uint32_t window);

// The path of a "file://" URI with an empty or "localhost" host,
// percent-decoded; none for any other URI or a path holding a NUL.
std::optional<std::string> path_from_uri(std::string_view uri);

// The proposed name as one argument: "/" and control characters removed.
std::string safe_file_name(std::string_view name);

// The argument vector for zenity, program name first.
std::vector<std::string> zenity_arguments(const DialogRequest& request);

}  // namespace quillframe_host_native::dialog
