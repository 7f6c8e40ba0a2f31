// libFuzzer target: preset library text. Text that parses imports into an
// empty store without losing count (each preset is imported or skipped with a
// message), and the store's export parses again and holds what was imported.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "quillframe/library.h"
#include "quillframe/store_memory.h"

namespace {

using quillframe_model::preset::AppVersion;
namespace library = quillframe::library;

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = library::parse_library(text);
  if (!parsed) {
    require(!parsed.error().empty());
    return 0;
  }
  // Half the inputs as the product would take them, half with no product check.
  const std::optional<AppVersion> app =
      size % 2 == 0 ? std::optional<AppVersion>(AppVersion{"Brontalune", "0.1.7"}) : std::nullopt;
  if (app) (void)library::check_library(*parsed, *app);
  quillframe::presets::MemoryStore store;
  const library::LibraryImport result = library::import_library(store, *parsed, app);
  require(result.imported <= parsed->presets.size());
  require(result.numbered <= result.imported);
  require(result.imported + result.skipped.size() >= parsed->presets.size());
  require(!result.summary().empty());

  const auto [exported, count] = library::export_library(store, app);
  require(count == result.imported);
  auto again = library::parse_library(exported);
  require(again.ok());
  require(again->presets.size() == count);
  return 0;
}
