// The link between the editor (host main thread) and the audio side, built in
// one piece: the editor's end UiLink and the audio end EngineEnd share atomic
// value words, dirty bits, recovery flags, a single-producer single-consumer
// ring of EngineEvents and the telemetry block. Nothing locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "quillframe-bridge/event.h"
#include "quillframe-bridge/link.h"
#include "quillframe-bridge/spsc_ring.h"
#include "quillframe-bridge/telemetry.h"

namespace quillframe_bridge::native {

// What both ends share, for n parameters.
struct Shared {
  explicit Shared(std::span<const float> defaults, std::size_t ring_capacity);

  std::size_t n;
  std::unique_ptr<std::atomic<std::uint32_t>[]> ui_values;    // f32 bits, written by the editor
  std::unique_ptr<std::atomic<std::uint32_t>[]> host_values;  // f32 bits, written by the audio side
  std::unique_ptr<std::atomic<std::uint64_t>[]> dirty;        // bit i: host value i changed
  std::atomic<std::uint64_t> overflow{0};                     // events dropped on a full ring
  std::atomic<bool> resync{false};                            // the audio side must resend every value
  std::atomic<bool> reloaded{false};                          // a whole value set waits to be taken
  spsc::Ring<event::EngineEvent> ring;

  float ui_value(std::size_t i) const;
};

class UiLink final : public link::EngineLink {
 public:
  UiLink(std::shared_ptr<Shared> shared, telemetry::TelemetryReader reader)
      : shared_(std::move(shared)), reader_(std::move(reader)) {}

  void send(const event::EngineEvent& event) override;
  void poll_host(link::HostSink changed) override;
  void load(std::span<const float> values) override;
  telemetry::TelemetryReader* telemetry() override { return &reader_; }

  std::uint64_t overflow_count() const { return shared_->overflow.load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<Shared> shared_;
  telemetry::TelemetryReader reader_;
};

class EngineEnd {
 public:
  EngineEnd(std::shared_ptr<Shared> shared, std::span<const float> defaults, telemetry::TelemetryTap tap);

  std::size_t param_count() const { return shared_->n; }

  // A value that came from the host: kept locally and published to the editor.
  void publish_host(std::uint32_t index, float value);
  // The value the engine must start from: the editor's reloaded value while a
  // whole-state load is pending, else the local copy. Leaves the flag set.
  float seed(std::uint32_t index) const;
  // set_param of every seed value in order, then reset.
  template <class E>
  void seed_engine(E& engine) const {
    for (std::uint32_t i = 0; i < shared_->n; ++i) engine.set_param(i, seed(i));
    engine.reset();
  }

  std::uint64_t overflow_count() const { return shared_->overflow.load(std::memory_order_relaxed); }

  // The drain's primitives, used by the frame's link.
  bool take_reloaded() { return shared_->reloaded.exchange(false, std::memory_order_acq_rel); }
  bool take_resync() { return shared_->resync.exchange(false, std::memory_order_acq_rel); }
  std::optional<event::EngineEvent> pop() { return shared_->ring.pop(); }
  void discard_queue() { shared_->ring.clear(); }
  float ui_value(std::size_t i) const { return shared_->ui_value(i); }
  float local(std::size_t i) const;
  void set_local(std::size_t i, float value);

  telemetry::TelemetryTap& tap() { return tap_; }

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<float[]> local_;
  telemetry::TelemetryTap tap_;
};

// Both ends over the n defaults, a ring of `ring_capacity` events and a
// telemetry block for frames of up to `frame` words.
std::pair<UiLink, EngineEnd> bridge_with_frame(std::span<const float> defaults, std::size_t ring_capacity,
                                               std::size_t frame);
std::pair<UiLink, EngineEnd> bridge(std::span<const float> defaults, std::size_t ring_capacity);

}  // namespace quillframe_bridge::native
