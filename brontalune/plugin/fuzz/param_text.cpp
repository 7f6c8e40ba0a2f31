// libFuzzer target: a value typed by a user or sent by a host as text, read by
// every row of the product's parameter table, directly and through the host
// layer (which first refuses text that is not UTF-8). A value read, once
// limited to the row, shows as a text that reads back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brontalune/engine/param_table.h"
#include "quillframe-base/utf8.h"
#include "quillframe-clap/params.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = quillframe_base::utf8::valid(text);
  for (const auto& row : brontalune::PARAMS) {
    const auto value = row.parse(text);
    const auto host = quillframe_clap::params::text_to_value(row, text);
    require(host.has_value() == (utf8 && value.has_value()));
    if (!value) continue;
    if (host) require(static_cast<float>(*host) == *value || (std::isnan(*host) && std::isnan(*value)));
    if (std::isnan(*value)) continue;
    const float kept = row.clamp(*value);
    require(row.parse(row.format(kept)).has_value());
  }
  return 0;
}
