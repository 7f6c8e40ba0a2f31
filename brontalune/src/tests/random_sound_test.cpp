/*
 * Tests random_sound, which turns a seeded Rng and a base value list into a named sound of one of
 * nine flavours. The sound carries a category, a "Random …" label, an adjective-noun name and 238
 * values. Over 400 seeds it checks several things: the same seed gives the same sound, every value
 * lies in its parameter row, safe's limits hold and each flavour's recipe shows. Other tests pin
 * two known seeds, show that the current values are ignored and show that a short list stops the
 * program.
 */
#include "brontalune/src/random_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/random_params.h"
#include "quillframe/names.h"
#include "quillframe/seed.h"

namespace {

using namespace brontalune::random;
using quillframe::random::Rng;
using quillframe::random::Seed;

// Defaults taken row by row from the parameter table, as the editor passes them for the base.
std::vector<float> defaults() {
  std::vector<float> v;
  for (const auto& row : brontalune::PARAMS) v.push_back(row.default_value);
  return v;
}

// The effects amount of a seed: the fourth character draw, after the flavour
// and "Seed" steps.
float effects_amount(std::uint32_t seed, Flavour flavour) {
  Rng rng = Seed{seed}.rng();
  // Replays the five outputs drawn before the effects amount, so this helper must follow
  // random_sound's order of draws.
  for (int i = 0; i < 5; ++i) rng.next_u64();
  return flavour.effects_amount(rng.unit());
}

// Whether word appears in list, checked with a linear search.
bool in(const auto& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

TEST(RandomSound, KnownSeeds) {
  // Seed 0: the first output 0x7bbcb40d550682d0 is 3 mod 9 (Lead); the second,
  // 0xde7fe413d00cc9fd, gives "Seed" its low 24 bits 0x0cc9fd.
  auto base = defaults();
  Rng rng = Seed{0}.rng();
  RandomSound s = random_sound(rng, base, base);
  EXPECT_EQ(s.category, "Lead");
  EXPECT_EQ(s.label, "Random Lead");
  EXPECT_EQ(s.name, "Harsh Pebble");
  // 838141 is 0x0cc9fd written in decimal.
  EXPECT_EQ(s.values[global(Global::Seed)], 838141.0f);

  // "3F2KA" is 3639914, whose first output is 7 mod 9.
  auto seed = Seed::parse("3F2KA");
  ASSERT_TRUE(seed);
  EXPECT_EQ(Flavour::of(seed->value), Flavour::Rhythm);
  Rng r2 = seed->rng();
  EXPECT_EQ(random_sound(r2, base, base).label, "Random Rhythm");
}

TEST(RandomSound, InvariantsOverManySeeds) {
  const auto base = defaults();
  std::set<int> flavours_seen;
  // Each seed is built twice from fresh generators, so any state kept between calls would show up
  // as a mismatch.
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    Rng rng = Seed{seed}.rng();
    RandomSound s = random_sound(rng, base, base);
    Rng again = Seed{seed}.rng();
    RandomSound t = random_sound(again, base, base);
    const auto& v = s.values;
    ASSERT_EQ(v.size(), 238u);
    Flavour fl = Flavour::of(seed);
    flavours_seen.insert(fl.index());
    SCOPED_TRACE(testing::Message() << "seed " << seed << " " << fl.name());

    EXPECT_EQ(v, t.values);
    EXPECT_EQ(s.name, t.name);
    EXPECT_EQ(s.category, fl.name());
    EXPECT_EQ(s.label, "Random " + std::string(fl.name()));
    auto space = s.name.find(' ');
    // A name is two words split at the first space: an adjective from the shared list, then a
    // noun.
    ASSERT_NE(space, std::string::npos);
    EXPECT_TRUE(in(quillframe::random::names::ADJECTIVES, s.name.substr(0, space)));
    EXPECT_TRUE(in(quillframe::random::names::NOUNS, s.name.substr(space + 1)));

    // Every value is inside its row, whole for stepped and toggle rows.
    for (std::size_t i = 0; i < 238; ++i)
      EXPECT_EQ(v[i], brontalune::PARAMS[i].clamp(v[i])) << brontalune::PARAMS[i].name;
    EXPECT_GE(v[global(Global::Volume)], -30.0f);
    EXPECT_LE(v[global(Global::Volume)], 6.0f);
    EXPECT_EQ(v[global(Global::Seed)], std::floor(v[global(Global::Seed)]));

    // Safety.
    const bool fx = fl == Flavour::FX;
    EXPECT_EQ(v[global(Global::Limiter)], 1.0f);
    EXPECT_EQ(v[global(Global::DynOn)], 0.0f);
    EXPECT_GE(v[osc(0, OscField::Level)], 0.5f);
    EXPECT_LE(v[global(Global::HpCutoff)], 150.0f);
    EXPECT_LE(v[global(Global::ReverbMix)], 0.5f);
    EXPECT_LE(v[global(Global::DelayFeedback)], fx ? 0.8f : 0.6f);
    if (!fx) {
      EXPECT_LE(std::fabs(v[global(Global::ModEnvPitch)]), 12.0f);
      EXPECT_LE(v[global(Global::Lfo1Pitch)], 25.0f);
      EXPECT_LE(v[global(Global::Drift)], 12.0f);
    }
    // The width cap is checked only when Mode is below 0.5; sounds in mode 1 may keep a wider
    // stack.
    if (v[global(Global::Mode)] < 0.5f) {
      EXPECT_LE(v[global(Global::Width)], 5.0f);
    }

    // Recipes.
    float points = v[osc(0, OscField::Points)];
    // Inner point counts by flavour: Texture 4..6, Pad and Rhythm 2..5, FX 0..6, and 1..4 for the
    // rest.
    auto [lo, hi] = fl == Flavour::Texture                        ? std::pair{4.0f, 6.0f}
                    : fl == Flavour::Pad || fl == Flavour::Rhythm ? std::pair{2.0f, 5.0f}
                    : fx                                          ? std::pair{0.0f, 6.0f}
                                                                  : std::pair{1.0f, 4.0f};
    EXPECT_GE(points, lo);
    EXPECT_LE(points, hi);
    if (v[global(Global::Mode)] == 1.0f) {
      EXPECT_TRUE(fl == Flavour::Bass || fl == Flavour::Lead || fx);
    }
    // Tempo sync of the second LFO is on for Rhythm and off for every other flavour.
    EXPECT_EQ(v[global(Global::Lfo2Sync)] == 1.0f, fl == Flavour::Rhythm);
    if (fl == Flavour::Keys || fl == Flavour::Pluck) {
      EXPECT_EQ(v[global(Global::AmpShape)], 1.0f);
      EXPECT_EQ(v[global(Global::ModEnvShape)], 1.0f);
    }
    if (fl == Flavour::Pluck) {
      EXPECT_EQ(v[global(Global::AmpSustain)], 0.0f);
      EXPECT_EQ(v[global(Global::ModEnvSustain)], 0.0f);
    }
    if (fl == Flavour::Texture) {
      EXPECT_EQ(v[global(Global::AmpSustain)], 1.0f);
      EXPECT_EQ(v[global(Global::Velocity)], 0.2f);
    }
    if (fl == Flavour::Ensemble) {
      EXPECT_GE(v[global(Global::Width)], 3.0f);
      EXPECT_LE(v[global(Global::Width)], 5.0f);
    }
    if (fl == Flavour::Ensemble || fx) {
      EXPECT_EQ(v[global(Global::Lfo1Free)], 1.0f);
    }

    // Effects: none below 0.25, two from 0.7, else one.
    float x = effects_amount(seed, fl);
    int on = static_cast<int>(v[global(Global::ReverbOn)] + v[global(Global::DelayOn)] +
                              v[global(Global::PhaserOn)]);
    // For example, an amount of 0.5 turns on exactly one of reverb, delay and phaser.
    EXPECT_EQ(on, x < 0.25f ? 0 : x >= 0.7f ? 2 : 1) << x;
  }
  // 400 seeds are enough to meet all nine flavours.
  EXPECT_EQ(flavours_seen.size(), 9u);
}

TEST(RandomSound, OnlyTheDefaultsMatter) {
  const auto base = defaults();
  // A current list of 0.5 everywhere must give the same sound as the defaults, because only the
  // base list feeds the build.
  std::vector<float> current(238, 0.5f);
  Rng a(77), b(77);
  EXPECT_EQ(random_sound(a, base, base).values, random_sound(b, current, base).values);
}

TEST(RandomSoundDeath, ShortValueListsStop) {
  std::vector<float> shorter(100, 0.0f);
  Rng rng(1);
  // A list of 100 values, short of the 238 the build needs, must end the process with a message
  // containing "shorter".
  EXPECT_DEATH(build(Flavour::Bass, rng, shorter), "shorter");
}

}  // namespace
