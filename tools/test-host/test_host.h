// A small headless CLAP host for tests: loads a plug-in library, walks its
// entry and factory, offers host params, gui, timer support and log as
// recorders, and supplies event lists, streams and float buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-clap/abi.h"

namespace test_host {

namespace abi = quillframe_clap::abi;

// dlopen of a plug-in file; closed on destruction.
class Library {
 public:
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  const abi::PluginEntry* entry() const { return entry_; }
  // init + get_factory; null when either fails.
  const abi::PluginFactory* factory();
  // Another symbol the library exports, or null.
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  const abi::PluginEntry* entry_ = nullptr;
  std::string error_;
  bool initialised_ = false;
};

// What the plug-in asked of the host.
struct Record {
  std::vector<std::pair<abi::LogSeverity, std::string>> logs;
  std::vector<std::uint32_t> rescans;
  int flush_requests = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resize_requests;
  std::vector<std::uint32_t> timers_registered;  // periods
  std::vector<abi::clap_id> timers_unregistered;
  std::vector<abi::clap_id> timers_live;  // registered and not yet unregistered
};

class Host {
 public:
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const abi::Host* raw() const { return &host_; }
  Record record;

  // Which host extensions are offered (all by default).
  bool offer_params = true, offer_gui = true, offer_timer = true, offer_log = true;
  bool accept_resize = true;
  bool accept_timer = true;  // register_timer answers true

  // Main-thread callbacks asked for (request_callback, from any thread) and
  // not yet served.
  std::atomic<int> callback_requests{0};
  // Asks of request_callback over the host's life.
  std::atomic<int> callbacks_asked{0};
  // Serves the callbacks asked for, as a host's main loop does: one
  // on_main_thread call when any are waiting. Whether it called.
  bool run_callbacks(const abi::Plugin* plugin);

 private:
  abi::Host host_{};
  abi::HostParams params_{};
  abi::HostGui gui_{};
  abi::HostTimerSupport timer_{};
  abi::HostLog log_{};
  abi::clap_id next_timer_ = 1;
};

// A host input list; events are copied in.
class InputEvents {
 public:
  template <class Event>
  void add(const Event& e) {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(&e);
    events_.emplace_back(bytes, bytes + e.header.size);
  }
  void clear() { events_.clear(); }
  std::size_t size() const { return events_.size(); }
  const abi::InputEvents* get();

 private:
  std::vector<std::vector<std::uint8_t>> events_;
  abi::InputEvents list_{};
};

// A host output list that keeps copies of what the plug-in pushes.
class OutputEvents {
 public:
  std::vector<std::vector<std::uint8_t>> events;
  const abi::OutputEvents* get();
  // The parameter-value events pushed, as (id, value).
  std::vector<std::pair<std::uint32_t, double>> values() const;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> gestures() const;  // (type, id)

 private:
  abi::OutputEvents list_{};
};

// Streams over memory. The input stream may hand out short reads, fail at a
// position, or never end.
class OutputStream {
 public:
  std::vector<std::uint8_t> bytes;
  std::int64_t fail_after = -1;  // bytes accepted before every write fails
  const abi::OutputStream* get();

 private:
  abi::OutputStream stream_{};
};

class InputStream {
 public:
  explicit InputStream(std::vector<std::uint8_t> data) : data(std::move(data)) {}
  std::vector<std::uint8_t> data;
  std::size_t chunk = 0;         // largest read answered; 0 = as asked
  std::int64_t fail_at = -1;     // position at which reads return -1
  bool endless = false;          // after the data, zeros forever
  const abi::InputStream* get();

 private:
  std::size_t pos_ = 0;
  abi::InputStream stream_{};
};

// Stereo float buffers for one block.
struct StereoOut {
  explicit StereoOut(std::uint32_t frames) : left(frames), right(frames) {}
  std::vector<float> left, right;
  float* channels[2] = {nullptr, nullptr};
  abi::AudioBuffer buffer{};
  abi::AudioBuffer* get();
};

// Everything printed to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string text();

 private:
  int saved_ = -1;
  int file_ = -1;
  std::string path_;
};

// Event builders.
abi::EventNote note(std::uint16_t type, std::uint32_t time, std::int16_t channel, std::int16_t key, double velocity,
                    std::int16_t port = 0);
abi::EventMidi midi(std::uint32_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint16_t port = 0);
abi::EventParamValue param(std::uint32_t time, abi::clap_id id, double value);

}  // namespace test_host
