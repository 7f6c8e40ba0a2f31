/*
 * Tests the single-producer single-consumer ring alone and across two threads, then checks that
 * host values published from one thread through a native bridge all reach the polling side.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "quillframe-bridge/native.h"
#include "quillframe-bridge/spsc_ring.h"

namespace {

using quillframe_bridge::spsc::Ring;

TEST(SpscRing, HoldsExactlyItsCapacityInOrder) {
  Ring<int> ring(3);
  EXPECT_TRUE(ring.push(1));
  EXPECT_TRUE(ring.push(2));
  EXPECT_TRUE(ring.push(3));
  EXPECT_FALSE(ring.push(4));
  EXPECT_EQ(ring.pop(), 1);
  EXPECT_TRUE(ring.push(5));  // wraps around
  EXPECT_EQ(ring.pop(), 2);
  EXPECT_EQ(ring.pop(), 3);
  EXPECT_EQ(ring.pop(), 5);
  EXPECT_EQ(ring.pop(), std::nullopt);
  ring.push(6);
  ring.clear();
  EXPECT_EQ(ring.pop(), std::nullopt);
}

// A slot whose two halves must always agree: a torn read shows.
struct Pair {
  std::uint64_t a, b;
};

TEST(SpscRing, ConcurrentStreamArrivesWholeAndInOrder) {
  constexpr std::uint64_t kCount = 200000;
  // 200000 items through 64 slots force the producer to meet a full ring and retry many times.
  Ring<Pair> ring(64);
  std::thread producer([&] {
    for (std::uint64_t i = 0; i < kCount;)
      if (ring.push({i, ~i})) ++i;
  });
  std::uint64_t next = 0;
  bool whole = true;
  while (next < kCount) {
    if (auto p = ring.pop()) {
      // Any torn, lost or reordered item turns whole false for good.
      whole = whole && p->a == next && p->b == ~next;
      ++next;
    }
  }
  producer.join();
  EXPECT_TRUE(whole);
  EXPECT_EQ(ring.pop().has_value(), false);
}

TEST(NativeLink, HostValuesPublishedDuringPollsAreNeverLost) {
  std::vector<float> defaults(130, 0.0f);
  auto [ui, end] = quillframe_bridge::native::bridge_with_frame(defaults, 16, 0);
  constexpr int kSteps = 20000;
  std::thread audio([&end = end] {
    for (int s = 1; s <= kSteps; ++s) end.publish_host(static_cast<std::uint32_t>(s % 130), static_cast<float>(s));
  });
  std::vector<float> seen(130, 0.0f);
  auto take = [&](std::uint32_t i, float v) {
    // Values for each index only rise, so keeping the largest gives the last one published.
    if (v > seen[i]) seen[i] = v;
  };
  // These polls race the publisher; the final poll after join must catch whatever they missed.
  for (int k = 0; k < 2000; ++k) ui.poll_host(take);
  audio.join();
  ui.poll_host(take);
  // The last value of every index was seen, at the latest by the final poll.
  for (int s = kSteps - 129; s <= kSteps; ++s) EXPECT_EQ(seen[s % 130], static_cast<float>(s));
}

}  // namespace
