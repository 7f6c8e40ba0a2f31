// The user store kept in memory, for instances without a preset folder.
// Names are compared with exact bytes: "Bass" and "bass" are two folders.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "quillframe/store.h"

namespace quillframe::presets {

class MemoryStore final : public PresetStore {
 public:
  MemoryStore();
  // A store standing in for a preset folder that could not be had, so that
  // what is saved is lost with the instance: `problem` tells the user so.
  explicit MemoryStore(std::string problem);

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view from, std::string_view to) override;
  Status remove_folder(std::string_view name) override;
  std::optional<std::string> problem() const override;

  // Whether a folder of exactly that name exists.
  bool has_folder(std::string_view name) const;

 private:
  using Presets = std::map<std::string, std::string, std::less<>>;
  // The root folder (no key) orders first and is never removed.
  std::map<std::optional<std::string>, Presets> folders_;
  std::optional<std::string> problem_;
};

}  // namespace quillframe::presets
