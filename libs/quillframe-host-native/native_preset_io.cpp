/*
 * Runs at most one desktop file dialog at a time and turns its outcome into IoEvents that
 * take_event hands out in order. export_file and import_file start a dialog only when none is
 * pending. take_event polls that dialog and, once a path is chosen, reads the import or writes the
 * export text on the calling thread. The free functions build the two dialog requests, write a
 * file through a temporary that replaces the target, and shorten a path to show in messages.
 */
#include "quillframe-host-native/native_preset_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "quillframe-base/utf8.h"

namespace quillframe_host_native::preset_io {

using dialog::DialogOutcome;
using quillframe::presets::export_failed;
using quillframe::presets::import_failed;
using quillframe_base::err;

NativePresetIo::NativePresetIo(std::weak_ptr<const DialogParent> window, std::unique_ptr<dialog::DialogService> service)
    : window_(std::move(window)), service_(std::move(service)) {}

// Zero stands for "no parent" once the window is gone.
std::uint32_t NativePresetIo::parent() const {
  const auto window = window_.lock();
  return window ? window->x11_window() : 0;
}

void NativePresetIo::export_file(std::string_view file_name, std::string_view text) {
  // The request is built first, but while a dialog is open the call does nothing and this export's
  // text is dropped.
  const DialogRequest request = export_dialog(file_name, parent());
  if (pending_) return;
  pending_ = Pending{Pending::Kind::Export, service_->start(request), std::string(text)};
}

void NativePresetIo::import_file() {
  const DialogRequest request = import_dialog(parent());
  if (pending_) return;
  pending_ = Pending{Pending::Kind::Import, service_->start(request), {}};
}

std::optional<IoEvent> NativePresetIo::take_event() {
  if (pending_) {
    if (auto outcome = pending_->dialog->poll()) {
      // The pending dialog is moved out and cleared before its outcome is handled, so a new dialog
      // may start straight after; resetting it ends the finished dialog.
      Pending done = std::move(*pending_);
      pending_.reset();
      done.dialog.reset();
      const bool importing = done.kind == Pending::Kind::Import;
      switch (outcome->kind) {
        case DialogOutcome::Kind::Cancelled:
          break;
        case DialogOutcome::Kind::Failed:
        // An unavailable dialog service is reported with its reason, the same way as a failure.
        case DialogOutcome::Kind::Unavailable:
          events_.push_back({IoEvent::Message{importing ? import_failed(outcome->reason) : export_failed(outcome->reason)}});
          break;
        case DialogOutcome::Kind::Chosen:
          if (importing) {
            auto text = quillframe::presets::read_import_file(outcome->path);
            if (text) events_.push_back({IoEvent::Imported{std::move(*text)}});
            else events_.push_back({IoEvent::Message{import_failed(text.error())}});
          } else if (auto written = write_export_file(outcome->path, done.text); !written) {
            events_.push_back({IoEvent::Message{export_failed(written.error())}});
          } else {
            events_.push_back({IoEvent::Exported{display_name(outcome->path)}});
          }
          break;
      }
    }
  }
  // Each call hands out at most one event, oldest first.
  if (events_.empty()) return std::nullopt;
  IoEvent next = std::move(events_.front());
  events_.pop_front();
  return next;
}

std::string NativePresetIo::debug_text() const {
  return "NativePresetIo { open: " + std::string(pending_ ? "true" : "false") +
         ", events: " + std::to_string(events_.size()) + " }";
}

std::optional<std::string_view> extension_of(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  // ".preset" has no extension because its only dot leads, while "a." gives an empty one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

DialogRequest export_dialog(std::string_view file_name, std::uint32_t parent) {
  // With no extension the optional compares unequal, so the export is offered as a single preset.
  const bool library = extension_of(file_name) == std::string_view("presetbank");
  DialogRequest r;
  r.kind = DialogRequest::Kind::Save;
  r.title = library ? "Export User Presets" : "Export Preset";
  r.parent = parent;
  r.proposed_name = std::string(file_name);
  r.filter = library ? dialog::Filter{"Preset library", {"presetbank"}} : dialog::Filter{"Preset", {"preset"}};
  return r;
}

DialogRequest import_dialog(std::uint32_t parent) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Open;
  r.title = "Import Presets";
  r.parent = parent;
  r.filter = dialog::Filter{"Preset or library", {"preset", "presetbank"}};
  return r;
}

Status write_export_file(const std::string& path, std::string_view text) {
  const auto slash = path.rfind('/');
  // "/x" gives dir "/", "x" gives dir "." and "dir/" gives an empty base, which is refused as a
  // directory.
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return err(std::strerror(EISDIR));
  struct stat old;
  // stat follows symlinks, so `replacing` describes whatever the path leads to.
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return err(std::strerror(EISDIR));

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // A name like ".song.preset.1234.7.tmp" in the target's own directory keeps the final rename
    // within one file system; the pid and counter vary it, and only EEXIST leads to another of the
    // 100 attempts.
    temp = dir + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
    // Created like any new file, so the user's umask applies.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return err(std::strerror(errno));
  }
  if (fd < 0) return err(std::strerror(EEXIST));
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return err(std::strerror(error));
  };
  // A regular file being replaced hands its permission bits to the new file.
  if (replacing && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  const char* p = text.data();
  std::size_t left = text.size();
  // write may take only part of the text, so it loops until all is written and retries when
  // interrupted.
  while (left) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  // The data is flushed before the rename, so the old file is never replaced by one whose contents
  // have not reached the disk.
  if (::fsync(fd) != 0) return fail(errno);
  // After close fails the descriptor is already released, so only the temporary file is removed
  // instead of calling `fail`.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return err(std::strerror(error));
  }
  // rename replaces the target in one step, so readers see either the old file or the whole new
  // one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return err(std::strerror(error));
  }
  return {};
}

std::string display_name(std::string_view path) {
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const auto slash = p.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  // "a/b/" gives "b", and "/" stays "/", but "." or ".." as the last part shows the whole path.
  if (last.empty() || last == ".." || last == "." || last == "/") return quillframe_base::utf8::lossy(path);
  return quillframe_base::utf8::lossy(last);
}

}  // namespace quillframe_host_native::preset_io
