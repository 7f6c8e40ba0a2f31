// libFuzzer target: a seed typed by a user. A text that parses gives a seed
// whose own text parses back to it; the written text is always five symbols.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillframe/seed.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quillframe::random::Seed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto seed = Seed::parse(text);
  if (!seed) return 0;
  require(seed->value <= Seed::kMask);
  const std::string written = seed->text();
  require(written.size() == 5);
  require(Seed::parse(written) == seed);
  return 0;
}
