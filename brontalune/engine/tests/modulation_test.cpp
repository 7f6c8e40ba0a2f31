/*
 * Tests the control-rate modulation pieces on their own. These are the ADSR envelope's stage
 * timings, sustain tracking, retrigger and scaling; the LFO shapes, start phases, synced rates,
 * rate limits, sample-and-hold values and delay factor; and how morph lanes sum and clamp.
 * Envelopes and LFOs are stepped at kDt, one tick per 64 samples at 48 kHz, so times convert to
 * ticks at 750 per second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brontalune/engine/envelope.h"
#include "brontalune/engine/lfo.h"
#include "brontalune/engine/morph.h"
#include "quillframe-base/numeric.h"

namespace {

using namespace brontalune_engine::envelope;
using namespace brontalune_engine::lfo;
using brontalune_engine::morph::MorphSettings;
namespace num = quillframe_base::num;

constexpr float kDt = 64.0f / 48000.0f;  // 750 ticks per second

// Ticks until the envelope leaves `stage`, counting the tick that leaves it.
int ticks_in(Adsr& env, const EnvSettings& s, Stage stage, int limit = 100000) {
  int n = 0;
  // The limit stops the loop for a stage that never ends, such as Sustain.
  while (env.stage == stage && n < limit) {
    env.step(s, kDt);
    ++n;
  }
  return n;
}

TEST(Envelope, ExponentialStageTimings) {
  // Attack 1 s, decay 1 s, sustain 0.3, release 1 s, exponential shape.
  const EnvSettings s{1.0f, 1.0f, 0.3f, 1.0f, Shape::Exp};
  Adsr env{0.0f, Stage::Attack};
  // Reaches 1 at the attack time; single-precision steps may need one tick more.
  const int attack = ticks_in(env, s, Stage::Attack);
  EXPECT_GE(attack, 750);
  EXPECT_LE(attack, 751);
  EXPECT_EQ(env.level, 1.0f);
  EXPECT_EQ(env.stage, Stage::Decay);
  // Decay: time constant decay / 5.
  for (int i = 0; i < 750; ++i) env.step(s, kDt);
  EXPECT_NEAR(env.level - 0.3f, 0.7f * std::exp(-5.0f), 1e-4);
  ticks_in(env, s, Stage::Decay);
  EXPECT_EQ(env.level, 0.3f);
  EXPECT_EQ(env.stage, Stage::Sustain);
  // Release from 1 to -80 dB takes ln(10^4) / 5 of the release time.
  env = {1.0f, Stage::Release};
  const int release = ticks_in(env, s, Stage::Release);
  // ln(10^4) / 5 × 750 ≈ 1381.6 ticks.
  EXPECT_NEAR(release, std::log(1e4) / 5.0 * 750.0, 1.0);
  EXPECT_EQ(env.level, 0.0f);
  EXPECT_EQ(env.stage, Stage::Idle);
}

TEST(Envelope, LinearStageTimings) {
  // A 0.2 s attack is 150 ticks. A 2 s release falls from 0.5 to 0 in half of that, 750 ticks.
  const EnvSettings s{0.2f, 1.0f, 0.5f, 2.0f, Shape::Lin};
  Adsr env{0.0f, Stage::Attack};
  const int attack = ticks_in(env, s, Stage::Attack);
  EXPECT_GE(attack, 150);
  EXPECT_LE(attack, 151);
  // The decay time covers the whole range: 0.5 s to fall from 1 to 0.5.
  EXPECT_NEAR(ticks_in(env, s, Stage::Decay), 375, 1);
  EXPECT_EQ(env.level, 0.5f);
  // Sustain never ends on its own, so the count stops at the limit of 10.
  EXPECT_NEAR(ticks_in(env, s, Stage::Sustain, 10), 10, 0);
  env.stage = Stage::Release;
  EXPECT_NEAR(ticks_in(env, s, Stage::Release), 750, 1);
  EXPECT_EQ(env.level, 0.0f);
}

TEST(Envelope, ZeroTimesCompleteInOneTick) {
  for (Shape shape : {Shape::Lin, Shape::Exp}) {
    // With every time zero, each stage must finish in a single tick in both shapes, and Idle must
    // stay Idle.
    const EnvSettings s{0.0f, 0.0f, 0.4f, 0.0f, shape};
    Adsr env{0.0f, Stage::Attack};
    env.step(s, kDt);
    EXPECT_EQ(env.stage, Stage::Decay);
    EXPECT_EQ(env.level, 1.0f);
    env.step(s, kDt);
    EXPECT_EQ(env.stage, Stage::Sustain);
    EXPECT_EQ(env.level, 0.4f);
    env.stage = Stage::Release;
    env.step(s, kDt);
    EXPECT_EQ(env.stage, Stage::Idle);
    EXPECT_EQ(env.level, 0.0f);
    env.step(s, kDt);
    EXPECT_EQ(env.stage, Stage::Idle);
  }
}

TEST(Envelope, SustainFollowsAndRetriggerResumesFromLevel) {
  EnvSettings s{0.5f, 0.1f, 0.6f, 1.0f, Shape::Exp};
  Adsr env{0.6f, Stage::Sustain};
  s.sustain = 0.25f;
  // In Sustain the level jumps to a changed sustain on the next tick.
  EXPECT_EQ(env.step(s, kDt), 0.25f);
  s.sustain = 7.0f;  // clamped
  EXPECT_EQ(env.step(s, kDt), 1.0f);

  env = {0.0f, Stage::Release};
  env.level = 0.4f;
  // The attack rises from 0.4, not from 0, and one tick of a 0.5 s attack stays below 0.5.
  env.stage = Stage::Attack;  // retrigger keeps the level
  const float next = env.step(s, kDt);
  EXPECT_GT(next, 0.4f);
  EXPECT_LT(next, 0.5f);

  env.level = 0.8f;
  // Factors are held to 0 to 1: 0.5 halves the level, 3 leaves it, -1 gives 0.
  env.scale(0.5f);
  EXPECT_EQ(env.level, 0.4f);
  env.scale(3.0f);
  EXPECT_EQ(env.level, 0.4f);
  env.scale(-1.0f);
  EXPECT_EQ(env.level, 0.0f);
}

TEST(Lfo, ShapesAndStartPhases) {
  struct Case {
    LfoShape shape;
    float p, value;
  };
  const Case cases[] = {
      {LfoShape::Sine, 0.25f, 1.0f},     {LfoShape::Sine, 0.75f, -1.0f},   {LfoShape::Sine, 0.5f, 0.0f},
      {LfoShape::Tri, 0.5f, 1.0f},       {LfoShape::Tri, 0.0f, -1.0f},     {LfoShape::SawUp, 0.75f, 0.5f},
      {LfoShape::SawDown, 0.75f, -0.5f}, {LfoShape::Square, 0.49f, 1.0f},  {LfoShape::Square, 0.5f, -1.0f},
      {LfoShape::SampleHold, 0.3f, 0.7f},
  };
  // SampleHold returns the held value passed in, 0.7. Square is high up to just below 0.5 and low
  // from 0.5.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(shape_value(c.shape, c.p, 0.7f), c.value) << shape_label(c.shape);
  for (LfoShape shape : {LfoShape::Sine, LfoShape::Tri, LfoShape::SawUp, LfoShape::SawDown}) {
    // Each continuous shape starts where its value is 0.
    EXPECT_EQ(shape_value(shape, start_phase(shape), 0.0f), 0.0f) << shape_label(shape);
  }
  // The parabolic sine stays within -1..1 and is odd around p = 0.5.
  for (int i = 0; i <= 1000; ++i) {
    const float p = i / 1000.0f;
    const float v = shape_value(LfoShape::Sine, p, 0.0f);
    ASSERT_LE(std::fabs(v), 1.0f);
    ASSERT_NEAR(v, -shape_value(LfoShape::Sine, 1.0f - p, 0.0f), 1e-6);
  }
  EXPECT_STREQ(shape_label(LfoShape::SawDown), "Saw-");
  EXPECT_STREQ(shape_label(LfoShape::SampleHold), "S&H");
}

TEST(Lfo, TempoSyncUsesTheDivisionTable) {
  LfoSettings s;
  s.rate = 3.5f;
  // Without sync the rate is used as is.
  EXPECT_EQ(s.hz(120.0f), 3.5f);
  s.sync = true;
  s.division = 6;  // "1/4", one beat
  // Synced rate is tempo / 60 / beats: 120 / 60 / 1 = 2 Hz; four beats give 0.5 Hz.
  EXPECT_FLOAT_EQ(s.hz(120.0f), 2.0f);
  s.division = 0;  // "1/1", four beats
  EXPECT_FLOAT_EQ(s.hz(120.0f), 0.5f);
  s.division = 99;  // past the table: the last row, "1/32T"
  // The last row lasts 1/12 of a beat, a 32nd-note triplet.
  EXPECT_EQ(s.hz(120.0f), 120.0f / 60.0f / 0.083333336f);
}

TEST(Lfo, RateLimitsAndSampleAndHold) {
  Lfo lfo;
  // Rates are held to at most 40 Hz, so one tick advances the phase by 40 / 750.
  lfo.step(1000.0f, LfoShape::Tri);
  EXPECT_FLOAT_EQ(lfo.phase, 40.0f / 750.0f);
  lfo.phase = 0.0f;
  // Zero and NaN rates fall to the floor of 0.001 Hz.
  lfo.step(0.0f, LfoShape::Tri);
  EXPECT_FLOAT_EQ(lfo.phase, 0.001f / 750.0f);
  lfo.phase = 0.0f;
  lfo.step(NAN, LfoShape::Tri);
  EXPECT_FLOAT_EQ(lfo.phase, 0.001f / 750.0f);

  // Held values change exactly at the wraps and come from the generator.
  Lfo sh;
  sh.phase = 0.0f;
  // Bit patterns of the first three held values drawn at the wraps.
  const std::uint32_t expected[] = {0x3f4fd4e3u, 0xbf6a1472u, 0xbeb76cedu};
  int wraps = 0;
  float last = sh.held;
  for (int tick = 0; tick < 3 * 75; ++tick) {  // 10 Hz at 750 ticks/s: a wrap every 75 ticks
    const float before = sh.phase;
    const float v = sh.step(10.0f, LfoShape::SampleHold);
    EXPECT_EQ(v, sh.held);
    // A phase lower than before marks a wrap, the only tick where the held value may change.
    if (sh.phase < before) {
      ASSERT_LT(wraps, 3);
      EXPECT_EQ(num::bits(sh.held), expected[wraps]);
      ++wraps;
    } else {
      EXPECT_EQ(sh.held, last);
    }
    last = sh.held;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_EQ(lfo1_generator(0, 0), 0x53A0B9613CAC61BBull);
  EXPECT_EQ(lfo1_generator(2, 3), 19 * 1663821222ull + 0x53A0B9613CAC61BBull);
}

TEST(Lfo, DelayAndFade) {
  // Nothing passes before the delay. With no fade the factor jumps to 1 at the delay.
  EXPECT_EQ(delay_factor(0.99f, 1.0f, 0.0f), 0.0f);
  EXPECT_EQ(delay_factor(1.0f, 1.0f, 0.0f), 1.0f);
  EXPECT_EQ(delay_factor(1.0f, 1.0f, 0.5f), 0.0f);
  // Halfway through a 0.5 s fade after a 1 s delay: 0.25 / 0.5 = 0.5.
  EXPECT_FLOAT_EQ(delay_factor(1.25f, 1.0f, 0.5f), 0.5f);
  EXPECT_EQ(delay_factor(3.0f, 1.0f, 0.5f), 1.0f);
  EXPECT_EQ(delay_factor(3.4028235e38f, 4.0f, 4.0f), 1.0f);  // a slot never started
}

TEST(Morph, LanesAddInOrderAndClamp) {
  const MorphSettings m{0.35f, -0.6f, 0.5f, 0.25f};
  // -0.6 × 0.5 + 0.35 + 0.25 × -1 = -0.2. The base itself is left unclamped.
  const float base = m.base(0.5f, -1.0f);
  EXPECT_EQ(base, -0.6f * 0.5f + 0.35f + 0.25f * -1.0f);
  // The lane scales its second argument by the third member, 0.5: -0.2 + 0.2 + 0.1 = 0.1, clamped
  // to 0 to 1.
  EXPECT_EQ(m.lane(base, 0.4f, 0.1f), num::clamp(base + 0.4f * 0.5f + 0.1f, 0.0f, 1.0f));
  // 0.9 + 0.5 = 1.4 clamps to 1; the next line's 0.1 - 0.5 - 0.3 = -0.7 clamps to 0.
  EXPECT_EQ(m.lane(0.9f, 1.0f, 0.0f), 1.0f);
  EXPECT_EQ(m.lane(0.1f, -1.0f, -0.3f), 0.0f);
}

}  // namespace
