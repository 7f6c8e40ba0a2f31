/*
 * Holds the preset logic that does not depend on a particular store: name and path validation,
 * name ordering, message helpers, and the default PresetStore operations built from the abstract
 * read, write, remove, tree and add_folder. Renames and moves validate the new part, then go
 * through relocate, which copies the text to the new path before removing the old one.
 * create_folder lists the tree to find a name not yet taken in any letter case.
 */
#include "quillframe/store.h"

#include <algorithm>
#include <set>

#include "quillframe-base/check.h"
#include "quillframe-base/utf8.h"
#include "quillframe-model/preset_chars.h"

namespace quillframe::presets {

using quillframe_base::err;
namespace chars = quillframe_model::preset;
namespace utf8 = quillframe_base::utf8;
using utf8::ascii_iequal;

namespace {

constexpr std::string_view kRootName = "Uncategorised";
constexpr std::string_view kNewFolder = "New Folder";

// U+0000..U+001F, U+007F..U+009F (the latter two bytes each in UTF-8).
bool has_forbidden(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Path separators and the colon are refused along with control bytes.
    if (b < 0x20 || b == 0x7F || b == '/' || b == '\\' || b == ':') return true;
    // 0xC2 followed by 0x80..0x9F is the UTF-8 form of U+0080..U+009F.
    if (b == 0xC2 && i + 1 < s.size()) {
      const auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0x80 && n <= 0x9F) return true;
    }
  }
  return false;
}

// The checks shared by preset and folder names; `what` is "preset" or "folder".
Result<std::string> check_name(std::string_view text, std::string_view what) {
  // Validation and the returned name both use the trimmed text, so "  Pad " is accepted as "Pad".
  const std::string_view t = chars::trim(text);
  if (t.empty()) return err("a " + std::string(what) + " needs a name");
  // Text that is not UTF-8 could never be listed, so it is refused like a
  // forbidden character.
  if (has_forbidden(t) || t.front() == '.' || !utf8::valid(t)) {
    return err("\"" + std::string(t) + "\" can't be a " + std::string(what) +
               " name (no / \\ : or leading dot)");
  }
  return std::string(t);
}

}  // namespace

PresetPath PresetPath::create(std::optional<std::string> folder, std::string name) {
  return PresetPath{std::move(folder), std::move(name)};
}

PresetPath PresetPath::root(std::string name) { return PresetPath{std::nullopt, std::move(name)}; }

std::string PresetPath::display() const { return folder ? *folder + "/" + name : name; }

Result<std::string> valid_name(std::string_view text) { return check_name(text, "preset"); }

Result<std::string> valid_folder_name(std::string_view text) {
  auto name = check_name(text, "folder");
  if (!name) return name;
  // Case is ignored, so "uncategorised" is refused too.
  if (ascii_iequal(*name, kRootName)) return err("\"" + *name + "\" is the root's name; choose another");
  return name;
}

Result<PresetPath> valid_path(const PresetPath& path) {
  std::optional<std::string> folder;
  if (path.folder) {
    auto f = valid_folder_name(*path.folder);
    // The error is re-wrapped because it has to become a Result<PresetPath>.
    if (!f) return err(f.error());
    folder = std::move(*f);
  }
  auto name = valid_name(path.name);
  if (!name) return err(name.error());
  return PresetPath{std::move(folder), std::move(*name)};
}

void sort_names(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& n : names) keyed.emplace_back(chars::to_lower(n), std::move(n));
  // Equal lower-case keys fall back to the original bytes, so "b", "a", "A" become "A", "a", "b".
  std::sort(keyed.begin(), keyed.end());  // lower-case form, then own bytes
  names.clear();
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
}

Status relocate(PresetStore& store, const PresetPath& from, const PresetPath& to) {
  // Without this, moving a preset onto itself would fail on the exists check below.
  if (from == to) return {};
  if (store.exists(to)) return err("a preset called \"" + to.display() + "\" already exists");
  auto text = store.read(from);
  if (!text) return err("no preset \"" + from.display() + "\"");
  // Writing before removing means a failed write leaves the original preset in place.
  if (auto written = store.write(to, *text); !written) return written;
  return store.remove(from);
}

std::string quoted(std::string_view name) { return "\u201C" + std::string(name) + "\u201D"; }

Result<std::string> read_text(const PresetStore& store, const PresetPath& path) {
  if (auto text = store.read(path)) return std::move(*text);
  // read is tried first; exists is asked only to choose between the two messages.
  return err(quoted(path.name) + (store.exists(path) ? " can't be read" : " has gone"));
}

std::optional<std::string> PresetStore::problem() const { return std::nullopt; }

// A store must override this for exists to report a preset whose text cannot be read.
bool PresetStore::exists(const PresetPath& path) const { return read(path).has_value(); }

Status PresetStore::rename(const PresetPath& path, std::string_view new_name) {
  auto name = valid_name(new_name);
  if (!name) return err(name.error());
  return relocate(*this, path, PresetPath{path.folder, std::move(*name)});
}

Status PresetStore::move_to(const PresetPath& path, const std::optional<std::string>& folder) {
  std::optional<std::string> target;
  if (folder) {
    auto f = valid_folder_name(*folder);
    if (!f) return err(f.error());
    target = std::move(*f);
  }
  return relocate(*this, path, PresetPath{std::move(target), path.name});
}

Result<std::string> PresetStore::create_folder() {
  std::set<std::string> taken;
  for (const auto& folder : tree()) {
    if (folder.name) taken.insert(chars::to_lower(*folder.name));
  }
  std::string candidate(kNewFolder);
  if (taken.count(chars::to_lower(candidate))) {
    bool found = false;
    // "New Folder" is taken, so at most size − 1 other names can block the size candidates "New
    // Folder 2" .. "New Folder {size+1}". One of them is always free, and the check below cannot
    // fire.
    for (std::size_t k = 2; k <= taken.size() + 1; ++k) {
      candidate = std::string(kNewFolder) + " " + std::to_string(k);
      if (!taken.count(chars::to_lower(candidate))) {
        found = true;
        break;
      }
    }
    quillframe_base::check(found, "create_folder: no free folder name");
  }
  if (auto added = add_folder(candidate); !added) return err(added.error());
  return candidate;
}

}  // namespace quillframe::presets
