/*
 * Checks HeldKeys: that `down` reports whether another key was held, that a repeated key moves to
 * newest, that a full list evicts its oldest key, and that an empty list keeps the last released
 * key.
 */
#include "orvane-dsp/held_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvane_dsp::held_keys::HeldKeys;

// Copies the held keys from oldest to newest.
std::vector<int> contents(const HeldKeys& keys) {
  std::vector<int> out;
  for (std::size_t i = 0; i < keys.count(); ++i) out.push_back(keys[i]);
  return out;
}

TEST(HeldKeys, RepeatedKeyMovesToNewestAndReportsOthers) {
  HeldKeys keys;
  EXPECT_FALSE(keys.down(60));
  EXPECT_TRUE(keys.down(64));
  // 60 is removed and appended again, so the order becomes {64, 60} and 64 counts as another held
  // key.
  EXPECT_TRUE(keys.down(60));
  EXPECT_EQ(contents(keys), (std::vector<int>{64, 60}));
  EXPECT_EQ(keys.newest(), 60);
  keys.up(60);
  EXPECT_EQ(keys.newest(), 64);
  // Re-pressing the only held key: no other key was held.
  EXPECT_FALSE(keys.down(64));
}

TEST(HeldKeys, FullListDropsOldest) {
  HeldKeys keys;
  // Keys 0 to 16 are 17 presses into 16 places, so key 0 is dropped.
  for (int k = 0; k < 17; ++k) keys.down(static_cast<std::uint8_t>(k));
  ASSERT_EQ(keys.count(), HeldKeys::kCapacity);
  EXPECT_EQ(keys[0], 1);
  EXPECT_EQ(keys.newest(), 16);
}

TEST(HeldKeys, EmptyListRemembersLastReleasedKey) {
  HeldKeys keys;
  keys.down(60);
  keys.down(67);
  keys.up(60);
  keys.up(99);  // not held: no change
  EXPECT_EQ(contents(keys), (std::vector<int>{67}));
  keys.up(67);
  EXPECT_TRUE(keys.empty());
  // With the list empty, `newest` returns the first place, which `up` set to 67.
  EXPECT_EQ(keys.newest(), 67);
}

}  // namespace
