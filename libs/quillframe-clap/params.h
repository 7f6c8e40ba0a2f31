// The parameter table as the host sees it: ids for lookup, parameter info,
// value text, and the decoding of host parameter-value events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "quillframe-base/result.h"
#include "quillframe-clap/abi.h"
#include "quillframe-model/param.h"

namespace quillframe_clap::params {

using quillframe_model::param::ParamSpec;

// The table's (id, index) pairs sorted by id, for lookup.
class ParamIds {
 public:
  // Fails naming the first row without an id, else the first two rows that
  // share one.
  static quillframe_base::Result<ParamIds> create(std::span<const ParamSpec> table);

  std::optional<std::uint32_t> index(abi::clap_id id) const;
  std::size_t size() const { return count_; }

 private:
  std::unique_ptr<std::pair<std::uint32_t, std::uint32_t>[]> pairs_;
  std::size_t count_ = 0;
};

// Host flags of a row: stepped and enum for stepped and toggle kinds;
// automatable, or hidden when not.
std::uint32_t flags_of(const ParamSpec& spec);

// Fills the host's info record from a row.
void fill_info(const ParamSpec& spec, abi::ParamInfo& info);

// The row's display text of a value, cut to fit `capacity` with a NUL. False
// when nothing was copied (capacity 0 or 1, or an empty text).
bool value_to_text(const ParamSpec& spec, double value, char* buffer, std::uint32_t capacity);

// The value a display text stands for; none for text that is not UTF-8 or
// does not parse.
std::optional<double> text_to_value(const ParamSpec& spec, std::string_view text);

// A host parameter-value event of a known id as (table index, value clamped
// by its row); none for anything else, and for values that are not finite.
std::optional<std::pair<std::uint32_t, float>> param_value(const abi::EventHeader& event, const ParamIds& ids,
                                                           std::span<const ParamSpec> table);

}  // namespace quillframe_clap::params
