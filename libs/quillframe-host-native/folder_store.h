// The user's presets as files in a folder of their data directory: root
// presets directly in it, one sub-folder per named folder, one "{name}.preset"
// file per preset. Every change is checked to stay inside the preset folder,
// and every write goes through a hidden temporary file that replaces the
// target in one step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillframe/store.h"

namespace quillframe_host_native::presets {

using quillframe::presets::Folder;
using quillframe::presets::PresetPath;
using quillframe_base::Result;
using quillframe_base::Status;

class DirStore final : public quillframe::presets::PresetStore {
 public:
  // A store over the folder `base`, which need not exist yet.
  explicit DirStore(std::string base);

  // "{data}/{product}/presets", the data directory being XDG_DATA_HOME when
  // it holds an absolute path, else "$HOME/.local/share" when HOME does;
  // none otherwise. The vendor name is not used. Creates nothing.
  static std::optional<DirStore> default_for(std::string_view vendor, std::string_view product);

  const std::string& base() const { return base_; }

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view from, std::string_view to) override;
  Status remove_folder(std::string_view name) override;
  // Whether anything stands at the preset's file, also a file that `read`
  // cannot take (not UTF-8, too large), so that nothing replaces it unasked.
  bool exists(const PresetPath& path) const override;
  Status rename(const PresetPath& path, std::string_view new_name) override;
  Status move_to(const PresetPath& path, const std::optional<std::string>& folder) override;

 private:
  Result<std::string> root() const;
  std::string file(const PresetPath& path) const;
  std::string folder_path(const std::optional<std::string>& folder) const;
  Status ensure_within(const std::string& path) const;
  Result<std::string> existing_folder(std::string_view name) const;
  std::vector<std::string> presets_in(const std::string& folder) const;
  Status relocate(const PresetPath& from, const PresetPath& to);

  std::string base_;
};

}  // namespace quillframe_host_native::presets
