/*
 * Routes reports to the host's log or to standard error, and drives a periodic tick in one of two
 * ways: through a host timer that is unregistered on release, or through a thread that asks the
 * host for main-thread callbacks.
 */
#include "quillframe-clap/host.h"

#include <cstdio>
#include <string>

namespace quillframe_clap {

void print_error(std::string_view plugin_id, std::string_view text) {
  // The precision arguments print exactly the view's bytes, because a string_view need not end in
  // a NUL.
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

std::optional<HostTimer> HostTimer::create(const HostRef& host, std::uint32_t period_ms) {
  const auto* timers = host.extension<abi::HostTimerSupport>(abi::kExtTimerSupport);
  if (timers == nullptr || timers->register_timer == nullptr) return std::nullopt;
  abi::clap_id id = abi::kInvalidId;
  // A true result that leaves the id invalid still counts as a refusal.
  if (!timers->register_timer(host.raw(), period_ms, &id) || id == abi::kInvalidId) return std::nullopt;
  return HostTimer(host, id);
}

HostTimer& HostTimer::operator=(HostTimer&& o) noexcept {
  if (this != &o) {
    // The timer already held is released first; the exchange leaves the source invalid, so its
    // destructor unregisters nothing.
    unregister();
    host_ = o.host_;
    id_ = std::exchange(o.id_, abi::kInvalidId);
  }
  return *this;
}

void HostTimer::unregister() {
  if (id_ == abi::kInvalidId) return;
  // The id is cleared before the host call, so a second unregister returns at once.
  const abi::clap_id id = std::exchange(id_, abi::kInvalidId);
  const auto* timers = host_.extension<abi::HostTimerSupport>(abi::kExtTimerSupport);
  if (timers != nullptr && timers->unregister_timer != nullptr) timers->unregister_timer(host_.raw(), id);
}

std::unique_ptr<CallbackTimer> CallbackTimer::start(const HostRef& host, std::uint32_t period_ms) {
  if (host.raw() == nullptr || host.raw()->request_callback == nullptr) return nullptr;
  return std::make_unique<CallbackTimer>(host.raw(), std::chrono::milliseconds(period_ms));
}

CallbackTimer::CallbackTimer(const abi::Host* host, std::chrono::milliseconds period)
    : host_(host), period_(period), thread_([this] { run(); }) {}

CallbackTimer::~CallbackTimer() {
  {
    const std::lock_guard lock(mutex_);
    // Setting the flag under the lock means run cannot miss it between its predicate check and its
    // wait.
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CallbackTimer::run() {
  std::unique_lock lock(mutex_);
  // wait_for returns false on a timeout without stop, which asks the host for one callback; once
  // stop is set it returns true and the loop ends.
  while (!wake_.wait_for(lock, period_, [this] { return stop_; })) {
    // Not holding the lock, so that stopping never waits for the host.
    lock.unlock();
    host_->request_callback(host_);
    lock.lock();
  }
}

}  // namespace quillframe_clap
