/*
 * Reads and writes preset library text: a header line, key lines (library, product, version), then
 * bracketed sections that either hold one preset's text or name an empty folder. parse_library
 * reads the key lines that come before the first section and gathers each section's lines into one
 * preset text. export_library writes that same layout from a store. import_library builds a
 * case-insensitive table of the store's folders and names, creates missing folders through
 * folder_index, and numbers clashing names, so no existing preset is overwritten.
 */
#include "quillframe/library.h"

#include "quillframe-model/preset_chars.h"
#include "quillframe-model/preset_number.h"

namespace quillframe::library {

namespace chars = quillframe_model::preset;
using quillframe::presets::Folder;
using quillframe_base::err;
using quillframe_model::preset::Preset;

namespace {

// Lines end at "\n" with a "\r" before it dropped; a last line without "\n"
// counts as a line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The "\r" is dropped only when a "\n" follows, so a last line "x\r" keeps it; "a\n" yields
    // just "a", since the loop stops once the text is used up.
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Without white space at the end only.
std::string_view trim_end(std::string_view text) {
  const std::string_view t = chars::trim(text);
  if (t.empty()) return {};
  // The trimmed view's end is used as an offset into the original, so leading white space stays: "
  // ab  " gives "  ab".
  return text.substr(0, static_cast<std::size_t>(t.data() - text.data()) + t.size());
}

using quillframe::presets::quoted;

// A section line's inside (between the brackets), or none for other lines.
std::optional<std::string_view> section_inside(std::string_view line) {
  const std::string_view t = trim_end(line);
  // Only the end is trimmed, so "[a]  " is a section but "  [a]" is not.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return t.substr(1, t.size() - 2);
}

}  // namespace

bool is_library(std::string_view text) {
  for (std::string_view line : split_lines(text)) {
    const std::string_view t = chars::trim(line);
    // Only the first non-blank line decides; blank lines before the header are allowed.
    if (!t.empty()) return t == kHeader;
  }
  return false;
}

Result<Library> parse_library(std::string_view text) {
  if (!is_library(text))
    return err("not a preset library (its first line isn't \"" + std::string(kHeader) + "\")");
  Library library;
  bool seen_version = false;
  std::optional<PresetPath> section;
  std::vector<std::string_view> section_lines;

  // Joins the section's lines, strips leading and trailing empty lines (lines holding only spaces
  // stay), then ends with one "\n": lines "", "a", "b", "" give "a\nb\n".
  auto end_section = [&] {
    if (!section) return;
    std::string joined;
    for (std::size_t i = 0; i < section_lines.size(); ++i) {
      if (i) joined += '\n';
      joined += section_lines[i];
    }
    const auto first = joined.find_first_not_of('\n');
    joined = first == std::string::npos ? std::string() : joined.substr(first, joined.find_last_not_of('\n') - first + 1);
    joined += '\n';
    library.presets.emplace_back(std::move(*section), std::move(joined));
    section.reset();
    section_lines.clear();
  };

  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string number = std::to_string(i + 1);
    if (const auto inside = section_inside(line)) {
      end_section();
      const auto slash = inside->find('/');
      if (slash == std::string_view::npos) {
        // An empty "[]" opens no section, so the lines after it are read as key lines again.
        if (!inside->empty()) section = PresetPath::root(std::string(*inside));
      } else if (slash + 1 == inside->size()) {
        // "[Pads/]" records a folder and also opens no section.
        library.folders.emplace_back(inside->substr(0, slash));
      } else {
        // Split at the first slash: "[Pads/Warm/x]" gives folder "Pads", name "Warm/x".
        section = PresetPath::create(std::string(inside->substr(0, slash)), std::string(inside->substr(slash + 1)));
      }
      continue;
    }
    // Inside a section every line, "#" and "key = value" lines included, belongs to the preset
    // text.
    if (section) {
      section_lines.push_back(line);
      continue;
    }
    const std::string_view content = chars::trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const auto eq = content.find('=');
    const std::string_view key = eq == std::string_view::npos ? content : chars::trim(content.substr(0, eq));
    // Any key other than these three, or a line without "=", fails the whole parse; repeated
    // product or version lines keep the last value.
    if (eq == std::string_view::npos || (key != "library" && key != "product" && key != "version"))
      return err("line " + number + ": expected `library = " + std::to_string(kVersion) +
                 "` or a `[folder/name]` section, found \"" + std::string(content) + "\"");
    const std::string_view value = chars::trim(content.substr(eq + 1));
    if (key == "product") {
      library.product = std::string(value);
    } else if (key == "version") {
      library.version = std::string(value);
    } else {
      if (quillframe_model::preset::read_u32(value) != kVersion)
        return err("line " + number + ": preset library version \"" + std::string(value) +
                   "\" is not supported (this build reads version " + std::to_string(kVersion) + ")");
      seen_version = true;
    }
  }
  end_section();
  // Presets without a `library = ...` line are rejected too.
  if (!seen_version) return err("no `library = ...` line");
  return library;
}

std::pair<std::string, std::size_t> export_library(const PresetStore& store, const std::optional<AppVersion>& app) {
  std::string out = std::string(kHeader) + "\nlibrary = " + std::to_string(kVersion) + "\n";
  if (app) out += "product = " + std::string(app->product) + "\nversion = " + std::string(app->version) + "\n";
  std::size_t count = 0;
  for (const Folder& folder : store.tree()) {
    // Empty named folders are written as "[name/]" so they come back on import; an empty root
    // writes nothing.
    if (folder.presets.empty()) {
      if (folder.name) out += "\n[" + *folder.name + "/]\n";
      continue;
    }
    for (const std::string& name : folder.presets) {
      const PresetPath path = PresetPath::create(folder.name, name);
      const auto text = store.read(path);
      // Presets the store can't read are left out and not counted.
      if (!text) continue;
      out += "\n[" + path.display() + "]\n";
      out += trim_end(*text);
      out += '\n';
      ++count;
    }
  }
  return {std::move(out), count};
}

Result<std::size_t> folder_index(PresetStore& store, std::vector<KnownFolder>& known,
                                 const std::optional<std::string>& folder) {
  // The root is the entry without a name; inserting it at the front would shift every index, which
  // import_library avoids by adding it up front.
  if (!folder) {
    for (std::size_t i = 0; i < known.size(); ++i)
      if (!known[i].name) return i;
    known.insert(known.begin(), KnownFolder{});
    return std::size_t{0};
  }
  auto name = quillframe::presets::valid_folder_name(*folder);
  if (!name) return err(name.error());
  const std::string lower = chars::to_lower(*name);
  // Matches case-insensitively, so "pads" reuses an existing "Pads" and keeps that spelling.
  for (std::size_t i = 0; i < known.size(); ++i)
    if (known[i].name && chars::to_lower(*known[i].name) == lower) return i;
  if (auto added = store.add_folder(*name); !added) return err(added.error());
  known.push_back(KnownFolder{*name, {}, {}});
  return known.size() - 1;
}

LibraryImport import_library(PresetStore& store, const Library& library, const std::optional<AppVersion>& app) {
  std::vector<KnownFolder> known;
  for (const Folder& folder : store.tree()) {
    KnownFolder entry{folder.name, {}, {}};
    for (const std::string& name : folder.presets) entry.names.insert(chars::to_lower(name));
    known.push_back(std::move(entry));
  }
  bool has_root = false;
  for (const auto& entry : known) has_root = has_root || !entry.name;
  // With the root already present, later folder_index calls only append, so indices taken earlier
  // stay valid.
  if (!has_root) known.insert(known.begin(), KnownFolder{});

  LibraryImport result;
  // Listed folders are created even when empty; a failure is reported in skipped, next to skipped
  // presets.
  for (const std::string& folder : library.folders)
    if (auto index = folder_index(store, known, folder); !index)
      result.skipped.push_back("folder " + quoted(folder) + ": " + index.error());

  for (const auto& [path, text] : library.presets) {
    auto skip = [&, &where = path](const std::string& message) {
      result.skipped.push_back(quoted(where.display()) + ": " + message);
    };
    // Checks run in order: name, preset text, product acceptance, folder; each failure skips only
    // this preset.
    auto name = quillframe::presets::valid_name(path.name);
    if (!name) { skip(name.error()); continue; }
    auto preset = Preset::parse(text);
    if (!preset) { skip(preset.error()); continue; }
    if (app)
      if (auto reason = app->accepts(preset->product, preset->version)) { skip(*reason); continue; }
    auto index = folder_index(store, known, path.folder);
    if (!index) { skip(index.error()); continue; }
    KnownFolder& entry = known[*index];

    std::string chosen = *name;
    std::string chosen_lower = chars::to_lower(chosen);
    // next_number remembers the last suffix per base: with "Lead" stored, two imported "Lead"s
    // become "Lead 2" and "Lead 3"; "lead" clashes as well, becoming "lead 2".
    if (entry.names.count(chosen_lower)) {
      const std::string base_lower = chosen_lower;
      std::uint64_t& n = entry.next_number.try_emplace(base_lower, 1).first->second;
      do {
        ++n;
        chosen = *name + " " + std::to_string(n);
        chosen_lower = chars::to_lower(chosen);
      } while (entry.names.count(chosen_lower));
    }
    if (auto written = store.write(PresetPath::create(entry.name, chosen), text); !written) {
      skip(written.error());
      continue;
    }
    ++result.imported;
    if (chosen != *name) ++result.numbered;
    // Recorded only after a successful write, so later presets in this import clash with it too.
    entry.names.insert(std::move(chosen_lower));
  }
  return result;
}

std::optional<std::string> check_library(const Library& library, const AppVersion& app) {
  // Checks only the library's own product and version lines, not each preset's.
  return app.accepts(library.product, library.version);
}

std::string LibraryImport::summary() const {
  std::string out = "Imported " + std::to_string(imported) + " preset" + (imported == 1 ? "" : "s");
  std::vector<std::string> extras;
  if (numbered) extras.push_back(std::to_string(numbered) + " renamed");
  // Only the first skip message is shown: "Imported 1 preset (2 skipped: ...)".
  if (!skipped.empty()) extras.push_back(std::to_string(skipped.size()) + " skipped: " + skipped.front());
  if (!extras.empty()) {
    out += " (";
    for (std::size_t i = 0; i < extras.size(); ++i) out += (i ? ", " : "") + extras[i];
    out += ")";
  }
  return out;
}

}  // namespace quillframe::library
