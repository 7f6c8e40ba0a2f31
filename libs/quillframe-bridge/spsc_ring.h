// A wait-free single-producer single-consumer ring of trivially copyable
// values. The producer publishes its write position with release order after
// the slot is written; the consumer reads it with acquire order, so a popped
// slot is always completely written. Full when `capacity` values are queued.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>

#include "quillframe-base/check.h"

namespace quillframe_bridge::spsc {

template <class T>
class Ring {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit Ring(std::size_t capacity)
      : capacity_(capacity), slots_(std::make_unique<T[]>(capacity + 1)) {
    quillframe_base::check(capacity > 0, "a ring needs at least one slot");
  }

  std::size_t capacity() const { return capacity_; }

  // Producer side. False when the ring is full; the value is not queued.
  bool push(const T& value) {
    const std::size_t w = write_.load(std::memory_order_relaxed);
    const std::size_t next = w == capacity_ ? 0 : w + 1;
    if (next == read_.load(std::memory_order_acquire)) return false;
    slots_[w] = value;
    write_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. None when the ring is empty.
  std::optional<T> pop() {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
    T value = slots_[r];
    read_.store(r == capacity_ ? 0 : r + 1, std::memory_order_release);
    return value;
  }

  // Consumer side: drops everything queued now.
  void clear() {
    while (pop()) {
    }
  }

 private:
  // One slot more than the capacity tells full from empty.
  const std::size_t capacity_;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<std::size_t> write_{0};
  alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace quillframe_bridge::spsc
