// A store that forwards every operation to one boxed store held in a shared
// cell: the editor state keeps the cell, and each browser or save-as dialog
// gets its own SharedStore over it. Main thread only.
#pragma once

#include <memory>

#include "quillframe-base/cell.h"
#include "quillframe/store.h"

namespace quillframe::presets {

using StoreCell = quillframe_base::Shared<std::unique_ptr<PresetStore>>;

class SharedStore final : public PresetStore {
 public:
  explicit SharedStore(StoreCell cell);

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view from, std::string_view to) override;
  Status remove_folder(std::string_view name) override;
  std::optional<std::string> problem() const override;
  bool exists(const PresetPath& path) const override;
  Status rename(const PresetPath& path, std::string_view new_name) override;
  Status move_to(const PresetPath& path, const std::optional<std::string>& folder) override;
  Result<std::string> create_folder() override;

 private:
  StoreCell cell_;
};

}  // namespace quillframe::presets
