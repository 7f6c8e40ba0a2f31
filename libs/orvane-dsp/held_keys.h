// The keys held down for solo play, oldest first, at most 16. An empty list
// still remembers the last key released in its first place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvane_dsp::held_keys {

class HeldKeys {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Moves `key` to the newest place (dropping the oldest when full). True
  // when another key was already held.
  bool down(std::uint8_t key) {
    remove(key);
    if (count_ == kCapacity) remove_at(0);
    const bool others = count_ > 0;
    keys_[count_++] = key;
    return others;
  }

  // Forgets `key`. When the list becomes empty its first place keeps the
  // released key.
  void up(std::uint8_t key) {
    if (remove(key) && count_ == 0) keys_[0] = key;
  }

  void clear() { count_ = 0; }
  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The newest held key, or the first place of an empty list.
  std::uint8_t newest() const { return count_ > 0 ? keys_[count_ - 1] : keys_[0]; }
  std::uint8_t first() const { return keys_[0]; }
  std::uint8_t operator[](std::size_t i) const { return keys_[i]; }

 private:
  bool remove(std::uint8_t key) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (keys_[i] == key) {
        remove_at(i);
        return true;
      }
    }
    return false;
  }
  void remove_at(std::size_t i) {
    for (; i + 1 < count_; ++i) keys_[i] = keys_[i + 1];
    --count_;
  }

  std::array<std::uint8_t, kCapacity> keys_{};
  std::size_t count_ = 0;
};

}  // namespace orvane_dsp::held_keys
