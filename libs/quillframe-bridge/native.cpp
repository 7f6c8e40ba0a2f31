/*
 * Implements both ends of the lock-free link. The editor's UiLink writes parameter values into
 * shared atomic words and queues events on the ring. The audio-side EngineEnd keeps a private copy
 * of the values, publishes host changes as value words plus dirty bits, and chooses the value that
 * seeds the engine. The resync flag is raised when the ring drops an event, and the reloaded flag
 * when a whole value set is loaded. bridge_with_frame builds the Shared block and a telemetry pair
 * and gives one end to each side.
 */
#include "quillframe-bridge/native.h"

#include <bit>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace quillframe_bridge::native {

namespace num = quillframe_base::num;

// dirty holds one bit per parameter, rounded up to whole 64-bit words: 100 parameters need (100 +
// 63) / 64 = 2 words.
Shared::Shared(std::span<const float> defaults, std::size_t ring_capacity)
    : n(defaults.size()),
      ui_values(std::make_unique<std::atomic<std::uint32_t>[]>(defaults.size())),
      host_values(std::make_unique<std::atomic<std::uint32_t>[]>(defaults.size())),
      dirty(std::make_unique<std::atomic<std::uint64_t>[]>((defaults.size() + 63) / 64)),
      ring(ring_capacity) {
  for (std::size_t i = 0; i < n; ++i) {
    ui_values[i].store(num::bits(defaults[i]), std::memory_order_relaxed);
    host_values[i].store(num::bits(defaults[i]), std::memory_order_relaxed);
  }
  for (std::size_t w = 0; w < (n + 63) / 64; ++w) dirty[w].store(0, std::memory_order_relaxed);
}

float Shared::ui_value(std::size_t i) const {
  quillframe_base::check(i < n, "parameter index out of range");
  return num::from_bits(ui_values[i].load(std::memory_order_acquire));
}

void UiLink::send(const event::EngineEvent& event) {
  if (event.tag == event::EngineEvent::Tag::SetParam) {
    quillframe_base::check(event.index < shared_->n, "parameter index out of range");
    // The value word goes first, so a dropped event is made good by a resync.
    shared_->ui_values[event.index].store(num::bits(event.value), std::memory_order_release);
  }
  // A failed push only counts the drop and raises resync; a SetParam value is already in
  // ui_values, so the audio side can recover it from there.
  if (!shared_->ring.push(event)) {
    shared_->overflow.fetch_add(1, std::memory_order_relaxed);
    shared_->resync.store(true, std::memory_order_release);
  }
}

void UiLink::poll_host(link::HostSink changed) {
  const std::size_t words = (shared_->n + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) {
    // Exchange before reading the values: a value published meanwhile sets its
    // bit again and is reported by the next poll.
    std::uint64_t bits = shared_->dirty[w].exchange(0, std::memory_order_acq_rel);
    while (bits != 0) {
      // countr_zero finds the lowest set bit and bits &= bits - 1 clears it, so each changed
      // parameter is reported once, in ascending order; bits 0b1010 in word 1 report indices 65
      // and 67.
      const unsigned bit = static_cast<unsigned>(std::countr_zero(bits));
      bits &= bits - 1;
      const std::size_t index = w * 64 + bit;
      changed(static_cast<std::uint32_t>(index),
              num::from_bits(shared_->host_values[index].load(std::memory_order_acquire)));
    }
  }
}

void UiLink::load(std::span<const float> values) {
  // Values past n are ignored and missing ones leave the old words in place; the flag is stored
  // after them, so a reader that acquires it sees every value.
  const std::size_t count = values.size() < shared_->n ? values.size() : shared_->n;
  for (std::size_t i = 0; i < count; ++i)
    shared_->ui_values[i].store(num::bits(values[i]), std::memory_order_release);
  shared_->reloaded.store(true, std::memory_order_release);
}

EngineEnd::EngineEnd(std::shared_ptr<Shared> shared, std::span<const float> defaults, telemetry::TelemetryTap tap)
    : shared_(std::move(shared)), local_(std::make_unique<float[]>(defaults.size())), tap_(std::move(tap)) {
  for (std::size_t i = 0; i < defaults.size(); ++i) local_[i] = defaults[i];
}

float EngineEnd::local(std::size_t i) const {
  quillframe_base::check(i < shared_->n, "parameter index out of range");
  return local_[i];
}

void EngineEnd::set_local(std::size_t i, float value) {
  quillframe_base::check(i < shared_->n, "parameter index out of range");
  local_[i] = value;
}

void EngineEnd::publish_host(std::uint32_t index, float value) {
  quillframe_base::check(index < shared_->n, "parameter index out of range");
  local_[index] = value;
  // The value is visible before its dirty bit.
  shared_->host_values[index].store(num::bits(value), std::memory_order_release);
  // fetch_or keeps bits from earlier publishes that the editor has not polled yet; index 70 sets
  // bit 6 of word 1.
  shared_->dirty[index / 64].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_acq_rel);
}

float EngineEnd::seed(std::uint32_t index) const {
  if (shared_->reloaded.load(std::memory_order_acquire)) return shared_->ui_value(index);
  return local(index);
}

std::pair<UiLink, EngineEnd> bridge_with_frame(std::span<const float> defaults, std::size_t ring_capacity,
                                               std::size_t frame) {
  auto shared = std::make_shared<Shared>(defaults, ring_capacity);
  auto [tap, reader] = telemetry::telemetry_with_frame(frame);
  return {UiLink(shared, std::move(reader)), EngineEnd(shared, defaults, std::move(tap))};
}

std::pair<UiLink, EngineEnd> bridge(std::span<const float> defaults, std::size_t ring_capacity) {
  return bridge_with_frame(defaults, ring_capacity, 0);
}

}  // namespace quillframe_bridge::native
