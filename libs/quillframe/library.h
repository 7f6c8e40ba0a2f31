// Preset libraries: one text carrying every folder and preset of a store, so a
// user can move all their presets in one file (".presetbank"). Each preset is
// a section holding its own preset text; import never overwrites a preset, it
// numbers clashing names instead. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-model/preset.h"
#include "quillframe/store.h"

namespace quillframe::library {

using quillframe::presets::PresetPath;
using quillframe::presets::PresetStore;
using quillframe_base::Result;
using quillframe_model::preset::AppVersion;

inline constexpr std::string_view kHeader = "# quillframe preset library";
inline constexpr std::uint32_t kVersion = 1;

// A library text as read: folders and sections as written, not yet checked.
struct Library {
  std::vector<std::string> folders;                          // from "[folder/]" lines
  std::vector<std::pair<PresetPath, std::string>> presets;   // path as written, section text
  std::optional<std::string> product;
  std::optional<std::string> version;
};

// The outcome of an import.
struct LibraryImport {
  std::vector<std::string> skipped;  // one message per folder or preset left out
  std::size_t imported = 0;
  std::size_t numbered = 0;  // of the imported, stored under a numbered name

  // One line for the status line.
  std::string summary() const;
};

// A folder as an import knows it: its name in the store (none for the root)
// and the lower-cased names of its presets, growing as the import writes.
struct KnownFolder {
  std::optional<std::string> name;
  std::unordered_set<std::string> names;
  // Lower-cased base name -> the last number tried for it. Names are only
  // ever added during an import, so the first free number never goes down.
  std::unordered_map<std::string, std::uint64_t> next_number;
};

// The first line that is not blank is exactly the library header.
bool is_library(std::string_view text);

Result<Library> parse_library(std::string_view text);

// The store as library text, and the number of presets written. Presets the
// store cannot read are left out.
std::pair<std::string, std::size_t> export_library(const PresetStore& store, const std::optional<AppVersion>& app);

// Adds the library's folders and presets to the store; every problem is
// reported per folder or preset and the rest is imported.
LibraryImport import_library(PresetStore& store, const Library& library, const std::optional<AppVersion>& app);

// None when the library's product and version may be imported, else why not.
std::optional<std::string> check_library(const Library& library, const AppVersion& app);

// The index in `known` of the folder (none: the root), matched without regard
// to letter case; a folder not yet known is added to the store and to `known`.
Result<std::size_t> folder_index(PresetStore& store, std::vector<KnownFolder>& known,
                                 const std::optional<std::string>& folder);

}  // namespace quillframe::library
