// libFuzzer target: file URIs as a file drop's or the desktop portal's URI
// list carries them, one per line ("\r\n" or "\n"). A URI either names no
// local file or gives an absolute path without NUL bytes, and a URI without
// escapes gives its own path part unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillframe-host-native/file_dialog.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void check(std::string_view uri) {
  const auto path = quillframe_host_native::dialog::path_from_uri(uri);
  if (!path) return;
  require(!path->empty() && path->front() == '/');
  require(path->find('\0') == std::string_view::npos);
  if (uri.find('%') == std::string_view::npos) require(uri.ends_with(*path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view list(reinterpret_cast<const char*>(data), size);
  check(list);
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    check(line);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return 0;
}
