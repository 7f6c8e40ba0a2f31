/*
 * Checks the ring capacity that ModDelayLine derives from a delay length, that its resonator banks
 * have poles inside the unit circle, that jitter amount is clamped, and that clear resets state
 * while keeping settings. It also checks InterleavedRing's frame layout and wraparound.
 */
#include "orvane-dsp/delay_line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orvane-dsp/interleaved_ring.h"

namespace {

using orvane_dsp::fx::delay_line::ModDelayLine;

TEST(ModDelayLine, CapacityCoversTheLongestDelayPlusTwoSamples) {
  struct Case {
    float seconds, rate;
    std::size_t capacity;
  };
  // The capacity is the next power of two at or above the delay in samples plus 2. 1 s gives
  // 48002, so 65536; 0.01 s gives 482, so 512; 1022 samples plus 2 is exactly 1024; 0 s gives 2.
  for (const Case c : {Case{1.0f, 48000.0f, 65536}, Case{0.01f, 48000.0f, 512},
                       Case{1024.0f / 48000.0f - 2.0f / 48000.0f, 48000.0f, 1024}, Case{0.0f, 48000.0f, 2}}) {
    const ModDelayLine line(c.seconds, c.rate);
    EXPECT_EQ(line.ring.capacity(), c.capacity) << c.seconds;
    EXPECT_EQ(line.ring.buffer.size(), c.capacity);
  }
}

TEST(ModDelayLine, ResonatorBanksAreStableAndClearKeepsSettings) {
  ModDelayLine line(0.1f, 48000.0f);
  for (const auto& b : line.banks) {
    EXPECT_GT(b.a2, 0.0f);
    EXPECT_LT(b.a2, 1.0f);  // poles inside the unit circle
  }
  EXPECT_NEAR(line.banks[0].a2, std::exp(-2.0 * 30000.0 / 48000.0), 1e-6);
  line.set_jitter_amount(2.0f);
  EXPECT_EQ(line.jitter_amount, 1.0f);
  line.set_jitter_amount(-1.0f);
  EXPECT_EQ(line.jitter_amount, 0.0f);
  line.set_jitter_amount(0.25f);
  line.ring.buffer[5] = 1.0f;
  line.ring.write = 5;
  line.banks[1].y1 = 0.5f;
  // 0.1 s at 48 kHz is 4800 + 2 samples, so the capacity is 8192.
  EXPECT_EQ(line.ring.debug(), "DelayBuffer { capacity: 8192, write: 5 }");
  line.clear();
  EXPECT_EQ(line.ring.buffer[5], 0.0f);
  EXPECT_EQ(line.ring.write, 0u);
  EXPECT_EQ(line.banks[1].y1, 0.0f);
  EXPECT_EQ(line.jitter_amount, 0.25f);
}

TEST(InterleavedRing, FramesAreContiguousAndAgesCountBack) {
  orvane_dsp::fx::reverb::InterleavedRing<4> ring(8);
  // `next_frame` advances before returning, so frame n lands at index n mod 8 and ten writes leave
  // `write` at 2. Age 0 is frame 10 (giving 103), age 7 is frame 3 (31), and age 8 wraps back to
  // frame 10 (101).
  for (int n = 1; n <= 10; ++n) {
    float* f = ring.next_frame();
    for (int j = 0; j < 4; ++j) f[j] = static_cast<float>(10 * n + j);
  }
  EXPECT_EQ(ring.at(0, 3), 103.0f);
  EXPECT_EQ(ring.at(7, 1), 31.0f);
  EXPECT_EQ(ring.at(8, 1), 101.0f);  // wraps at the capacity
  EXPECT_EQ(ring.debug(), "InterleavedRing { capacity: 8, write: 2 }");
}

}  // namespace
