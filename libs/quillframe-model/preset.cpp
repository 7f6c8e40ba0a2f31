/*
 * Reads and writes presets in a line-based key = value text form and checks them against a
 * parameter table. parse accepts keys in any order, ignores blank lines and text after '#' in keys
 * and numbers, and requires a name; to_text writes a fixed order that parse reads back. values_for
 * turns a preset into one clamped value per table row, filling gaps with defaults, while capture
 * pairs rows with values unclamped. AppVersion::accepts compares product and major.minor versions,
 * and check_factory runs parse, the table checks and a text round trip over built-in presets.
 */
#include "quillframe-model/preset.h"

#include <cmath>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"
#include "quillframe-model/preset_chars.h"
#include "quillframe-model/preset_number.h"

namespace quillframe_model::preset {

using quillframe_base::err;
namespace num = quillframe_base::num;

namespace {

// First line written by to_text; parse skips it like any line that is only a '#' comment.
constexpr std::string_view kHeader = "# quillframe preset";
// The version assumed for a preset that names none.
constexpr std::string_view kDefaultVersion = "0.1.0";

std::string line_error(std::size_t line, std::string_view what) { return "line " + std::to_string(line) + ": " + std::string(what); }

using quillframe_base::utf8::ascii_iequal;

// Linear scan for the first row with the id; null when no row has it.
const ParamSpec* row_with_id(ParamTable table, std::uint32_t id) {
  for (const auto& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// values_for and clamp_for stop on a row whose range is unusable.
void check_row(const ParamSpec& row) {
  quillframe_base::check(!std::isnan(row.min) && !std::isnan(row.max) && row.min <= row.max,
                         "param table: a row's min is above its max or not a number");
}

// The row's clamp as a preset applies it: limits, then whole positions for
// stepped and toggle rows.
float clamp_for(const ParamSpec& row, float value) {
  check_row(row);
  // Bounds first, then rounding: a stepped row over 0..10 turns 12 into 10 and 3.6 into 4.
  float v = num::clamp(value, row.min, row.max);
  if (!row.kind.is_continuous()) v = num::round(v);
  return v;
}

void append_field(std::string& out, std::string_view key, const std::optional<std::string>& value) {
  // An absent field, or one that is empty once folded to a single line, writes no line and so
  // reads back as absent.
  if (!value) return;
  const std::string line = one_line(*value);
  if (line.empty()) return;
  out.append(key).append(" = ").append(line).append("\n");
}

}  // namespace

Result<Preset> Preset::parse(std::string_view text) {
  Preset preset;
  bool named = false;
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++number;
    std::size_t end = text.find('\n', at);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = text.substr(at);
      at = text.size();
    } else {
      line = text.substr(at, end - at);
      // A CRLF ending loses its carriage return; a final line without a newline is still read.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at = end + 1;
    }
    // The key and any numeric value come from the text before '#'; a line that is then blank is
    // skipped.
    const std::string_view content = trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) {
      return err(line_error(number, "expected `key = value`, found \"" + std::string(content) + "\""));
    }
    const std::string_view key = trim(content.substr(0, eq));
    const std::string_view value = trim(content.substr(eq + 1));
    // The six text fields take the rest of the whole line, "#" included.
    std::optional<std::string>* field = nullptr;
    if (key == "product") field = &preset.product;
    if (key == "version") field = &preset.version;
    if (key == "category") field = &preset.category;
    if (key == "author") field = &preset.author;
    if (key == "comment") field = &preset.comment;
    const std::string_view whole = trim(line.substr(line.find('=') + 1));
    // A repeated text key or name replaces the earlier value.
    if (field) {
      *field = std::string(whole);
    } else if (key == "name") {
      preset.name = std::string(whole);
      named = true;
    } else if (key == "format") {
      // A format line is optional; when present its number must equal kFormat.
      if (read_u32(value) != kFormat) {
        return err(line_error(number, "preset format \"" + std::string(value) +
                                          "\" is not supported (this build reads format " +
                                          std::to_string(kFormat) + ")"));
      }
    } else if (auto id = key.size() > 1 && key.front() == 'p' ? read_u32(key.substr(1)) : std::nullopt) {
      // A key of 'p' followed by a number read by read_u32 holds a value; repeated ids are all
      // kept in order.
      auto v = read_float(value);
      if (!v) return err(line_error(number, "\"" + std::string(value) + "\" is not a number"));
      preset.values.emplace_back(*id, *v);
    } else {
      return err(line_error(number, "unknown key \"" + std::string(key) +
                                        "\" (expected `format`, `product`, `version`, `name`, `category`, "
                                        "`author`, `comment` or `p<id>`)"));
    }
  }
  if (!named) return err("no `name = ...` line");
  return preset;
}

std::string Preset::to_text(ParamTable table) const {
  std::string out;
  // Header and format come first, then the texts, then one line per value in stored order; the
  // name line is written even when empty.
  out.append(kHeader).append("\n");
  out.append("format = ").append(std::to_string(kFormat)).append("\n");
  append_field(out, "product", product);
  append_field(out, "version", version);
  out.append("name = ").append(one_line(name)).append("\n");
  append_field(out, "category", category);
  append_field(out, "author", author);
  append_field(out, "comment", comment);
  for (const auto& [id, value] : values) {
    // The trailing name and label are only a hint for readers, since parse reads the value from
    // the text before '#'.
    out.append("p").append(std::to_string(id)).append(" = ").append(write_float(value));
    if (const ParamSpec* row = row_with_id(table, id)) {
      out.append("  # ").append(row->name);
      if (!row->kind.is_continuous()) out.append(": ").append(row->format(value));
    }
    out.append("\n");
  }
  return out;
}

std::vector<float> Preset::values_for(ParamTable table) const {
  std::vector<float> out;
  out.reserve(table.size());
  for (const auto& row : table) {
    check_row(row);
    float v = row.default_value;
    for (const auto& [id, value] : values) {
      if (id == row.id) {
        // A value written as NaN must never reach the engine.
        if (!std::isnan(value)) v = clamp_for(row, value);
        break;
      }
    }
    out.push_back(v);
  }
  return out;
}

Preset Preset::capture(std::string name, ParamTable table, std::span<const float> values) {
  Preset preset;
  preset.name = std::move(name);
  const std::size_t n = std::min(table.size(), values.size());
  preset.values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) preset.values.emplace_back(table[i].id, values[i]);
  return preset;
}

std::string one_line(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  // Using <= visits the text after the last break too: "a\r\n b" splits into "a", "" and " b" and
  // gives "a b".
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim(text.substr(at, end - at));
    if (!piece.empty()) {
      if (!out.empty()) out += ' ';
      out += piece;
    }
    at = end + 1;
  }
  return out;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> major_minor(std::string_view text) {
  const std::string_view t = trim(text);
  std::uint64_t parts[3] = {0, 0, 0};
  std::size_t at = 0;
  // Three numeric parts are read, each ended by '.', '-', '+' or the end; text after the third
  // separator is ignored, so "1.2.3-beta" gives (1, 2), while "1.2" and "1..2" give none.
  for (int k = 0; k < 3; ++k) {
    if (at > t.size()) return std::nullopt;
    std::size_t end = t.find_first_of(".-+", at);
    if (end == std::string_view::npos) end = t.size();
    const std::string_view piece = t.substr(at, end - at);
    if (piece.empty()) return std::nullopt;
    for (char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
      const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
      // Refuses a part that would pass the 64-bit limit with its next digit.
      if (parts[k] > (UINT64_MAX - d) / 10) return std::nullopt;
      parts[k] = parts[k] * 10 + d;
    }
    at = end + 1;
  }
  return std::pair{parts[0], parts[1]};
}

std::optional<std::string> AppVersion::accepts(const std::optional<std::string>& preset_product,
                                               const std::optional<std::string>& preset_version) const {
  if (preset_product) {
    // An absent product is not checked; a present one must equal ours after trimming, ignoring
    // ASCII case.
    const std::string_view p = trim(*preset_product);
    if (!ascii_iequal(p, product)) {
      return "it is a " + std::string(p) + " preset, not " + std::string(product);
    }
  }
  const std::string v = preset_version ? std::string(trim(*preset_version)) : std::string(kDefaultVersion);
  const auto theirs = major_minor(v);
  if (!theirs) return "its version \u201c" + v + "\u201d isn't major.minor.patch";
  // A version of our own that cannot be read compares as 0.0.
  const auto ours = major_minor(version).value_or(std::pair<std::uint64_t, std::uint64_t>{0, 0});
  // Only major and minor must match: a 1.4.9 preset loads in 1.4.0, while a 1.3.0 one is refused
  // with a note that this build reads 1.4.x.
  if (*theirs == ours) return std::nullopt;
  return "it was made by " + std::string(product) + " " + v + "; this is " + std::string(version) +
         ", which reads " + std::to_string(ours.first) + "." + std::to_string(ours.second) + ".x";
}

std::vector<std::string> check_factory(std::span<const FactoryPreset> presets, ParamTable table) {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const FactoryPreset& entry = presets[i];
    const std::string label = "factory preset " + std::string(entry.folder) + "/" + std::string(entry.name);
    // Each name is compared with every earlier one, ignoring ASCII case, and a duplicate is
    // reported once.
    for (std::size_t j = 0; j < i; ++j) {
      if (ascii_iequal(presets[j].name, entry.name)) {
        problems.push_back(label + ": another preset has this name");
        break;
      }
    }
    auto parsed = Preset::parse(entry.text);
    if (!parsed) {
      problems.push_back(label + ": " + parsed.error());
      // A preset that does not parse gets no further checks.
      continue;
    }
    const Preset& p = *parsed;
    if (p.name != entry.name) problems.push_back(label + ": its `name` is \"" + p.name + "\"; make it the file's name");
    if (p.category && *p.category != entry.folder) {
      problems.push_back(label + ": its `category` is \"" + *p.category + "\" but it is in the \"" +
                         std::string(entry.folder) + "\" folder");
    }
    for (const auto& [id, value] : p.values) {
      const ParamSpec* row = row_with_id(table, id);
      if (!row) {
        problems.push_back(label + ": p" + std::to_string(id) + " is not a param id");
      } else if (std::isnan(value) || clamp_for(*row, value) != value) {
        problems.push_back(label + ": p" + std::to_string(id) + " (" + std::string(row->name) + ") = " +
                           write_float(value) + " is outside " + write_float(row->min) + "..=" + write_float(row->max));
      }
    }
    // Compares every field and each id and value in order; a text field that to_text folds or
    // drops, such as an empty category, fails here.
    auto again = Preset::parse(p.to_text(table));
    bool same = again && again->name == p.name && again->product == p.product && again->version == p.version &&
                again->category == p.category && again->author == p.author && again->comment == p.comment &&
                again->values.size() == p.values.size();
    for (std::size_t k = 0; same && k < p.values.size(); ++k) {
      same = again->values[k].first == p.values[k].first && again->values[k].second == p.values[k].second;
    }
    if (!same) problems.push_back(label + ": does not survive a round trip through text");
  }
  return problems;
}

}  // namespace quillframe_model::preset
