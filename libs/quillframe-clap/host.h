// The host as the frame sees it: a handle through which host extensions are
// looked up at the moment of use, and the reporting of failures.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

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

// A timer the host runs for the instance. Unregistered when released, so the
// host never calls a timer into an instance that is gone.
class HostTimer {
 public:
  // Asks the host's "clap.timer-support" for a timer; none when the host has
  // no timer support or refuses.
  static std::optional<HostTimer> create(const HostRef& host, std::uint32_t period_ms);

  HostTimer(HostTimer&& o) noexcept : host_(o.host_), id_(std::exchange(o.id_, abi::kInvalidId)) {}
  HostTimer& operator=(HostTimer&& o) noexcept;
  HostTimer(const HostTimer&) = delete;
  HostTimer& operator=(const HostTimer&) = delete;
  ~HostTimer() { unregister(); }

  abi::clap_id id() const { return id_; }
  void unregister();

 private:
  HostTimer(HostRef host, abi::clap_id id) : host_(host), id_(id) {}
  HostRef host_;
  abi::clap_id id_ = abi::kInvalidId;
};

// The tick for a host without timer support: a thread of its own asks the
// host for a main-thread callback (request_callback, which CLAP lets any
// thread call) every period, and the host's on_main_thread call then does
// the tick. The thread calls nothing else, of the host or of the instance.
// Released, it stops and is joined.
class CallbackTimer {
 public:
  // None when the host cannot call back.
  static std::unique_ptr<CallbackTimer> start(const HostRef& host, std::uint32_t period_ms);

  CallbackTimer(const abi::Host* host, std::chrono::milliseconds period);
  CallbackTimer(const CallbackTimer&) = delete;
  CallbackTimer& operator=(const CallbackTimer&) = delete;
  ~CallbackTimer();

 private:
  void run();

  const abi::Host* host_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // guarded by mutex_
  std::thread thread_;  // last: starts once the rest is made
};

}  // namespace quillframe_clap
