// The host's file service for preset import and export. The editor never
// opens dialogs itself: it asks a PresetIo and collects the outcome later by
// polling take_event. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "quillframe-base/result.h"

namespace quillframe::presets {

// A finished file operation.
struct IoEvent {
  struct Imported { std::string text; };       // the whole text of the chosen file
  struct Exported { std::string file_name; };  // last component of the saved path
  struct Message { std::string text; };        // for the status line
  std::variant<Imported, Exported, Message> event;
};

class PresetIo {
 public:
  virtual ~PresetIo() = default;

  // Opens a save dialog proposing `file_name`; writes `text` once a file is
  // chosen. Ignored while another dialog is open.
  virtual void export_file(std::string_view file_name, std::string_view text) = 0;
  // Opens an open dialog; the text arrives later as IoEvent::Imported.
  // Ignored while another dialog is open.
  virtual void import_file() = 0;
  // Items of a drop that is not a list of file names; true when taken over.
  virtual bool import_dropped(std::span<const std::uint32_t>) { return false; }
  virtual bool can_share() const { return false; }
  virtual quillframe_base::Status share(std::string_view) {
    return quillframe_base::err("sharing isn't available here");
  }
  // The oldest finished operation not yet taken, or none.
  virtual std::optional<IoEvent> take_event() = 0;
};

// The name, lower-cased, ends with ".preset" or ".presetbank".
bool is_import_file(std::string_view file_name);

// "Couldn't import: {reason}".
std::string import_failed(std::string_view reason);
// "Couldn't export: {reason}".
std::string export_failed(std::string_view reason);

// Imported files larger than this are refused unread.
inline constexpr std::size_t kMaxImportBytes = std::size_t{16} << 20;

// The whole file as text: only a regular file of at most kMaxImportBytes
// holding valid UTF-8; otherwise the reason, for import_failed.
quillframe_base::Result<std::string> read_import_file(const std::string& path);

}  // namespace quillframe::presets
