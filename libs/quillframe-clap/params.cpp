/*
 * Presents the product's parameter table to the host: an id index built once and checked for
 * missing and repeated ids, info records, text conversions, and host value events decoded into
 * clamped table values.
 */
#include "quillframe-clap/params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "quillframe-base/utf8.h"

namespace quillframe_clap::params {

using quillframe_model::param::ParamKind;

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

quillframe_base::Result<ParamIds> ParamIds::create(std::span<const ParamSpec> table) {
  ParamIds ids;
  ids.count_ = table.size();
  ids.pairs_ = std::make_unique<std::pair<std::uint32_t, std::uint32_t>[]>(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Rows are checked in table order, so the row named is the first one lacking an id.
    if (table[i].id == quillframe_model::param::kNoId) {
      return quillframe_base::err("param " + std::to_string(i) + " (" + quoted(table[i].name) +
                                  ") has no id. Give every ParamSpec a stable `.id(n)`; hosts save automation "
                                  "and projects against it");
    }
    ids.pairs_[i] = {table[i].id, static_cast<std::uint32_t>(i)};
  }
  auto* begin = ids.pairs_.get();
  // Pairs sort by id, then by index, so equal ids sit side by side with the earlier row first. For
  // example, ids 7, 3, 7 give (3,1), (7,0), (7,2), and the error names rows 0 and 2 sharing id 7.
  std::sort(begin, begin + ids.count_);
  for (std::size_t k = 1; k < ids.count_; ++k) {
    if (begin[k - 1].first == begin[k].first) {
      return quillframe_base::err("params " + quoted(table[begin[k - 1].second].name) + " and " +
                                  quoted(table[begin[k].second].name) + " share id " +
                                  std::to_string(begin[k].first) + ". Param ids must be unique");
    }
  }
  return ids;
}

std::optional<std::uint32_t> ParamIds::index(abi::clap_id id) const {
  const auto* begin = pairs_.get();
  const auto* end = begin + count_;
  // A binary search over the sorted ids; an empty table finds nothing.
  const auto* it = std::lower_bound(begin, end, id, [](const auto& pair, std::uint32_t v) { return pair.first < v; });
  if (it == end || it->first != id) return std::nullopt;
  return it->second;
}

std::uint32_t flags_of(const ParamSpec& spec) {
  std::uint32_t flags = 0;
  // Every kind that is not continuous is marked both stepped and enum.
  if (!spec.kind.is_continuous()) flags |= abi::kParamIsStepped | abi::kParamIsEnum;
  // A row is either automatable or hidden, never both.
  flags |= spec.automatable ? abi::kParamIsAutomatable : abi::kParamIsHidden;
  return flags;
}

void fill_info(const ParamSpec& spec, abi::ParamInfo& info) {
  info.id = spec.id;
  info.flags = flags_of(spec);
  info.cookie = nullptr;
  // The name is zero-filled first and copied at most one byte short of the field, so it always
  // ends in a NUL.
  std::memset(info.name, 0, sizeof info.name);
  const std::size_t n = std::min(spec.name.size(), sizeof info.name - 1);
  std::memcpy(info.name, spec.name.data(), n);
  std::memset(info.module, 0, sizeof info.module);
  info.min_value = spec.min;
  info.max_value = spec.max;
  info.default_value = spec.default_value;
}

bool value_to_text(const ParamSpec& spec, double value, char* buffer, std::uint32_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  const std::string text = spec.format(static_cast<float>(value));
  // For example, capacity 4 and the text "12.5 dB" leave "12." followed by a NUL.
  const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n > 0;
}

std::optional<double> text_to_value(const ParamSpec& spec, std::string_view text) {
  // Text that is not valid UTF-8 never reaches the row's parser.
  if (!quillframe_base::utf8::valid(text)) return std::nullopt;
  const auto v = spec.parse(text);
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

std::optional<std::pair<std::uint32_t, float>> param_value(const abi::EventHeader& event, const ParamIds& ids,
                                                           std::span<const ParamSpec> table) {
  if (event.space_id != abi::kCoreEventSpace || event.type != abi::kEventParamValue) return std::nullopt;
  // The size is checked before the header is read as a value event.
  if (event.size < sizeof(abi::EventParamValue)) return std::nullopt;
  const auto& e = reinterpret_cast<const abi::EventParamValue&>(event);
  if (e.param_id == abi::kInvalidId) return std::nullopt;
  const auto index = ids.index(e.param_id);
  // The index must both be found in the ids and lie inside the table passed in.
  if (!index || *index >= table.size()) return std::nullopt;
  // A value that is not finite never reaches the engine, the editor or the state.
  if (!std::isfinite(e.value)) return std::nullopt;
  // The host's double is narrowed to float before the row clamps it.
  return std::pair{*index, table[*index].clamp(static_cast<float>(e.value))};
}

}  // namespace quillframe_clap::params
