// Turns the readable factory preset sources (one file per preset, values set
// by parameter name, everything else at its default) into the stored preset
// texts and the C++ table that embeds them. Used by make_factory and by the
// test that keeps the committed table in step with the sources.
//
// A source file:
//   name = Warm Pad
//   folder = Pad
//   comment = One sentence about the sound.
//   Amp Attack = 0.8              # any parameter by its table name
//   Mode = Solo                   # stepped and toggle rows by label
//   Osc 1 A Ys = -1, 0.2, 1, -1   # shorthand: the first values of a curve row
// Shorthands per oscillator n and side S: "Osc n S Weights" (segments 1..7),
// "Osc n S Ys" (Start, Point 1..6, End), "Osc n S Shapes", "Osc n S Seg Walks",
// "Osc n S Y Walks". A "#" starts a comment except in the comment line.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-model/param.h"
#include "quillframe-model/preset_chars.h"
#include "quillframe-model/preset_number.h"

namespace brontalune::factory_source {

using quillframe_base::err;
using quillframe_base::Result;
using quillframe_model::param::ParamSpec;

inline constexpr std::string_view kVendor = "Orvane Labs";

struct Entry {
  std::string folder;
  std::string name;
  std::string comment;
  std::vector<float> values;  // one per table row
  std::string text;           // the stored preset text
};

inline bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return out;
}

// One value of a row from its source text: a label for stepped and toggle
// rows, a number inside the range for continuous ones.
inline Result<float> value_of(const ParamSpec& row, std::string_view text) {
  if (!row.kind.is_continuous()) {
    const auto labels = row.kind.shown_labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (ascii_iequal(labels[i], text)) return static_cast<float>(i);
    }
    return err("\"" + std::string(text) + "\" is not a label of " + std::string(row.name));
  }
  auto v = quillframe_model::preset::read_float(text);
  if (!v || std::isnan(*v)) return err("\"" + std::string(text) + "\" is not a number");
  if (*v < row.min || *v > row.max) {
    return err(std::string(row.name) + " = " + std::string(text) + " is outside " +
               quillframe_model::preset::write_float(row.min) + ".." + quillframe_model::preset::write_float(row.max));
  }
  return *v;
}

// The row names a shorthand stands for, in order.
inline std::vector<std::string> shorthand(std::string_view key) {
  static const char* kPoints[] = {"Start", "Point 1", "Point 2", "Point 3", "Point 4", "Point 5", "Point 6", "End"};
  std::vector<std::string> names;
  for (int osc = 1; osc <= 2; ++osc) {
    for (char side : {'A', 'B'}) {
      const std::string prefix = "Osc " + std::to_string(osc) + " " + side + " ";
      if (key.substr(0, std::min(key.size(), prefix.size())) != prefix) continue;
      const std::string_view rest = key.substr(prefix.size());
      for (int i = 0; i < 8; ++i) {
        const std::string seg = prefix + "Seg " + std::to_string(i + 1);
        if (rest == "Weights" && i < 7) names.push_back(seg + " Weight");
        if (rest == "Shapes" && i < 7) names.push_back(seg + " Shape");
        if (rest == "Seg Walks" && i < 7) names.push_back(seg + " Walk");
        if (rest == "Ys") names.push_back(prefix + kPoints[i] + " Y");
        if (rest == "Y Walks") names.push_back(prefix + kPoints[i] + " Y Walk");
      }
    }
  }
  return names;
}

inline std::vector<std::string_view> split_list(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    out.push_back(quillframe_model::preset::trim(text.substr(at, comma == std::string_view::npos ? text.npos : comma - at)));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return out;
}

// The stored text: header, name, category, author, comment, then one line per
// row with the row's name as its comment.
inline std::string stored_text(const Entry& e, std::span<const ParamSpec> table) {
  std::string out = "# quillframe preset\nformat = 1\n";
  out += "name = " + e.name + "\n";
  out += "category = " + e.folder + "\n";
  out += "author = " + std::string(kVendor) + "\n";
  out += "comment = " + e.comment + "\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    out += "p" + std::to_string(table[i].id) + " = " + quillframe_model::preset::write_float(e.values[i]) + "  # " +
           std::string(table[i].name) + "\n";
  }
  return out;
}

// One source file; `label` names it in errors.
inline Result<Entry> compile(std::string_view source, std::span<const ParamSpec> table, const std::string& label) {
  Entry e;
  for (const auto& row : table) e.values.push_back(row.default_value);
  std::vector<bool> set(table.size(), false);
  std::size_t number = 0, at = 0;
  while (at <= source.size()) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view line = source.substr(at, end - at);
    at = end + 1;
    ++number;
    const std::string where = label + ":" + std::to_string(number) + ": ";
    const std::size_t eq = line.find('=');
    const std::string_view key = quillframe_model::preset::trim(line.substr(0, std::min(eq, line.find('#'))));
    if (key.empty()) continue;
    if (eq == std::string_view::npos || line.find('#') < eq) return err(where + "expected `name = value`");
    const std::string_view whole = quillframe_model::preset::trim(line.substr(eq + 1));
    const std::string_view value = quillframe_model::preset::trim(whole.substr(0, whole.find('#')));
    if (key == "name") {
      e.name = value;
    } else if (key == "folder") {
      e.folder = value;
    } else if (key == "comment") {
      e.comment = whole;
    } else {
      std::vector<std::string> names = shorthand(key);
      std::vector<std::string_view> values = split_list(value);
      if (names.empty()) {
        names.emplace_back(key);
        if (values.size() != 1) return err(where + "one value expected");
      } else if (values.size() > names.size()) {
        return err(where + "more values than " + std::string(key) + " has");
      }
      for (std::size_t k = 0; k < values.size(); ++k) {
        std::size_t row = table.size();
        for (std::size_t i = 0; i < table.size(); ++i) {
          if (table[i].name == names[k]) row = i;
        }
        if (row == table.size()) return err(where + "no parameter \"" + names[k] + "\"");
        if (set[row]) return err(where + names[k] + " is set twice");
        auto v = value_of(table[row], values[k]);
        if (!v) return err(where + v.error());
        e.values[row] = *v;
        set[row] = true;
      }
    }
  }
  if (e.name.empty() || e.folder.empty() || e.comment.empty()) return err(label + ": needs name, folder and comment");
  e.text = stored_text(e, table);
  return e;
}

// Every "*.txt" in the sub-folders of `dir` (one per preset folder, named
// after it), compiled and sorted by folder, then name.
inline Result<std::vector<Entry>> load(const std::filesystem::path& dir, std::span<const ParamSpec> table) {
  std::vector<Entry> entries;
  std::error_code ec;
  for (const auto& folder : std::filesystem::directory_iterator(dir, ec)) {
    if (!folder.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder.path(), ec)) {
      if (!file.is_regular_file() || file.path().extension() != ".txt") continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      auto e = compile(ss.str(), table, file.path().string());
      if (!e) return err(e.error());
      if (e->folder != folder.path().filename().string()) return err(file.path().string() + ": folder is not " + folder.path().filename().string());
      if (e->name + ".txt" != file.path().filename().string()) return err(file.path().string() + ": name is not the file's name");
      entries.push_back(std::move(*e));
    }
  }
  if (ec) return err(dir.string() + ": " + ec.message());
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::pair(ascii_lower(a.folder), ascii_lower(a.name)) < std::pair(ascii_lower(b.folder), ascii_lower(b.name));
  });
  return entries;
}

// The C++ source that defines brontalune::FACTORY.
inline std::string table_source(const std::vector<Entry>& entries) {
  std::string out =
      "// Generated by brontalune/presets/make_factory from brontalune/presets/*/*.txt;\n"
      "// edit the sources and rebuild the target factory_presets instead.\n"
      "#include \"brontalune/src/factory.h\"\n\n"
      "namespace brontalune {\n\n"
      "const std::array<quillframe_model::preset::FactoryPreset, FACTORY_COUNT> FACTORY = {{\n";
  for (const auto& e : entries) {
    out += "    {\"" + e.folder + "\", \"" + e.name + "\",\n     R\"preset(" + e.text + ")preset\"},\n";
  }
  out += "}};\n\n}  // namespace brontalune\n";
  return out;
}

}  // namespace brontalune::factory_source
