/*
 * Tests the random number source, seeds and random names against fixed values. Rng turns a 64-bit
 * seed into its state, and each next_u64 call advances that state by one step. unit, below and
 * pick each use exactly one step, which lets tests replay a stream. Seed holds a 25-bit value with
 * a five-character text form that parses back to the same value, and each random name takes two
 * steps.
 */
#include "quillframe/rng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "quillframe/names.h"
#include "quillframe/seed.h"

namespace {

using quillframe::random::Rng;
using quillframe::random::Seed;
using quillframe::random::Weighted;

TEST(Rng, SeedingAndStepsGiveTheKnownStream) {
  struct Case {
    std::uint64_t seed, state, out[3];
  };
  // Each case pins the state after seeding and the first three outputs, so any change to seeding
  // or stepping shows up here.
  const Case cases[] = {
      {0,
       0xe220a8397b1dcdafull,
       {0x7bbcb40d550682d0ull, 0xde7fe413d00cc9fdull, 0xb3c638353c668c91ull}},
      {1,
       0x910a2dec89025cc1ull,
       {0x4b46a55df3611b9bull, 0xd7e1f1410e763ef4ull, 0x5f14ec66975f9b06ull}},
      {12345,
       0x22118258a9d111a0ull,
       {0x47edfd1cd809b6dcull, 0x34d004209d31c6baull, 0x38b855ac9296d1e9ull}},
      // The one seed whose finaliser result is 0 starts from state 1.
      {0x61C8864680B583EBull,
       1,
       {0x47e4ce4b896cdd1dull, 0xabcfa6a8e079651dull, 0xb9d10d8feb731f57ull}},
  };
  for (const Case& c : cases) {
    Rng rng(c.seed);
    EXPECT_EQ(rng.state(), c.state) << c.seed;
    for (std::uint64_t out : c.out) EXPECT_EQ(rng.next_u64(), out) << c.seed;
  }
}

TEST(Rng, DerivedDrawsTakeOneStepEach) {
  Rng rng(7);
  // Top 24 bits 1370791, 4332957, 5940552 of the first three outputs.
  EXPECT_EQ(rng.unit(), 1370791.0f / 16777216.0f);
  EXPECT_EQ(rng.unit(), 4332957.0f / 16777216.0f);
  EXPECT_EQ(rng.unit(), 5940552.0f / 16777216.0f);

  Rng b(99);
  EXPECT_EQ(b.below(9), 2u);
  EXPECT_EQ(b.below(8), 6u);
  EXPECT_EQ(b.below(1000), 210u);

  Rng a(99), c(99);
  // below(n) is the next output modulo n, checked against a twin stream over 200 draws.
  for (int i = 0; i < 200; ++i) {
    std::uint64_t raw = a.next_u64();
    EXPECT_EQ(c.below(16), raw % 16);
  }
}

TEST(Rng, UnitNeverReachesOne) {
  Rng rng(3);
  // Only 24 bits are used, so the largest possible result is 1 - 2^-24, which stays below one.
  for (int i = 0; i < 10000; ++i) {
    float u = rng.unit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

TEST(Rng, PickScalesTheDrawByTheTotal) {
  // Weights summing to 2: the draw is scaled by the total, so the second entry
  // wins exactly when unit >= 0.25.
  for (std::uint64_t s = 0; s < 200; ++s) {
    Rng probe(s), rng(s);
    float u = probe.unit();
    // pick must use exactly one step, the same as the probe's unit call.
    char got = rng.pick<char>({{'a', 0.5f}, {'b', 1.5f}});
    EXPECT_EQ(got, u * 2.0f < 0.5f ? 'a' : 'b') << s;
    EXPECT_EQ(rng.state(), probe.state());
  }
}

TEST(Rng, PickFallsBackToTheLastPositiveEntry) {
  for (std::uint64_t s = 0; s < 50; ++s) {
    Rng rng(s);
    // A zero or negative weight never wins while a positive one exists. When no weight is
    // positive, the last entry is chosen.
    EXPECT_EQ(rng.pick<char>({{'a', 0.0f}, {'b', 1.0f}}), 'b');
    EXPECT_EQ(rng.pick<char>({{'a', 0.0f}, {'b', 0.0f}}), 'b');
    EXPECT_EQ(rng.pick<char>({{'a', 1.0f}, {'b', 0.0f}}), 'a');
    EXPECT_EQ(rng.pick<char>({{'a', -1.0f}, {'b', 0.0f}, {'c', 0.0f}}), 'c');
  }
}

TEST(RngDeath, CallerErrorsStop) {
  Rng rng(1);
  // below(0) and a pick from an empty list end the process with a message naming the problem.
  EXPECT_DEATH(rng.below(0), "below");
  std::vector<Weighted<int>> empty;
  EXPECT_DEATH(rng.pick(std::span<const Weighted<int>>(empty)), "empty");
}

TEST(Seed, TextForm) {
  struct Case {
    std::uint32_t value;
    const char* text;
  };
  // The text is five base-32 digits drawn from 0-9 and letters. 32 is 00010, and 34916 = 1*32^3 +
  // 2*32^2 + 3*32 + 4 is 01234. Bits above the low 25 are dropped, so 0xFE000000 | 31 gives 0000Z.
  const Case cases[] = {
      {0, "00000"},     {33554431, "ZZZZZ"},       {1, "00001"}, {32, "00010"}, {34916, "01234"},
      {33857, "01121"}, {0xFE000000 | 31, "0000Z"}};
  for (const Case& c : cases) EXPECT_EQ(Seed{c.value}.text(), c.text) << c.value;

  std::ostringstream out;
  // Width and fill are ignored: the text is written without padding.
  out << std::setw(9) << std::setfill('*') << Seed{32} << "|";
  EXPECT_EQ(out.str(), "00010|");
}

TEST(Seed, Parse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  // Surrounding whitespace is trimmed, including non-breaking and ideographic spaces. o reads as
  // 0, and i and l read as 1, in either case. Refused inputs include U, characters just outside
  // the digit and letter ranges, inner spaces, other lengths and non-ASCII.
  const Case cases[] = {
      {" 01234", 34916},
      {"01234 ", 34916},
      {"\t01234\n", 34916},
      {"\u00a0"
       "01234\u3000",
       34916},
      {"o1i2l", 33857},
      {"zzzzz", 33554431},
      {"00000", 0},
      {"0123U", std::nullopt},
      {"0123", std::nullopt},
      {"012345", std::nullopt},
      {"01:34", std::nullopt},
      {"01@34", std::nullopt},
      {"01[34", std::nullopt},
      {"0123u", std::nullopt},
      {"0 234", std::nullopt},
      {"012\xc3\xa9", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = Seed::parse(c.text);
    if (c.value) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(got->value, *c.value) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

TEST(Seed, RoundTripsEveryValue) {
  // A step of 4099 visits values across the whole 25-bit range. The maximum is checked separately
  // because the step need not land on it.
  for (std::uint32_t v = 0; v <= Seed::kMask; v += 4099) {
    auto back = Seed::parse(Seed{v}.text());
    ASSERT_TRUE(back.has_value()) << v;
    EXPECT_EQ(back->value, v);
  }
  EXPECT_EQ(Seed::parse(Seed{Seed::kMask}.text())->value, Seed::kMask);
}

TEST(Seed, RngIsTheWidenedValue) {
  // A seed's Rng is seeded with the seed's value widened to 64 bits.
  Rng a = Seed{12345}.rng();
  Rng b(12345);
  EXPECT_EQ(a.next_u64(), b.next_u64());
}

TEST(Names, KnownNamesAndTwoStepsEach) {
  using quillframe::random::names::name;
  // Fixed names for three seeds pin down both the word lists and the way they are drawn.
  Rng a(0), b(1), c(12345);
  EXPECT_EQ(name(a), "Wistful Sock");
  EXPECT_EQ(name(b), "Achy Marrow");
  EXPECT_EQ(name(c), "Soapy Dumpling");

  // Two names use four steps, two for each name.
  Rng x(5), y(5);
  name(x);
  name(x);
  for (int i = 0; i < 4; ++i) y.next_u64();
  EXPECT_EQ(x.state(), y.state());
}

TEST(Names, ListsHaveTheirEnds) {
  using namespace quillframe::random::names;
  // The first and last entries pin down the bounds of each list.
  EXPECT_EQ(ADJECTIVES.front(), "Absent");
  EXPECT_EQ(ADJECTIVES.back(), "Zesty");
  EXPECT_EQ(NOUNS.front(), "Apron");
  EXPECT_EQ(NOUNS.back(), "Zipper");
}

}  // namespace
