/*
 * Runs the same operation tests against two shared-word implementations, a WordSpan over an array
 * of atomics and a SharedWordRun, through a SharedWords reference, then checks that SharedWordRun
 * copies share one set of words.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "quillframe-bridge/words.h"

using namespace quillframe_bridge::words;

namespace {

// Both implementations, each with 4 words.
struct SpanStore {
  std::array<std::atomic<std::uint32_t>, 4> backing{};
  WordSpan words{backing};
};
struct RunStore {
  SharedWordRun words = SharedWordRun::zeroed(4);
};

template <class Store>
class Words : public ::testing::Test {
 protected:
  Store store;
  SharedWords& words() { return store.words; }
};
using Stores = ::testing::Types<SpanStore, RunStore>;
TYPED_TEST_SUITE(Words, Stores);

}  // namespace

TYPED_TEST(Words, OperationsReturnThePreviousWord) {
  SharedWords& w = this->words();
  EXPECT_EQ(w.len(), 4u);
  EXPECT_FALSE(w.is_empty());
  EXPECT_EQ(w.load(3), 0u);

  w.store(0, 5);
  EXPECT_EQ(w.swap(0, 9), 5u);
  EXPECT_EQ(w.fetch_or(0, 0x10), 9u);
  EXPECT_EQ(w.load(0), 0x19u);

  w.store(1, 0xFFFFFFFFu);
  // Addition wraps modulo 2^32: 0xFFFFFFFF + 2 leaves 1.
  EXPECT_EQ(w.fetch_add(1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(w.load(1), 1u);

  // compare_exchange reports the word it found and whether it stored; the second call finds 7, not
  // 1, so nothing changes.
  EXPECT_EQ(w.compare_exchange(1, 1, 7), (CompareExchange{1, true}));
  EXPECT_EQ(w.compare_exchange(1, 1, 8), (CompareExchange{7, false}));
  EXPECT_EQ(w.load(1), 7u);

  // Unsigned order: 0x80000000 is above 3.
  w.store(2, 3);
  EXPECT_EQ(w.fetch_max(2, 0x80000000u), 3u);
  EXPECT_EQ(w.fetch_max(2, 4), 0x80000000u);
  EXPECT_EQ(w.load(2), 0x80000000u);

  std::array<std::uint32_t, 3> out{};
  // Reads words 1, 2 and 3 into the three-element array.
  w.load_range(1, out);
  EXPECT_EQ(out, (std::array<std::uint32_t, 3>{7, 0x80000000u, 0}));
}

TYPED_TEST(Words, IndexPastTheEndStops) {
  SharedWords& w = this->words();
  EXPECT_DEATH(w.load(4), "word index 4 is out of range for 4 words");
  EXPECT_DEATH(w.fetch_max(9, 1), "out of range");
  std::array<std::uint32_t, 2> out{};
  // Three plus two words reaches index 4, the first index out of range.
  EXPECT_DEATH(w.load_range(3, out), "word index 4 is out of range");
}

TEST(SharedWordRun, CopiesShareTheWordsAndKeepThemAlive) {
  auto boxed = std::make_unique<SharedWordRun>(SharedWordRun::zeroed(2));
  SharedWordRun copy = *boxed;
  boxed->store(1, 42);
  // The copy still reads 42 after the original is destroyed.
  boxed.reset();
  EXPECT_EQ(copy.load(1), 42u);
  EXPECT_TRUE(SharedWordRun::zeroed(0).is_empty());
}
