/*
 * Runs desktop file dialogs off the caller's thread, and builds the strings their requests and
 * answers need. DesktopDialogs::start reads the session bus address and hands it, with the
 * request, to a WorkerDialog. That worker thread tries the portal, then zenity, and stores the
 * outcome under the mutex of a Shared block it co-owns; poll copies the outcome out. The
 * destructor sets stop and joins. The free functions build the portal's parent handle, turn a file
 * URI back into a path, and assemble zenity's arguments with a cleaned-up proposed name.
 */
#include "quillframe-host-native/file_dialog.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "quillframe-base/utf8.h"
#include "quillframe-host-native/file_dialog_dbus.h"
#include "quillframe-host-native/file_dialog_run.h"

namespace quillframe_host_native::dialog {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One dialog on a worker thread. The worker only ever touches `shared`, which
// outlives it, and the destructor stops and joins it, so nothing of the
// dialog runs once its owner is gone.
class WorkerDialog final : public PendingDialog {
 public:
  WorkerDialog(DialogRequest request, std::optional<std::string> bus, int bus_timeout_ms)
      : shared_(std::make_shared<Shared>()) {
    // The worker starts with every signal blocked, so the host's handlers
    // never run on it.
    sigset_t all, old;
    // Blocking every signal on the calling thread before creating the worker makes the worker
    // inherit the full mask; the old mask is restored once the thread exists.
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      thread_ = std::thread([s = shared_, request = std::move(request), bus = std::move(bus), bus_timeout_ms] {
        std::optional<DialogOutcome> outcome;
        // The portal is tried only when a bus address was found and dbus::api() is available.
        // zenity follows when the portal gives no outcome, unless stop has already been set.
        if (bus && dbus::api()) outcome = detail::run_portal(request, *bus, bus_timeout_ms, s->stop);
        if (!outcome && !s->stop) outcome = detail::run_zenity(request, s->stop);
        // A dialog stopped before any outcome ends as Cancelled.
        if (!outcome) outcome = DialogOutcome{DialogOutcome::Kind::Cancelled, {}, {}};
        std::lock_guard lock(s->mutex);
        s->outcome = std::move(outcome);
      });
    } catch (const std::system_error& e) {
      // When the thread cannot start, the outcome is stored at once as Failed with the error text.
      // No worker exists to race, and thread_ stays unjoinable.
      shared_->outcome = DialogOutcome{DialogOutcome::Kind::Failed, {}, e.what()};
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  ~WorkerDialog() override {
    // The stop flag is the one the worker passes to both runners; join then waits for the thread
    // to finish.
    shared_->stop = true;
    if (thread_.joinable()) thread_.join();
  }

  // Returns a copy taken under the mutex; it is none until the worker has stored an outcome.
  std::optional<DialogOutcome> poll() override {
    std::lock_guard lock(shared_->mutex);
    return shared_->outcome;
  }

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::optional<DialogOutcome> outcome;
  };
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

class DesktopDialogs final : public DialogService {
 public:
  explicit DesktopDialogs(int bus_timeout_ms) : bus_timeout_ms_(bus_timeout_ms) {}

  std::unique_ptr<PendingDialog> start(const DialogRequest& request) override {
    // The environment is read here, on the caller's thread.
    return std::make_unique<WorkerDialog>(request, dbus::session_address(), bus_timeout_ms_);
  }

 private:
  int bus_timeout_ms_;
};

}  // namespace

std::unique_ptr<DialogService> desktop_dialogs(int bus_timeout_ms) {
  return std::make_unique<DesktopDialogs>(bus_timeout_ms);
}

std::string portal_parent(std::uint32_t window) {
  // Window 0 gives an empty string. Otherwise "x11:" plus up to eight hex digits fits the 24-byte
  // buffer.
  if (window == 0) return {};
  char text[24];
  std::snprintf(text, sizeof text, "x11:%x", static_cast<unsigned>(window));
  return text;
}

std::optional<std::string> path_from_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!quillframe_base::utf8::ascii_iequal(uri.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const auto slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '?' || c == '#') return std::nullopt;  // a query or fragment names no file
    if (c == '\0') return std::nullopt;             // a path ends at a NUL: it would name another file
    if (c != '%') {
      path.push_back(c);
      continue;
    }
    // A '%' needs two characters after it, so a trailing "%2" gives none.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int hi = hex_digit(uri[i + 1]), lo = hex_digit(uri[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two hex digits form one byte: "%41" gives 4 * 16 + 1 = 65.
    const char decoded = static_cast<char>(hi * 16 + lo);
    // An encoded NUL is rejected just like a raw one.
    if (decoded == '\0') return std::nullopt;
    path.push_back(decoded);
    i += 2;
  }
  return path;
}

// Removes '/', C0 controls, DEL and two-byte C1 controls, and keeps every other byte, so other
// multibyte UTF-8 stays whole. Example: "a/b\tc" becomes "abc".
std::string safe_file_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c < 0x20 || c == 0x7F) continue;
    // C1 controls, U+0080 to U+009F, are 0xC2 followed by 0x80 to 0x9F.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(name[i + 1]) >= 0x80) {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::vector<std::string> zenity_arguments(const DialogRequest& request) {
  std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
  if (request.kind == DialogRequest::Kind::Save) {
    args.emplace_back("--save");
    // Save dialogs ask zenity to confirm before overwriting a file.
    args.emplace_back("--confirm-overwrite");
    if (request.proposed_name) {
      const std::string name = safe_file_name(*request.proposed_name);
      // A name that is empty after cleaning adds no --filename argument.
      if (!name.empty()) args.push_back("--filename=" + name);
    }
  }
  // Example: name "Presets" with extensions {"qp", "txt"} gives "--file-filter=Presets | *.qp
  // *.txt".
  std::string filter = "--file-filter=" + request.filter.name + " |";
  for (const auto& ext : request.filter.extensions) filter += " *." + ext;
  args.push_back(std::move(filter));
  return args;
}

}  // namespace quillframe_host_native::dialog
