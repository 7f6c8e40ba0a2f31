#include "quillframe-clap/host.h"

#include <cstdio>
#include <string>

namespace quillframe_clap {

void print_error(std::string_view plugin_id, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(plugin_id.size()), plugin_id.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void HostRef::log(abi::LogSeverity severity, std::string_view text) const {
  const auto* log = extension<abi::HostLog>(abi::kExtLog);
  if (log != nullptr && log->log != nullptr) {
    const std::string message(text);  // the host wants a NUL-terminated text
    log->log(host_, severity, message.c_str());
    return;
  }
  print_error(plugin_id_, text);
}

}  // namespace quillframe_clap
