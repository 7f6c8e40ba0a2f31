/*
 * Holds the out-of-line word operations: a compare-exchange and an unsigned fetch-max on one
 * indexed word, the report for a bad index, and the creation of a shared run of zeroed words.
 */
#include "quillframe-bridge/words.h"

#include <cstdio>

#include "quillframe-base/check.h"

namespace quillframe_bridge::words {

CompareExchange WordSpan::compare_exchange(std::size_t index, std::uint32_t expected, std::uint32_t desired) {
  // On a mismatch the exchange overwrites previous with the word it found, so the result carries
  // the word actually seen.
  std::uint32_t previous = expected;
  const bool success =
      at(index).compare_exchange_strong(previous, desired, std::memory_order_acq_rel, std::memory_order_acquire);
  return {previous, success};
}

std::uint32_t WordSpan::fetch_max(std::size_t index, std::uint32_t word) {
  std::atomic<std::uint32_t>& target = at(index);
  std::uint32_t previous = target.load(std::memory_order_acquire);
  // Retries until the stored word is already at least word or the swap lands; for example, with 7
  // stored and word 5, the loop returns 7 and leaves the word untouched.
  while (previous < word &&
         !target.compare_exchange_weak(previous, word, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  return previous;
}

void WordSpan::out_of_range(std::size_t index) const {
  char message[96];
  std::snprintf(message, sizeof message, "word index %zu is out of range for %zu words", index, words_.size());
  quillframe_base::fail(message);
}

SharedWordRun SharedWordRun::zeroed(std::size_t len) {
  // Value-initialised: every word starts at 0.
  return SharedWordRun(std::shared_ptr<std::atomic<std::uint32_t>[]>(new std::atomic<std::uint32_t>[len]()), len);
}

}  // namespace quillframe_bridge::words
