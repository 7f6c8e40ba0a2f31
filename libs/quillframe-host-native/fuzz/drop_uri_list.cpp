// libFuzzer target: the text/uri-list of an XDND file drop. Every path it
// gives is absolute and free of NUL bytes, and there are never more paths
// than lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillframe-host-native/x11_shell.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const auto paths = quillframe_host_native::shell::files_from_uri_list(list);
  require(paths.size() <= static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
  for (const auto& path : paths) {
    require(!path.empty() && path.front() == '/');
    require(path.find('\0') == std::string_view::npos);
  }
  return 0;
}
