// User preset stores: one root folder and named folders one level deep, each
// holding preset texts by name. The editor, the preset library and the browser
// reach user presets only through PresetStore.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-base/result.h"

namespace quillframe::presets {

using quillframe_base::Result;
using quillframe_base::Status;

// Where a user preset lives; no folder means the root folder. Carries no
// guarantee of validity (see valid_path).
struct PresetPath {
  std::optional<std::string> folder;
  std::string name;

  // Both parts copied unchanged: no trimming, no validation.
  static PresetPath create(std::optional<std::string> folder, std::string name);
  static PresetPath root(std::string name);

  // "folder/name", or the name alone in the root folder.
  std::string display() const;

  bool operator==(const PresetPath&) const = default;
};

// One folder of a store's listing; no name for the root folder.
struct Folder {
  std::optional<std::string> name;
  std::vector<std::string> presets;  // in name order

  bool operator==(const Folder&) const = default;
};

class PresetStore {
 public:
  virtual ~PresetStore() = default;

  // The root folder first, then the named folders in name order.
  virtual std::vector<Folder> tree() const = 0;
  virtual std::optional<std::string> read(const PresetPath& path) const = 0;
  virtual Status write(const PresetPath& path, std::string_view text) = 0;
  virtual Status remove(const PresetPath& path) = 0;
  virtual Status add_folder(std::string_view name) = 0;
  virtual Status rename_folder(std::string_view from, std::string_view to) = 0;
  // The folder goes with all its presets.
  virtual Status remove_folder(std::string_view name) = 0;

  // A standing problem of the store for the user to see; none by default.
  virtual std::optional<std::string> problem() const;
  // Whether the store holds the preset, readable or not; by default whether
  // `read` finds a text for it.
  virtual bool exists(const PresetPath& path) const;
  virtual Status rename(const PresetPath& path, std::string_view new_name);
  // No folder: into the root folder.
  virtual Status move_to(const PresetPath& path, const std::optional<std::string>& folder);
  // Adds "New Folder" or the first free "New Folder {k}"; gives its name.
  virtual Result<std::string> create_folder();
};

// The trimmed preset name, or why it can't be one.
Result<std::string> valid_name(std::string_view text);
// The trimmed folder name, or why it can't be one.
Result<std::string> valid_folder_name(std::string_view text);
// Both parts validated and trimmed; the folder is checked before the name.
Result<PresetPath> valid_path(const PresetPath& path);
// Sorts into name order: by lower-case form, then by the names' own bytes.
void sort_names(std::vector<std::string>& names);

// Moves one preset through the store's exists, read, write and remove.
Status relocate(PresetStore& store, const PresetPath& from, const PresetPath& to);

// A preset, folder or file name as the messages show it: in curly quotes.
std::string quoted(std::string_view name);

// The preset's text, or what to tell the user instead: "“{name}” has gone"
// when the store holds no such preset, "“{name}” can't be read" when it holds
// one whose text it cannot read.
Result<std::string> read_text(const PresetStore& store, const PresetPath& path);

}  // namespace quillframe::presets
