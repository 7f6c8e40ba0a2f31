/*
 * Tests Stack, the per-note slot, by building it directly with a neutral patch rather than through
 * Synth. It checks that start always takes kStartDraws draws from the shared generator, and that
 * stack_phase scales the members' random start phases. It checks what a restart of a Stolen slot
 * keeps and resets. It also checks the pan and velocity gain laws.
 */
#include "brontalune/engine/stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "voice_test_patch.h"

namespace {

using namespace brontalune_engine::synth;
using voice_test::neutral_patch;

// Control rate is one tick per 64 samples at 48 kHz, which is 750 ticks per second.
constexpr float kControlRate = 48000.0f / 64.0f;

TEST(Stack, EveryStartDrawsSixteenPhasesWhateverTheWidth) {
  for (std::uint64_t width = 1; width <= 8; ++width) {
    Patch patch = neutral_patch();
    patch.width = width;
    patch.stack_phase = 1.0f;
    Stack stack(1, 0, kControlRate);
    std::uint64_t generator = 0x5DEECE66D1CE4E5Bull;
    std::uint64_t expected = generator;
    // expected is stepped by hand with draw_unit, so the generator after start must sit exactly
    // kStartDraws draws on for every width from 1 to 8.
    for (std::size_t i = 0; i < kStartDraws; ++i) draw_unit(expected);
    stack.start(patch, 60, 1.0f, generator);
    EXPECT_EQ(generator, expected) << "width " << width;
    // A second start on the now held slot draws the same number again.
    stack.state = SlotState::Stolen;
    for (std::size_t i = 0; i < kStartDraws; ++i) draw_unit(expected);
    stack.start(patch, 62, 1.0f, generator);
    EXPECT_EQ(generator, expected) << "width " << width;
  }
}

TEST(Stack, StackPhaseScalesTheRandomStartPhases) {
  Patch patch = neutral_patch();
  patch.width = 4;
  for (float stack_phase : {0.0f, 1.0f}) {
    patch.stack_phase = stack_phase;
    Stack stack(1, 0, kControlRate);
    std::uint64_t generator = 0x5DEECE66D1CE4E5Bull;
    stack.start(patch, 60, 1.0f, generator);
    std::set<std::uint32_t> phases;
    for (std::size_t k = 0; k < 4; ++k) {
      // Only the first width members are flagged to start; the rest stay 0.
      EXPECT_EQ(stack.start_flags[0][k], 1u);
      phases.insert(stack.start_phases[0][k]);
      phases.insert(stack.start_phases[1][k]);
    }
    for (std::size_t k = 4; k < kMembers; ++k) EXPECT_EQ(stack.start_flags[0][k], 0u);
    if (stack_phase == 0.0f) {
      // With stack_phase 0 every start phase on both oscillators is 0; with 1 the 4 members times
      // 2 oscillators give 8 distinct phases.
      EXPECT_EQ(phases, std::set<std::uint32_t>{0});
    } else {
      EXPECT_EQ(phases.size(), 8u);
    }
    // Member positions spread from -1 to 1 across the width, and at width 4 member_scale is 0.5,
    // that is 1 / sqrt(4).
    EXPECT_FLOAT_EQ(stack.positions[0], -1.0f);
    EXPECT_FLOAT_EQ(stack.positions[3], 1.0f);
    EXPECT_FLOAT_EQ(stack.member_scale, 0.5f);
  }
}

TEST(Stack, ReusedStolenSlotKeepsRunningMembersAndItsLoudness) {
  Patch patch = neutral_patch();
  patch.width = 2;
  Stack stack(1, 0, kControlRate);
  std::uint64_t generator = 1;
  stack.start(patch, 60, 1.0f, generator);
  stack.state = SlotState::Stolen;
  stack.amp.level = 0.8f;
  stack.gains[0] = {0.4f, 0.8f};
  stack.fade = 0.5f;
  // Width 3 now: members 0 and 1 keep running, member 2 starts.
  patch.width = 3;
  stack.start(patch, 64, 1.0f, generator);
  EXPECT_EQ(stack.start_flags[0][0], 0u);
  EXPECT_EQ(stack.start_flags[0][1], 0u);
  EXPECT_EQ(stack.start_flags[0][2], 1u);
  // The restart halves the loudness: level 0.8 becomes 0.4, and gains 0.4 and 0.8 become 0.2 and
  // 0.4. Fade returns to 1, and the slot is Held again under the new key.
  EXPECT_FLOAT_EQ(stack.amp.level, 0.4f);
  EXPECT_FLOAT_EQ(stack.gains[0].previous, 0.2f);
  EXPECT_FLOAT_EQ(stack.gains[0].current, 0.4f);
  EXPECT_FLOAT_EQ(stack.fade, 1.0f);
  EXPECT_EQ(stack.state, SlotState::Held);
  EXPECT_EQ(stack.key, 64);

  // Width 1 on a reused slot: member 0 is not restarted.
  stack.state = SlotState::Stolen;
  patch.width = 1;
  stack.start(patch, 65, 1.0f, generator);
  EXPECT_EQ(stack.start_flags[0][0], 0u);
  // Neither oscillator's member 0 is flagged, so a width-1 restart keeps the running member.
  EXPECT_EQ(stack.start_flags[1][0], 0u);
}

TEST(VoiceGains, PanAndVelocityLaws) {
  // Both sides' squares always sum to 2, as in 1 + 1 and sqrt(2)^2 + 0. The pan of -3 gives the
  // same pair as a full left.
  EXPECT_EQ(pan_gains(0.0f), (StereoGains{1.0f, 1.0f}));
  EXPECT_EQ(pan_gains(-3.0f), (StereoGains{std::sqrt(2.0f), 0.0f}));
  EXPECT_EQ(pan_gains(1.0f), (StereoGains{0.0f, std::sqrt(2.0f)}));
  // The expected values fit gain = 1 - a * (1 - c), with a the second argument. c is the third
  // argument on the linear curve and its square on the other, and NaN counts as 0: for example 1 -
  // 0.5 * (1 - 0.25) = 0.625.
  EXPECT_FLOAT_EQ(velocity_gain(false, 1.0f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(velocity_gain(true, 1.0f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(velocity_gain(true, 0.5f, 0.5f), 0.625f);
  EXPECT_FLOAT_EQ(velocity_gain(false, 0.0f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(velocity_gain(false, 1.0f, std::nanf("")), 0.0f);
}

}  // namespace
