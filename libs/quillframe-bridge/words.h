// Stores of atomic 32-bit words shared between one writer thread and one
// reader thread. Stores are release, loads acquire and read-modify-writes
// acquire-release, so a reader that sees a word also sees every word the
// writer stored before it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillframe_bridge::words {

struct CompareExchange {
  std::uint32_t previous = 0;
  bool success = false;  // previous equalled the expected word and was replaced

  friend bool operator==(const CompareExchange&, const CompareExchange&) = default;
};

// An index at or beyond len() stops with an assertion.
class SharedWords {
 public:
  virtual ~SharedWords() = default;

  virtual std::size_t len() const = 0;
  virtual std::uint32_t load(std::size_t index) const = 0;
  virtual void store(std::size_t index, std::uint32_t word) = 0;
  virtual std::uint32_t swap(std::size_t index, std::uint32_t word) = 0;
  virtual std::uint32_t fetch_or(std::size_t index, std::uint32_t word) = 0;
  // Wrapping.
  virtual std::uint32_t fetch_add(std::size_t index, std::uint32_t word) = 0;
  virtual CompareExchange compare_exchange(std::size_t index, std::uint32_t expected,
                                           std::uint32_t desired) = 0;
  virtual bool is_empty() const { return len() == 0; }
  // The word becomes the larger of the two as unsigned integers; for the bits
  // of non-negative floats that is the larger float.
  virtual std::uint32_t fetch_max(std::size_t index, std::uint32_t word) = 0;
  // out[k] := load(start + k).
  virtual void load_range(std::size_t start, std::span<std::uint32_t> out) const {
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = load(start + k);
  }
};

// The boxed words a telemetry reader holds.
using ReaderWords = std::unique_ptr<SharedWords>;

// A plain run of atomic words owned elsewhere.
class WordSpan : public SharedWords {
 public:
  explicit WordSpan(std::span<std::atomic<std::uint32_t>> words) : words_(words) {}

  std::size_t len() const final { return words_.size(); }
  std::uint32_t load(std::size_t index) const final { return at(index).load(std::memory_order_acquire); }
  void store(std::size_t index, std::uint32_t word) final { at(index).store(word, std::memory_order_release); }
  std::uint32_t swap(std::size_t index, std::uint32_t word) final {
    return at(index).exchange(word, std::memory_order_acq_rel);
  }
  std::uint32_t fetch_or(std::size_t index, std::uint32_t word) final {
    return at(index).fetch_or(word, std::memory_order_acq_rel);
  }
  std::uint32_t fetch_add(std::size_t index, std::uint32_t word) final {
    return at(index).fetch_add(word, std::memory_order_acq_rel);
  }
  CompareExchange compare_exchange(std::size_t index, std::uint32_t expected, std::uint32_t desired) final;
  std::uint32_t fetch_max(std::size_t index, std::uint32_t word) final;

 private:
  std::atomic<std::uint32_t>& at(std::size_t index) const {
    if (index >= words_.size()) [[unlikely]]
      out_of_range(index);
    return words_[index];
  }
  [[noreturn]] void out_of_range(std::size_t index) const;

  std::span<std::atomic<std::uint32_t>> words_;
};

// A reference-counted run of atomic words: copies share the same words, which
// live as long as the longest-lived copy.
class SharedWordRun final : public WordSpan {
 public:
  // len words, all 0.
  static SharedWordRun zeroed(std::size_t len);

 private:
  SharedWordRun(std::shared_ptr<std::atomic<std::uint32_t>[]> run, std::size_t len)
      : WordSpan({run.get(), len}), run_(std::move(run)) {}

  std::shared_ptr<std::atomic<std::uint32_t>[]> run_;
};

}  // namespace quillframe_bridge::words
