// Presets as text: one complete sound (a value per parameter id, a name and a
// few descriptive texts) in the line-based form used by preset files, factory
// presets, library sections and exports. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-model/param.h"

namespace quillframe_model::preset {

using param::ParamSpec;
using ParamTable = std::span<const ParamSpec>;
using quillframe_base::Result;

inline constexpr std::uint32_t kFormat = 1;

struct Preset {
  std::string name;
  // In the order read or captured; ids need not be known, sorted or unique,
  // and values are kept as read (not clamped).
  std::vector<std::pair<std::uint32_t, float>> values;
  std::optional<std::string> product;
  std::optional<std::string> version;  // "major.minor.patch"
  std::optional<std::string> category;
  std::optional<std::string> author;
  std::optional<std::string> comment;  // one line; shown as a tooltip

  static Result<Preset> parse(std::string_view text);
  // The text form; value lines carry the parameter's name (and, for stepped
  // and toggle rows, the label) as a comment.
  std::string to_text(ParamTable table) const;
  // One value per table row: the first pair with the row's id, clamped (and
  // rounded for stepped and toggle rows), else the row's default. A value
  // that is not a number also gives the default.
  std::vector<float> values_for(ParamTable table) const;
  // Row i paired with value i, unclamped, as far as the shorter goes.
  static Preset capture(std::string name, ParamTable table, std::span<const float> values);
};

// Line breaks folded away: pieces trimmed, empty ones dropped, joined by one space.
std::string one_line(std::string_view text);

// (major, minor) of a "major.minor.patch" version text, or none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> major_minor(std::string_view text);

// The running product.
struct AppVersion {
  std::string_view product;
  std::string_view version;

  // None when a preset of that product and version may be loaded, else why not.
  std::optional<std::string> accepts(const std::optional<std::string>& product,
                                     const std::optional<std::string>& version) const;
};

// A built-in preset; `folder` equals the preset's category.
struct FactoryPreset {
  std::string_view folder;
  std::string_view name;
  std::string_view text;
};

// The problems of a factory table, empty when all is well.
std::vector<std::string> check_factory(std::span<const FactoryPreset> presets, ParamTable table);

}  // namespace quillframe_model::preset
