/*
 * Keeps presets in memory as a map from an optional folder name to a map of preset name to text,
 * where the empty key is the root folder that every constructor creates. read, write and remove
 * find a folder, then a preset, by path. The folder calls add, rename or drop whole entries of the
 * outer map. tree() lists each folder with its preset names sorted, root first, then named folders
 * in sort_names order. Nothing outlives the object, and problem() returns the message given at
 * construction, if any.
 */
#include "quillframe/store_memory.h"

namespace quillframe::presets {

using quillframe_base::err;

// Inserting the root here, together with std::optional ordering nullopt before every value, keeps
// the root as the first entry of folders_. remove_folder cannot erase it, because it always builds
// a key that holds a value.
MemoryStore::MemoryStore() { folders_[std::nullopt]; }

MemoryStore::MemoryStore(std::string problem) : MemoryStore() { problem_ = std::move(problem); }

std::optional<std::string> MemoryStore::problem() const { return problem_; }

std::vector<Folder> MemoryStore::tree() const {
  std::vector<Folder> out;
  for (const auto& [key, presets] : folders_) {
    Folder f{key, {}};
    for (const auto& [name, text] : presets) f.presets.push_back(name);
    // The inner map yields names in byte order; sort_names sets the order that is shown.
    sort_names(f.presets);
    out.push_back(std::move(f));
  }
  // The root sorts first; named folders by name order.
  std::vector<std::string> names;
  for (const auto& f : out) {
    if (f.name) names.push_back(*f.name);
  }
  sort_names(names);
  std::vector<Folder> sorted;
  // front() is the root because it is the map's first entry.
  sorted.push_back(std::move(out.front()));
  // Folder names are unique keys, so each named folder is found and moved exactly once. The scan
  // is quadratic in the number of folders.
  for (const auto& n : names) {
    for (auto& f : out) {
      if (f.name && *f.name == n) sorted.push_back(std::move(f));
    }
  }
  return sorted;
}

std::optional<std::string> MemoryStore::read(const PresetPath& path) const {
  auto folder = folders_.find(path.folder);
  if (folder == folders_.end()) return std::nullopt;
  auto preset = folder->second.find(path.name);
  if (preset == folder->second.end()) return std::nullopt;
  return preset->second;
}

Status MemoryStore::write(const PresetPath& path, std::string_view text) {
  auto valid = valid_path(path);
  if (!valid) return err(valid.error());
  // Uses the validated path rather than the one passed. operator[] creates a missing folder and
  // overwrites any existing text under that name.
  folders_[valid->folder][valid->name] = std::string(text);
  return {};
}

Status MemoryStore::remove(const PresetPath& path) {
  auto folder = folders_.find(path.folder);
  // erase returns 0 both for an unknown folder and for an unknown preset, and both cases give the
  // same error.
  if (folder != folders_.end() && folder->second.erase(path.name) > 0) return {};
  return err("no preset \"" + path.display() + "\"");
}

Status MemoryStore::add_folder(std::string_view name) {
  auto valid = valid_folder_name(name);
  if (!valid) return err(valid.error());
  if (folders_.count(*valid)) return err("a folder called \"" + *valid + "\" already exists");
  folders_[*valid];
  return {};
}

Status MemoryStore::rename_folder(std::string_view from, std::string_view to) {
  auto valid = valid_folder_name(to);
  if (!valid) return err(valid.error());
  auto source = folders_.find(std::optional<std::string>(std::string(from)));
  if (source == folders_.end()) return err("no folder \"" + std::string(from) + "\"");
  // A rename to the same validated name succeeds as a no-op. It is tested before the duplicate
  // check, which would otherwise find the folder itself.
  if (from == *valid) return {};
  if (folders_.count(*valid)) return err("a folder called \"" + *valid + "\" already exists");
  // Map keys cannot change in place, so the presets are moved out, the old entry is erased and
  // they are reinserted under the new key.
  Presets presets = std::move(source->second);
  folders_.erase(source);
  folders_[*valid] = std::move(presets);
  return {};
}

Status MemoryStore::remove_folder(std::string_view name) {
  // A folder that still holds presets is erased along with them.
  if (folders_.erase(std::optional<std::string>(std::string(name))) == 0) {
    return err("no folder \"" + std::string(name) + "\"");
  }
  return {};
}

bool MemoryStore::has_folder(std::string_view name) const {
  return folders_.count(std::optional<std::string>(std::string(name))) > 0;
}

}  // namespace quillframe::presets
