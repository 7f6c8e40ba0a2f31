// libFuzzer target: any text either fails to parse with a message, or gives a
// preset whose written form reads back to the same fields and values.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillframe-base/numeric.h"
#include "quillframe-model/preset.h"

namespace {

using quillframe_model::param::ParamSpec;
using quillframe_model::preset::one_line;
using quillframe_model::preset::Preset;

constexpr std::array<std::string_view, 3> kLabels = {"A", "B", "C"};

// Three parameters with ids 1, 2 and 3, of plain, stepped and toggle kind, used to write each
// parsed preset back to text.
std::array<ParamSpec, 3> table() {
  ParamSpec level;
  level.name = "Level";
  level.id = 1;
  return {level, ParamSpec::stepped("Mode", kLabels, 1).with_id(2), ParamSpec::toggle("On", false).with_id(3)};
}

// Aborting is how a failed property reaches libFuzzer, which records the input as a crash.
void require(bool ok) {
  if (!ok) std::abort();
}

// A text field must survive the round trip in its one-line form. If it was absent, or its one-line
// form is empty, it must come back absent.
void same_field(const std::optional<std::string>& before, const std::optional<std::string>& after) {
  if (before && !one_line(*before).empty()) {
    require(after && *after == one_line(*before));
  } else {
    require(!after);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto rows = table();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto p = Preset::parse(text);
  if (!p) {
    require(!p.error().empty());
    return 0;
  }
  (void)p->values_for(rows);
  auto q = Preset::parse(p->to_text(rows));
  require(q.ok());
  require(q->name == one_line(p->name));
  same_field(p->product, q->product);
  same_field(p->version, q->version);
  same_field(p->category, q->category);
  same_field(p->author, q->author);
  same_field(p->comment, q->comment);
  require(q->values.size() == p->values.size());
  for (std::size_t i = 0; i < p->values.size(); ++i) {
    const float a = p->values[i].second, b = q->values[i].second;
    require(q->values[i].first == p->values[i].first);
    // Any NaN matches any NaN; every other value must keep its exact bit pattern.
    require(std::isnan(a) ? std::isnan(b) : quillframe_base::num::bits(a) == quillframe_base::num::bits(b));
  }
  return 0;
}
