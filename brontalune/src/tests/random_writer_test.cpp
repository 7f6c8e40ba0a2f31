/*
 * Tests the Sound writer, which holds a value list and the caller's Rng and writes parameters
 * through methods such as stack, vibrato, curves and second, advancing that same Rng. The tests
 * check what each method writes and how many draws each takes, since that count decides where
 * every later draw falls. They also pin the label-to-index map of division and check that G and X
 * results stay inside their ranges.
 */
#include "brontalune/src/random_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace brontalune::random;
using quillframe::random::Rng;

std::vector<float> zeros() { return std::vector<float>(238, 0.0f); }

// Steps taken by a generator since it was seeded with `seed`.
int steps_since(std::uint64_t seed, const Rng& now) {
  // Steps a fresh generator until its state matches the given one, and returns -1 if that does not
  // happen within 1000 steps.
  Rng probe(seed);
  for (int n = 0; n < 1000; ++n) {
    if (probe.state() == now.state()) return n;
    probe.next_u64();
  }
  return -1;
}

TEST(RandomWriter, StackWritesDetuneAndPanOnlyForSeveralMembers) {
  struct Case {
    int members;
    float width, detune, pan;
  };
  // With zero or one member, Width stays 0 and the stored detune 7 and pan 0.25 are kept. From two
  // members up, Width is the member count minus one (2 gives 1, 8 gives 7), and the given 9 and
  // 0.5 are written.
  const Case cases[] = {{0, 0, 7, 0.25f}, {1, 0, 7, 0.25f}, {2, 1, 9, 0.5f}, {8, 7, 9, 0.5f}};
  for (const Case& c : cases) {
    Rng rng(1);
    auto values = zeros();
    values[global(Global::StackDetune)] = 7;
    values[global(Global::StackPan)] = 0.25f;
    Sound s(values, rng);
    s.stack(c.members, 9, 0.5f);
    EXPECT_EQ(s.get(global(Global::Width)), c.width) << c.members;
    EXPECT_EQ(s.get(global(Global::StackDetune)), c.detune) << c.members;
    EXPECT_EQ(s.get(global(Global::StackPan)), c.pan) << c.members;
  }
}

TEST(RandomWriter, OperationsDrawAFixedNumberOfTimes) {
  struct Case {
    const char* what;
    int draws;
    void (*run)(Sound&);
  };
  // Each count holds whatever the arguments, as the two vibrato cases show; changing any count
  // moves every later draw of a sound.
  const Case cases[] = {
      {"vibrato", 2, [](Sound& s) { s.vibrato(0, 0, 0, 0); }},
      {"vibrato with depths", 2, [](Sound& s) { s.vibrato(10, 30, 1, 1); }},
      {"slow_lfo2", 3, [](Sound& s) { s.slow_lfo2(0.02f, 0.3f); }},
      {"walks", 30, [](Sound& s) { s.walks(1, 0.1f, 0.2f, 0.5f); }},
      {"solo", 1, [](Sound& s) { s.solo(0.5f); }},
      {"g_by", 1, [](Sound& s) { s.g_by(Global::Drift, 0.5f, 0, 8); }},
      {"second off", 0, [](Sound& s) { s.second(SecondKind::Off, 0.5f, 0.5f, 1); }},
      {"amp, morph, pitch, stack, strike", 0,
       [](Sound& s) {
         // These five calls only write values and take no draws.
         s.amp(0.1f, 0.2f, 0.3f, 0.4f);
         s.morph(0, 0.5f, 0.1f, 0.2f, 0.3f);
         s.pitch(1, 7, 3);
         s.stack(3, 10, 0.5f);
         s.strike(0.5f, 0.3f, 0.2f);
       }},
  };
  for (const Case& c : cases) {
    Rng rng(42);
    Sound s(zeros(), rng);
    c.run(s);
    EXPECT_EQ(steps_since(42, rng), c.draws) << c.what;
  }
}

TEST(RandomWriter, SecondOffLeavesOscillatorTwoAlone) {
  Rng rng(3);
  std::vector<float> values(238, 0.25f);
  Sound s(values, rng);
  s.second(SecondKind::Off, 0.8f, 0.5f, 1.0f);
  // From index 151 to the end, only oscillator 2's level changes, to 0; every other value keeps
  // 0.25.
  for (std::uint32_t i = 151; i < 238; ++i)
    EXPECT_EQ(s.get(i), i == osc(1, OscField::Level) ? 0.0f : 0.25f) << i;
}

TEST(RandomWriter, DoubleCopiesOscillatorOneWithOppositePans) {
  constexpr quillframe::random::Weighted<CurveKind> kAny[] = {{CurveKind::Zigzag, 1.0f}};
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    Rng rng(seed);
    Sound s(zeros(), rng);
    // seed % 7 runs the point count through 0..6 across the seeds.
    s.curves(0, static_cast<int>(seed % 7), kAny, kAny, 0.3f);
    s.second(SecondKind::Double, 0.7f, 0.5f, 1.0f);
    EXPECT_EQ(s.get(osc(1, OscField::Points)), s.get(osc(0, OscField::Points)));
    EXPECT_EQ(s.get(osc(1, OscField::Closed)), s.get(osc(0, OscField::Closed)));
    for (Side side : {Side::A, Side::B}) {
      EXPECT_TRUE(read_curve(s.values(), 1, side).curve == read_curve(s.values(), 0, side).curve);
    }
    float p1 = s.get(osc(0, OscField::Pan)), p2 = s.get(osc(1, OscField::Pan));
    // The two pans mirror each other, with oscillator 2's pan at least 0.15 and below 0.5.
    EXPECT_EQ(p1, -p2);
    EXPECT_GE(p2, 0.15f);
    EXPECT_LT(p2, 0.5f);
    float fine = std::fabs(s.get(osc(1, OscField::Fine)));
    // Oscillator 2's fine tune lands 3 to 9 away from zero, on either side.
    EXPECT_GE(fine, 3.0f);
    EXPECT_LT(fine, 9.0f);
    // The level passed to second is written as given.
    EXPECT_EQ(s.get(osc(1, OscField::Level)), 0.7f);
  }
}

TEST(RandomWriter, CurvesWritesPointsAndClosed) {
  constexpr quillframe::random::Weighted<CurveKind> kWave[] = {{CurveKind::Wave, 1.0f}};
  for (int n = 0; n <= 6; ++n) {
    Rng rng(9);
    Sound s(zeros(), rng);
    s.curves(1, n, kWave, kWave, 0.5f);
    EXPECT_EQ(s.get(osc(1, OscField::Points)), static_cast<float>(n));
    // Only the zero-point curve stays open; any inner point closes it.
    EXPECT_EQ(s.get(osc(1, OscField::Closed)), n == 0 ? 0.0f : 1.0f);
    // Written through the clamps: shapes are whole numbers.
    for (int k = 0; k < 7; ++k) {
      float shape = s.get(curve(1, Side::A, CurveField::Shape, k));
      EXPECT_EQ(shape, std::round(shape));
    }
  }
}

TEST(RandomWriter, DivisionLabels) {
  EXPECT_EQ(division("1/1"), 0.0f);
  EXPECT_EQ(division("1/8."), 10.0f);
  EXPECT_EQ(division("1/16"), 12.0f);
  EXPECT_EQ(division("1/32T"), 17.0f);
  EXPECT_EQ(division("1/64"), 6.0f);
  // The empty label gives 6, the same index as "1/64".
  EXPECT_EQ(division(""), 6.0f);
}

TEST(RandomDraws, JitteredValuesStayInTheirRanges) {
  // Positions below 0 and above 1 are included to show that results are still held to the range.
  for (float p : {-0.5f, 0.0f, 0.5f, 1.0f, 1.1f, 2.0f}) {
    Rng rng(17);
    for (int i = 0; i < 200; ++i) {
      float g = G(rng, p, 0.2f, 0.5f);
      EXPECT_GE(g, 0.2f);
      EXPECT_LE(g, 0.5f);
      float x = X(rng, p, 2.0f, 8.0f);
      EXPECT_GE(x, 2.0f);
      EXPECT_LE(x, 8.0f);
    }
  }
  // Past 1 + 0.12 every jitter is cut off at the top.
  Rng rng(17);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(G(rng, 1.2f, 0.2f, 0.5f), 0.5f);
}

TEST(RandomDraws, ExponentialTopIsTheLiteralProduct) {
  // With J = 1, X is lo * (hi / lo): exactly hi for 2..8 (the power-of-two
  // form), one step off for 0.01..0.1.
  Rng a(1), b(1);
  EXPECT_EQ(X(a, 5.0f, 2.0f, 8.0f), 8.0f);
  EXPECT_EQ(X(b, 5.0f, 0.01f, 0.1f), 0.01f * (0.1f / 0.01f));
  EXPECT_NE(0.01f * (0.1f / 0.01f), 0.1f);
}

}  // namespace
