// Preset import and export through the desktop's file dialogs. At most one
// dialog is open at a time; its outcome is collected by take_event on the
// main thread, which also reads or writes the chosen file there.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quillframe-host-native/file_dialog.h"
#include "quillframe/preset_io.h"

namespace quillframe_host_native::preset_io {

using dialog::DialogRequest;
using quillframe::presets::IoEvent;
using quillframe_base::Status;

// What a dialog needs of the editor window: its X11 id as the dialog's parent.
class DialogParent {
 public:
  virtual ~DialogParent() = default;
  virtual std::uint32_t x11_window() const = 0;
};

// The dialog still open, and for an export the text to write once a file is chosen.
struct Pending {
  enum class Kind { Export, Import };
  Kind kind;
  std::unique_ptr<dialog::PendingDialog> dialog;
  std::string text;
};

class NativePresetIo final : public quillframe::presets::PresetIo {
 public:
  // The window is held weakly: a dialog opened after it went has no parent.
  NativePresetIo(std::weak_ptr<const DialogParent> window, std::unique_ptr<dialog::DialogService> service);
  // A dialog still open is cancelled and its thread joined; its file is
  // neither read nor written.
  ~NativePresetIo() override = default;

  void export_file(std::string_view file_name, std::string_view text) override;
  void import_file() override;
  std::optional<IoEvent> take_event() override;

  // For debugging output: "NativePresetIo { open: {}, events: {} }".
  std::string debug_text() const;

 private:
  std::uint32_t parent() const;

  std::weak_ptr<const DialogParent> window_;
  std::unique_ptr<dialog::DialogService> service_;
  std::optional<Pending> pending_;
  std::deque<IoEvent> events_;
};

// The part of a file name after its last "." (none without one, or for a
// name whose only "." leads it).
std::optional<std::string_view> extension_of(std::string_view file_name);

// The save dialog for an export of `file_name`: a library for the extension
// "presetbank" (exactly), else a single preset.
DialogRequest export_dialog(std::string_view file_name, std::uint32_t parent);
// The open dialog for an import of either kind.
DialogRequest import_dialog(std::uint32_t parent);

// Writes the text through a temporary file beside the target that then
// replaces it, so a failed write leaves any old file whole. Gives the
// system's reason on failure.
Status write_export_file(const std::string& path, std::string_view text);

// The last component of a path for display (invalid UTF-8 as U+FFFD), or the
// whole path when it has none.
std::string display_name(std::string_view path);

}  // namespace quillframe_host_native::preset_io
