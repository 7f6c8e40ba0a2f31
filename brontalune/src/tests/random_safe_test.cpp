/*
 * Tests safe, which forces a sound's 238 values into fixed limits, and the loudness helpers
 * curve_rms, sound_rms and level. harsh builds a value list that breaks every limit at once, so a
 * single call shows all the caps. The fx flag passed to safe raises the delay feedback cap and
 * leaves pitch modulation and drift untouched. safe also stretches curves whose used heights span
 * too little, and it turns a flat, open, audible oscillator 2 into a full-height fall. level sets
 * the master Volume from sound_rms and the flavour.
 */
#include "brontalune/src/random_safe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brontalune/src/random_sound.h"

namespace {

using namespace brontalune::random;

// A harsh, loud sound that every limit applies to.
std::vector<float> harsh() {
  // Every other value starts at zero, which the tests below rely on when they read unchanged
  // values.
  std::vector<float> v(238, 0.0f);
  v[global(Global::DynOn)] = 1;
  v[osc(0, OscField::Level)] = 0.2f;
  v[global(Global::HpCutoff)] = 900;
  v[global(Global::ReverbMix)] = 0.9f;
  v[global(Global::DelayFeedback)] = 0.95f;
  v[global(Global::ModEnvPitch)] = -20;
  v[global(Global::Lfo1Pitch)] = 80;
  v[global(Global::Drift)] = 40;
  v[global(Global::Width)] = 7;
  v[global(Global::AmpSustain)] = 0.01f;
  v[global(Global::AmpDecay)] = 0.05f;
  for (int o = 0; o < 2; ++o) {
    // Three points, closed, with heights -1 and 1, so these curves already span the full height
    // and the stretching step leaves them alone.
    v[osc(o, OscField::Points)] = 3;
    v[osc(o, OscField::Closed)] = 1;
    for (Side side : {Side::A, Side::B}) {
      v[curve(o, side, CurveField::Y, 0)] = -1;
      v[curve(o, side, CurveField::Y, 1)] = 1;
    }
  }
  return v;
}

// Both runs share every cap except delay feedback, 0.8 against 0.6, and the pitch and drift values
// that only the non-fx run cuts.
TEST(RandomSafe, CapsAndSwitches) {
  for (bool fx : {false, true}) {
    auto v = harsh();
    safe(v, fx);
    EXPECT_EQ(v[global(Global::Limiter)], 1.0f);
    EXPECT_EQ(v[global(Global::DynOn)], 0.0f);
    // Oscillator 1's level is raised from 0.2 up to 0.5; this is a floor, not a cap.
    EXPECT_EQ(v[osc(0, OscField::Level)], 0.5f);
    EXPECT_EQ(v[global(Global::HpCutoff)], 150.0f);
    EXPECT_EQ(v[global(Global::ReverbMix)], 0.5f);
    EXPECT_EQ(v[global(Global::DelayFeedback)], fx ? 0.8f : 0.6f);
    EXPECT_EQ(v[global(Global::ModEnvPitch)], fx ? -20.0f : -12.0f);
    EXPECT_EQ(v[global(Global::Lfo1Pitch)], fx ? 80.0f : 25.0f);
    EXPECT_EQ(v[global(Global::Drift)], fx ? 40.0f : 12.0f);
    EXPECT_EQ(v[global(Global::Width)], 5.0f);
    EXPECT_EQ(v[global(Global::AmpDecay)], 0.12f);
  }
  // With Mode 1 and sustain at 0.05, Width and AmpDecay are both left as they were. Both values
  // change together here, so the test does not show which change keeps which value.
  auto solo = harsh();
  solo[global(Global::Mode)] = 1;
  solo[global(Global::AmpSustain)] = 0.05f;
  safe(solo, false);
  EXPECT_EQ(solo[global(Global::Width)], 7.0f);
  EXPECT_EQ(solo[global(Global::AmpDecay)], 0.05f);
}

TEST(RandomSafe, StretchesNarrowCurves) {
  auto heights = [](const std::vector<float>& v, int o, Side side) {
    std::vector<float> out;
    for (int k = 0; k < 8; ++k) out.push_back(v[curve(o, side, CurveField::Y, k)]);
    return out;
  };
  auto v = harsh();
  // Oscillator 1 A: spans 1.6, kept.
  v[curve(0, Side::A, CurveField::Y, 0)] = -0.8f;
  v[curve(0, Side::A, CurveField::Y, 1)] = 0.8f;
  v[curve(0, Side::A, CurveField::Y, 2)] = 0.1f;
  v[curve(0, Side::A, CurveField::Y, 3)] = 0.0f;
  // Oscillator 1 B: -0.5..0.5, stretched; the end height of a closed curve
  // and the unused points stay.
  v[curve(0, Side::B, CurveField::Y, 0)] = -0.5f;
  v[curve(0, Side::B, CurveField::Y, 1)] = 0.5f;
  v[curve(0, Side::B, CurveField::Y, 2)] = 0.25f;
  v[curve(0, Side::B, CurveField::Y, 3)] = 0.0f;
  v[curve(0, Side::B, CurveField::Y, 4)] = 0.1f;
  // ys[7] of a closed curve and ys[4], past the three points, stay out of the span and keep 0.3
  // and 0.1.
  v[curve(0, Side::B, CurveField::Y, 7)] = 0.3f;
  // Oscillator 2: flat and open with no inner points.
  v[osc(1, OscField::Level)] = 0.4f;
  v[osc(1, OscField::Points)] = 0;
  v[curve(1, Side::A, CurveField::Y, 0)] = 0.2f;
  v[curve(1, Side::A, CurveField::Y, 7)] = 0.2f;
  auto before = v;
  safe(v, false);
  EXPECT_EQ(heights(v, 0, Side::A), heights(before, 0, Side::A));
  EXPECT_EQ(heights(v, 0, Side::B),
            (std::vector<float>{-1.0f, 1.0f, 0.5f, 0.0f, 0.1f, 0.0f, 0.0f, 0.3f}));
  // Being flat with no inner points, oscillator 2 is opened and its side A becomes a fall from 1
  // to -1.
  EXPECT_EQ(v[osc(1, OscField::Closed)], 0.0f);
  EXPECT_EQ(v[curve(1, Side::A, CurveField::Y, 0)], 1.0f);
  EXPECT_EQ(v[curve(1, Side::A, CurveField::Y, 7)], -1.0f);

  // An oscillator 2 at level 0 is left as it is.
  auto silent = before;
  silent[osc(1, OscField::Level)] = 0;
  safe(silent, false);
  EXPECT_EQ(silent[osc(1, OscField::Closed)], 1.0f);
  EXPECT_EQ(heights(silent, 1, Side::A), heights(before, 1, Side::A));
}

TEST(RandomLoudness, CurveRms) {
  Curve square;
  square.ys = {1, -1, 0, 0, 0, 0, 0, -1};
  square.shapes[0] = square.shapes[1] = Shape::Step;
  // The arguments are the two curves to morph between, the point count and the morph position. A
  // Step square with one point is ±1 throughout, so its rms is exactly 1.
  EXPECT_EQ(curve_rms(square, square, 1, 0.0f), 1.0f);

  Curve level;
  level.ys = {0.4f, 0.4f, 0.4f, 0, 0, 0, 0, 0.4f};
  // The rms is taken about the curve's mean, so a constant 0.4 gives 0, apart from rounding.
  EXPECT_NEAR(curve_rms(level, level, 2, 0.5f), 0.0f, 1e-6f);  // the mean rounds

  Curve ramp;  // -1 to 1 in one Linear segment: 1/sqrt(3) about its mean
  ramp.ys = {-1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_NEAR(curve_rms(ramp, ramp, 0, 0.0f), 0.57735f, 1e-3f);
  // Halfway to the square the morph changes the result.
  EXPECT_NE(curve_rms(ramp, square, 0, 0.5f), curve_rms(ramp, ramp, 0, 0.5f));
}

TEST(RandomLoudness, SoundRmsAndLevel) {
  std::vector<float> v(238, 0.0f);
  // An all-zero list has no sound, so its rms is 0 and level stops at the +6 dB cap for every
  // flavour.
  EXPECT_EQ(sound_rms(v), 0.0f);
  // Silence is limited to +6 dB whatever the flavour.
  for (int i = 0; i < Flavour::kCount; ++i) {
    level(v, Flavour::from_index(static_cast<std::uint64_t>(i)));
    EXPECT_EQ(v[global(Global::Volume)], 6.0f);
  }
  // Oscillator 1: a square at level 0.5, read as a closed curve with one point.
  v[osc(0, OscField::Level)] = 0.5f;
  v[osc(0, OscField::Points)] = 1;
  v[osc(0, OscField::Closed)] = 0;
  for (Side side : {Side::A, Side::B}) {
    v[curve(0, side, CurveField::Y, 0)] = 1;
    v[curve(0, side, CurveField::Y, 1)] = -1;
    v[curve(0, side, CurveField::Y, 7)] = -1;
    v[curve(0, side, CurveField::Weight, 0)] = 1;
    v[curve(0, side, CurveField::Weight, 1)] = 1;
  }
  // This matches level 0.5 times the square's rms of 1.
  EXPECT_EQ(sound_rms(v), 0.5f);
  // rms 0.5: LEVEL - 20 log10(1) = LEVEL.
  level(v, Flavour::Pad);
  // For the same rms, Pad gets -8 dB and Pluck gets 3 dB, so the target level differs by flavour.
  EXPECT_EQ(v[global(Global::Volume)], -8.0f);
  level(v, Flavour::Pluck);
  EXPECT_EQ(v[global(Global::Volume)], 3.0f);
}

}  // namespace
