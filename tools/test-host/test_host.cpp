/*
 * Hosts a CLAP-style plug-in for tests. Library opens the file, finds clap_entry and runs init
 * once, on the first factory() call. Host fills the C host struct and its extension structs with
 * capture-less lambdas. Each lambda finds its Host again through host_data and records what the
 * plug-in asked for in record. The event lists and streams also wrap memory: each get() stores
 * this in ctx and returns a pointer that is valid only while the object lives at that address.
 * StderrCapture points file descriptor 2 at a temporary file for as long as it exists.
 */
#include "test-host/test_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_host {

// RTLD_NOW resolves every symbol at load time, so an unresolved import fails here rather than on
// first use. On failure, error_ holds the dlerror text and entry_ stays null.
Library::Library(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* e = dlerror();
    error_ = e != nullptr ? e : "dlopen failed";
    return;
  }
  // A library that opens but lacks the entry still reports loaded() as true, while factory()
  // returns null.
  entry_ = static_cast<const abi::PluginEntry*>(dlsym(handle_, "clap_entry"));
  if (entry_ == nullptr) error_ = "no clap_entry";
}

// deinit runs only after a successful init, and before dlclose, because the entry's code lives in
// the library.
Library::~Library() {
  if (entry_ != nullptr && initialised_) entry_->deinit();
  if (handle_ != nullptr) dlclose(handle_);
}

// A failed init leaves initialised_ false, so the next call tries init again.
const abi::PluginFactory* Library::factory() {
  if (entry_ == nullptr) return nullptr;
  if (!initialised_) {
    if (!entry_->init("test-host")) return nullptr;
    initialised_ = true;
  }
  return static_cast<const abi::PluginFactory*>(entry_->get_factory(abi::kPluginFactoryId));
}

void* Library::symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

namespace {
// The constructor sets host_data to this, and Host cannot be copied, so the pointer keeps naming
// this object.
Host* host_of(const abi::Host* h) { return static_cast<Host*>(h->host_data); }
}  // namespace

Host::Host() {
  host_.clap_version = abi::kVersion;
  host_.host_data = this;
  host_.name = "test host";
  host_.vendor = "Orvane Labs";
  host_.url = "";
  host_.version = "1";
  // An extension is returned only while its offer flag is set. The pointer is to a member struct,
  // so it stays valid as long as the Host lives.
  host_.get_extension = [](const abi::Host* h, const char* id) -> const void* {
    Host* self = host_of(h);
    const std::string_view name(id);
    if (name == abi::kExtParams && self->offer_params) return &self->params_;
    if (name == abi::kExtGui && self->offer_gui) return &self->gui_;
    if (name == abi::kExtTimerSupport && self->offer_timer) return &self->timer_;
    if (name == abi::kExtLog && self->offer_log) return &self->log_;
    return nullptr;
  };
  host_.request_restart = [](const abi::Host*) {};
  host_.request_process = [](const abi::Host*) {};
  // callbacks_asked is a lifetime count that is never reset. callback_requests is drained by
  // run_callbacks, and its release pairs with the acquire there.
  host_.request_callback = [](const abi::Host* h) {
    Host* self = host_of(h);
    self->callbacks_asked.fetch_add(1, std::memory_order_relaxed);
    self->callback_requests.fetch_add(1, std::memory_order_release);
  };

  params_.rescan = [](const abi::Host* h, std::uint32_t flags) { host_of(h)->record.rescans.push_back(flags); };
  params_.clear = [](const abi::Host*, abi::clap_id, std::uint32_t) {};
  params_.request_flush = [](const abi::Host* h) { ++host_of(h)->record.flush_requests; };

  gui_.resize_hints_changed = [](const abi::Host*) {};
  gui_.request_resize = [](const abi::Host* h, std::uint32_t w, std::uint32_t hh) {
    host_of(h)->record.resize_requests.emplace_back(w, hh);
    return host_of(h)->accept_resize;
  };
  gui_.request_show = [](const abi::Host*) { return true; };
  gui_.request_hide = [](const abi::Host*) { return true; };
  gui_.closed = [](const abi::Host*, bool) {};

  // Ids start at 1 and rise by one per accepted call, so two registrations get 1 and 2. A refused
  // call records nothing and leaves *id unwritten.
  timer_.register_timer = [](const abi::Host* h, std::uint32_t period, abi::clap_id* id) {
    Host* self = host_of(h);
    if (!self->accept_timer) return false;
    self->record.timers_registered.push_back(period);
    *id = self->next_timer_++;
    self->record.timers_live.push_back(*id);
    return true;
  };
  // Every live entry equal to id is removed. An unknown id is still recorded and answered with
  // true.
  timer_.unregister_timer = [](const abi::Host* h, abi::clap_id id) {
    host_of(h)->record.timers_unregistered.push_back(id);
    std::erase(host_of(h)->record.timers_live, id);
    return true;
  };

  // A null message is stored as an empty string.
  log_.log = [](const abi::Host* h, abi::LogSeverity s, const char* msg) {
    host_of(h)->record.logs.emplace_back(s, msg != nullptr ? msg : "");
  };
}

// The exchange zeroes the pending count, so three queued requests produce one on_main_thread call.
bool Host::run_callbacks(const abi::Plugin* plugin) {
  if (callback_requests.exchange(0, std::memory_order_acquire) == 0) return false;
  plugin->on_main_thread(plugin);
  return true;
}

const abi::InputEvents* InputEvents::get() {
  // The callbacks read events_ when called, so events added after get() are still seen.
  list_.ctx = this;
  list_.size = [](const abi::InputEvents* l) {
    return static_cast<std::uint32_t>(static_cast<InputEvents*>(l->ctx)->events_.size());
  };
  list_.get = [](const abi::InputEvents* l, std::uint32_t i) -> const abi::EventHeader* {
    auto* self = static_cast<InputEvents*>(l->ctx);
    if (i >= self->events_.size()) return nullptr;
    // Each stored event is the raw bytes of its own header.size.
    return reinterpret_cast<const abi::EventHeader*>(self->events_[i].data());
  };
  return &list_;
}

const abi::OutputEvents* OutputEvents::get() {
  list_.ctx = this;
  // Copies exactly e->size bytes and never refuses an event.
  list_.try_push = [](const abi::OutputEvents* l, const abi::EventHeader* e) {
    auto* self = static_cast<OutputEvents*>(l->ctx);
    auto* bytes = reinterpret_cast<const std::uint8_t*>(e);
    self->events.emplace_back(bytes, bytes + e->size);
    return true;
  };
  return &list_;
}

std::vector<std::pair<std::uint32_t, double>> OutputEvents::values() const {
  std::vector<std::pair<std::uint32_t, double>> out;
  for (const auto& bytes : events) {
    const auto* h = reinterpret_cast<const abi::EventHeader*>(bytes.data());
    if (h->type != abi::kEventParamValue) continue;
    abi::EventParamValue v;
    // Copies sizeof v bytes into a typed object, so each stored event of this type must be at
    // least that long.
    std::memcpy(&v, bytes.data(), sizeof v);
    out.emplace_back(v.param_id, v.value);
  }
  return out;
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> OutputEvents::gestures() const {
  std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
  for (const auto& bytes : events) {
    const auto* h = reinterpret_cast<const abi::EventHeader*>(bytes.data());
    if (h->type != abi::kEventParamGestureBegin && h->type != abi::kEventParamGestureEnd) continue;
    abi::EventParamGesture g;
    std::memcpy(&g, bytes.data(), sizeof g);
    out.emplace_back(h->type, g.param_id);
  }
  return out;
}

const abi::OutputStream* OutputStream::get() {
  stream_.ctx = this;
  stream_.write = [](const abi::OutputStream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
    auto* self = static_cast<OutputStream*>(s->ctx);
    // The limit is checked before a write, not against its end. With fail_after 10, 8 bytes stored
    // and a 5-byte write, all 5 are taken (13 in total), and the next write fails. A value of -1
    // turns this off.
    if (self->fail_after >= 0 && self->bytes.size() >= static_cast<std::size_t>(self->fail_after)) return -1;
    auto* b = static_cast<const std::uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), b, b + size);
    return static_cast<std::int64_t>(size);
  };
  return &stream_;
}

const abi::InputStream* InputStream::get() {
  stream_.ctx = this;
  stream_.read = [](const abi::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t {
    auto* self = static_cast<InputStream*>(s->ctx);
    // The checks run in order: failure position, then chunk cap, then end of data. For example, 10
    // bytes with chunk 4 and asks of 100 return 4, 4, 2, then 0.
    if (self->fail_at >= 0 && self->pos_ >= static_cast<std::size_t>(self->fail_at)) return -1;
    std::uint64_t n = size;
    if (self->chunk > 0 && n > self->chunk) n = self->chunk;
    // When endless is set, the zeros past the end are also capped by chunk and still advance pos_.
    if (self->pos_ >= self->data.size()) {
      if (!self->endless) return 0;
      std::memset(buffer, 0, n);
      self->pos_ += n;
      return static_cast<std::int64_t>(n);
    }
    const std::uint64_t left = self->data.size() - self->pos_;
    if (n > left) n = left;
    std::memcpy(buffer, self->data.data() + self->pos_, n);
    self->pos_ += n;
    return static_cast<std::int64_t>(n);
  };
  return &stream_;
}

abi::AudioBuffer* StereoOut::get() {
  channels[0] = left.data();
  channels[1] = right.data();
  // Rebuilt on each call, so channels points at the current data of left and right.
  buffer = {channels, nullptr, 2, 0, 0};
  return &buffer;
}

StderrCapture::StderrCapture() {
  char name[] = "/tmp/test-host-stderr-XXXXXX";
  // mkstemp fills in the XXXXXX in name and opens the file, so path_ gets the real name.
  file_ = mkstemp(name);
  path_ = name;
  // Flushing first sends output buffered earlier to the real stderr instead of the capture file.
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(file_, 2);
}

StderrCapture::~StderrCapture() {
  // Flushing before restoring fd 2 keeps the last captured output in the file. The file is then
  // removed.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  close(file_);
  unlink(path_.c_str());
}

std::string StderrCapture::text() {
  std::fflush(stderr);
  std::string out;
  char buf[4096];
  // pread with an explicit position reads from the start of the file without moving the offset
  // that fd 2 shares.
  const off_t size = lseek(file_, 0, SEEK_END);
  for (off_t pos = 0; pos < size;) {
    const ssize_t n = pread(file_, buf, sizeof buf, pos);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    pos += n;
  }
  return out;
}

abi::EventNote note(std::uint16_t type, std::uint32_t time, std::int16_t channel, std::int16_t key, double velocity,
                    std::int16_t port) {
  abi::EventNote e{};
  // The header flags are 0, and note_id -1 leaves the note unidentified.
  e.header = {sizeof(abi::EventNote), time, abi::kCoreEventSpace, type, 0};
  e.note_id = -1;
  e.port_index = port;
  e.channel = channel;
  e.key = key;
  e.velocity = velocity;
  return e;
}

abi::EventMidi midi(std::uint32_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint16_t port) {
  abi::EventMidi e{};
  e.header = {sizeof(abi::EventMidi), time, abi::kCoreEventSpace, abi::kEventMidi, 0};
  e.port_index = port;
  e.data[0] = status;
  e.data[1] = d1;
  e.data[2] = d2;
  return e;
}

abi::EventParamValue param(std::uint32_t time, abi::clap_id id, double value) {
  abi::EventParamValue e{};
  e.header = {sizeof(abi::EventParamValue), time, abi::kCoreEventSpace, abi::kEventParamValue, 0};
  e.param_id = id;
  e.note_id = -1;
  // The chained assignment sets port_index, channel and key all to -1.
  e.port_index = e.channel = e.key = -1;
  e.value = value;
  return e;
}

}  // namespace test_host
