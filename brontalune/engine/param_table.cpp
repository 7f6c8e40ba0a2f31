/*
 * Checks a parameter table at start-up in three passes. Every id must differ from kNoId, no two
 * rows may share an id, and each row's id must equal its index. The first failure returns an error
 * Status that names the rows by their quoted names; a table that passes returns a
 * default-constructed Status.
 */
#include "brontalune/engine/param_table.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brontalune {

namespace {

std::string quoted(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

}  // namespace

quillframe_base::Status check_params(std::span<const quillframe_model::param::ParamSpec> rows) {
  using quillframe_model::param::kNoId;
  // Each pair keeps its row index next to the id, so after sorting the duplicate message can still
  // name both rows.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ids;  // (id, index)
  ids.reserve(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == kNoId)
      return quillframe_base::err("param " + std::to_string(i) + " (" + quoted(rows[i].name) +
                                  ") has no id. Give every ParamSpec a stable `.id(n)`; hosts save automation and "
                                  "projects against it");
    ids.emplace_back(rows[i].id, i);
  }
  // Sorting by id (then index) puts equal ids next to each other, so one neighbour scan finds any
  // duplicate. For example, ids {0, 2, 2} at rows 0, 1, 2 sort to (2, 1), (2, 2), which are
  // reported as sharing id 2.
  std::sort(ids.begin(), ids.end());
  for (std::size_t j = 1; j < ids.size(); ++j) {
    if (ids[j - 1].first == ids[j].first)
      return quillframe_base::err("params " + quoted(rows[ids[j - 1].second].name) + " and " +
                                  quoted(rows[ids[j].second].name) + " share id " + std::to_string(ids[j].first) +
                                  ". Param ids must be unique");
  }
  // This pass runs only once the ids are known to be unique, so a clash is reported as a shared id
  // rather than as a row out of place.
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id != i)
      return quillframe_base::err("param " + std::to_string(i) + " (" + quoted(rows[i].name) + ") has id " +
                                  std::to_string(rows[i].id) + "; every id must equal its row's index");
  }
  return {};
}

}  // namespace brontalune
