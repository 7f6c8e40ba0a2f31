/*
 * Forwards every store operation to the one boxed store in a shared cell, so each SharedStore over
 * the same cell reads and writes the same data. Read-only calls take borrow() and mutating calls
 * take borrow_mut(), then dereference the guard to the unique_ptr and call through it. The result
 * is returned unchanged. Because no borrow outlives its call, one dialog sees another's writes on
 * its next call.
 */
#include "quillframe/store_shared.h"

namespace quillframe::presets {

// Every call holds its borrow for exactly the call; a conflicting borrow is a
// programming fault and stops in the cell.
SharedStore::SharedStore(StoreCell cell) : cell_(std::move(cell)) {}

// *borrow() gives the unique_ptr inside the cell, and -> reaches the boxed store itself.
std::vector<Folder> SharedStore::tree() const { return (*cell_->borrow())->tree(); }
std::optional<std::string> SharedStore::read(const PresetPath& path) const { return (*cell_->borrow())->read(path); }
Status SharedStore::write(const PresetPath& path, std::string_view text) {
  // A mutable borrow taken while any other borrow of the same cell is live ends in the cell's
  // stop.
  return (*cell_->borrow_mut())->write(path, text);
}
Status SharedStore::remove(const PresetPath& path) { return (*cell_->borrow_mut())->remove(path); }
Status SharedStore::add_folder(std::string_view name) { return (*cell_->borrow_mut())->add_folder(name); }
Status SharedStore::rename_folder(std::string_view from, std::string_view to) {
  return (*cell_->borrow_mut())->rename_folder(from, to);
}
Status SharedStore::remove_folder(std::string_view name) { return (*cell_->borrow_mut())->remove_folder(name); }
std::optional<std::string> SharedStore::problem() const { return (*cell_->borrow())->problem(); }
// exists, rename, move_to and create_folder are forwarded as well, so whatever the boxed store
// does for them is what runs.
bool SharedStore::exists(const PresetPath& path) const { return (*cell_->borrow())->exists(path); }
Status SharedStore::rename(const PresetPath& path, std::string_view new_name) {
  return (*cell_->borrow_mut())->rename(path, new_name);
}
Status SharedStore::move_to(const PresetPath& path, const std::optional<std::string>& folder) {
  return (*cell_->borrow_mut())->move_to(path, folder);
}
Result<std::string> SharedStore::create_folder() { return (*cell_->borrow_mut())->create_folder(); }

}  // namespace quillframe::presets
