// The host as the frame sees it: a handle through which host extensions are
// looked up at the moment of use, and the reporting of failures.
#pragma once

#include <string_view>

#include "quillframe-clap/abi.h"

namespace quillframe_clap {

// Prints one line to standard error: the plug-in id, ": ", the text.
void print_error(std::string_view plugin_id, std::string_view text);

class HostRef {
 public:
  HostRef() = default;
  HostRef(const abi::Host* host, std::string_view plugin_id) : host_(host), plugin_id_(plugin_id) {}

  const abi::Host* raw() const { return host_; }
  std::string_view plugin_id() const { return plugin_id_; }

  // The host's extension table for `id`, or null when the host has none.
  template <class Ext>
  const Ext* extension(const char* id) const {
    if (host_ == nullptr || host_->get_extension == nullptr) return nullptr;
    return static_cast<const Ext*>(host_->get_extension(host_, id));
  }

  // Passes the text to the host's log; standard error when it has none.
  void log(abi::LogSeverity severity, std::string_view text) const;

 private:
  const abi::Host* host_ = nullptr;
  std::string_view plugin_id_;
};

}  // namespace quillframe_clap
