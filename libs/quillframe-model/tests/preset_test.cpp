/*
 * Exercises the preset text format from the number level up to the factory check. The float reader
 * and writer are tested alone, then `Preset::parse` and `to_text` are tested on fixed texts and on
 * seeded random presets that must survive a trip through text. The three-row `kTable` (ids 3, 7
 * and 9) is the parameter table that `to_text`, `values_for`, `capture` and `check_factory` read
 * labels and ranges from. Version parsing and `AppVersion::accepts` are tested last. Random tests
 * use fixed seeds so that a failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "quillframe-base/numeric.h"
#include "quillframe-model/preset.h"
#include "quillframe-model/preset_number.h"

namespace quillframe_model::preset {
namespace {

using quillframe_base::num::bits;
using quillframe_base::num::from_bits;

// Eight labels give the stepped Mode row the range 0..7, which the factory check reports as
// "outside 0..=7".
constexpr std::array<std::string_view, 8> kModes = {"A", "B", "C", "D", "E", "F", "G", "H"};

// A continuous row with id 3, range 0..1 and default 0.8. It is a function so the death test can
// copy it and then break its range.
ParamSpec level() {
  ParamSpec s;
  s.name = "Level";
  s.min = 0.0f;
  s.max = 1.0f;
  s.default_value = 0.8f;
  s.decimals = 2;
  s.id = 3;
  return s;
}
// `values_for` returns one value per row in this order, so an empty preset yields the defaults
// {0.8, 2, 1}: the toggle's default of true reads as 1.
const std::array<ParamSpec, 3> kTable = {
    level(),
    ParamSpec::stepped("Mode", kModes, 2).with_id(7),
    ParamSpec::toggle("Power", true).with_id(9),
};

// Maps success to the empty string, so each expected message can be compared with a single
// `EXPECT_EQ`.
std::string error_of(const Result<Preset>& r) { return r ? "" : r.error(); }

// Rounding is to the nearest float with ties to even. 16777217 lies halfway between 16777216 and
// 16777218 and goes to 16777216, while 16777219 goes to 16777220. Exponents that are too large
// saturate to ±inf, tiny ones flush to 0, and the smallest subnormal is still reachable.
TEST(PresetNumbers, ReadAcceptsOnlyTheDecimalGrammar) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, float> good[] = {
      {"1e3", 1000.0f}, {".5", 0.5f},     {"+2", 2.0f},        {"1.", 1.0f},         {"-0.25E-1", -0.025f},
      {"0.1", 0.1f},    {"inf", inf},     {"-Infinity", -inf}, {"1e999", inf},       {"-1e999", -inf},
      {"1e-999", 0.0f}, {"0", 0.0f},      {"00012", 12.0f},    {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},          {"1.401298464324817e-45", from_bits(1)},
      {"340282346638528859811704183484516925440", std::numeric_limits<float>::max()},
      {"0.000000000000000000000000000000000000000000001", from_bits(1)},
      {"1e-99999999999999999999", 0.0f},  {"1e99999999999999999999", inf},
  };
  for (const auto& [text, value] : good) {
    auto v = read_float(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(bits(*v), bits(value)) << text;
  }
  // Negative zero keeps its sign, even when it is written with a fraction and an exponent.
  EXPECT_EQ(bits(*read_float("-0")), bits(-0.0f));
  EXPECT_EQ(bits(*read_float("-0.000e5")), bits(-0.0f));
  EXPECT_TRUE(std::isnan(*read_float("NaN")));
  EXPECT_TRUE(std::isnan(*read_float("-nan")));
  // Only the whole string is accepted. Padding, hex, digit separators, partial words and trailing
  // junk all fail.
  for (const char* bad : {"", "+", "-", ".", "1,5", "0x10", "1e", "1e+", " 1", "1 ", "1_000", "1..2", "e5", "infinit",
                          "nanx", "++1", "1e5.0", "inf1", ".e1"}) {
    EXPECT_FALSE(read_float(bad)) << bad;
  }
}

// Output is positional and never uses an exponent. Small values get leading zeros (1e-7 gives
// "0.0000001"), and 1e20f is written out as all the digits of the float's exact integer value.
TEST(PresetNumbers, WriteIsShortestPositional) {
  const std::pair<float, const char*> cases[] = {
      {1.0f, "1"},           {0.0f, "0"},       {-0.0f, "-0"},   {440.0f, "440"},
      {0.01f, "0.01"},       {1.5f, "1.5"},     {1e-7f, "0.0000001"},
      {0.1428572f, "0.1428572"},                {1e20f, "100000002004087734272"},
      {16777215.0f, "16777215"},                {-20.0f, "-20"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {from_bits(1), "0.000000000000000000000000000000000000000000001"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(write_float(value), text);
}

// Compares bit patterns, so 0 and -0 must stay distinct. NaNs are skipped because every NaN is
// written as the same "NaN".
TEST(PresetNumbers, EveryNonNanFloatRoundTrips) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const float v = from_bits(static_cast<std::uint32_t>(rng()));
    if (std::isnan(v)) continue;
    auto back = read_float(write_float(v));
    ASSERT_TRUE(back) << write_float(v);
    ASSERT_EQ(bits(*back), bits(v)) << write_float(v);
  }
}

TEST(PresetParse, ErrorsNameTheLineAndTheText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "no `name = ...` line"},
      {"# quillframe preset\nformat = 1\n", "no `name = ...` line"},
      {"name = x\ngarbage # here", "line 2: expected `key = value`, found \"garbage\""},
      {"\n\nfoo = 1\nname = x", "line 3: unknown key \"foo\" (expected `format`, `product`, `version`, `name`, "
                                 "`category`, `author`, `comment` or `p<id>`)"},
      {"= 5", "line 1: unknown key \"\" (expected `format`, `product`, `version`, `name`, `category`, `author`, "
              "`comment` or `p<id>`)"},
      {"name = x\np1 = 1,5", "line 2: \"1,5\" is not a number"},
      {"name = x\np1 = 0x1", "line 2: \"0x1\" is not a number"},
      {"name = x\np1 =", "line 2: \"\" is not a number"},
      {"format = 2\nname = x", "line 1: preset format \"2\" is not supported (this build reads format 1)"},
      {"format = one", "line 1: preset format \"one\" is not supported (this build reads format 1)"},
      {"format = -1", "line 1: preset format \"-1\" is not supported (this build reads format 1)"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(error_of(Preset::parse(text)), message) << text;
  // Keys are case-sensitive and a p key needs digits that fit in uint32. 4294967296 overflows, and
  // `p+7` is accepted in the next test.
  for (const char* key : {"p", "p-1", "px", "P1", "p4294967296", "p 1", "p1x", "Name"}) {
    EXPECT_EQ(error_of(Preset::parse(std::string(key) + " = 1\nname = x")),
              "line 1: unknown key \"" + std::string(key) +
                  "\" (expected `format`, `product`, `version`, `name`, `category`, `author`, `comment` or `p<id>`)");
  }
}

// Covers several rules at once. CRLF ends lines, but a lone \r stays inside a value ("a\rb").
// Unicode spaces around a value are trimmed. A '#' inside a text value is kept, while text after a
// number is dropped. For repeated text keys the last one wins. Repeated p keys stay as separate
// entries in file order.
TEST(PresetParse, ReadsFieldsCommentsAndLineEnds) {
  auto p = Preset::parse(
      "# quillframe preset\r\n"
      "format = 01\r\n"
      "\u00a0name = Bass # 2\u3000\r\n"
      "comment = rough # edges\n"
      "comment = replaced\n"
      "author = a\rb \r\n"
      "p+7 = 2.5 # old value\n"
      "p3=.5\n"
      "p7 = 1e3\n"
      "p4294967295 = -inf");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->name, "Bass # 2");
  EXPECT_EQ(p->comment, "replaced");
  EXPECT_EQ(p->author, "a\rb");
  EXPECT_FALSE(p->product);
  EXPECT_FALSE(p->category);
  ASSERT_EQ(p->values.size(), 4u);
  EXPECT_EQ(p->values[0], (std::pair<std::uint32_t, float>{7, 2.5f}));
  EXPECT_EQ(p->values[1], (std::pair<std::uint32_t, float>{3, 0.5f}));
  EXPECT_EQ(p->values[2], (std::pair<std::uint32_t, float>{7, 1000.0f}));
  EXPECT_EQ(p->values[3].first, 4294967295u);

  auto only = Preset::parse("name = X");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->name, "X");
  EXPECT_TRUE(only->values.empty());
  // An empty value still counts as a name line, so this parses to an empty name rather than
  // failing.
  auto empty = Preset::parse("name =\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->name, "");
}

// Fields are written in a fixed order whatever order they were set in. An empty optional field
// (version) is left out, and text is collapsed with `one_line`. Values keep their stored order and
// duplicates. Ids found in the table get a two-space `# Label` comment showing the step label or
// On. Unknown id 42 gets none.
TEST(PresetText, WritesTheExactForm) {
  Preset p;
  p.name = " Warm\n\n  Pad ";
  p.product = "Brontalune";
  p.version = "";
  p.category = "Pad";
  p.comment = "Slow\r\n  and wide";
  p.values = {{3, 0.5f}, {7, 2.0f}, {9, 1.0f}, {42, -0.0f}, {3, 1e-7f}};
  EXPECT_EQ(p.to_text(kTable),
            "# quillframe preset\n"
            "format = 1\n"
            "product = Brontalune\n"
            "name = Warm Pad\n"
            "category = Pad\n"
            "comment = Slow and wide\n"
            "p3 = 0.5  # Level\n"
            "p7 = 2  # Mode: C\n"
            "p9 = 1  # Power: On\n"
            "p42 = -0\n"
            "p3 = 0.0000001  # Level\n");
  Preset bare;
  // `name` is always written, even when empty, so the output parses back without the missing-name
  // error.
  EXPECT_EQ(bare.to_text(kTable), "# quillframe preset\nformat = 1\nname = \n");
}

// The words include '#', '=' and non-ASCII text, so the parser must keep '#' in text values and
// split a line at its first '='. Words are joined by single spaces, which `one_line` leaves
// untouched, so the text fields must come back exactly.
TEST(PresetText, RandomPresetsSurviveARoundTrip) {
  std::mt19937 rng(11);
  const std::string words[] = {"Pad", "Søt", "a#b", "x = y", "\u00e9t\u00e9", "1", "Lead 2"};
  auto text = [&] {
    std::string s = words[rng() % 7];
    for (unsigned n = rng() % 3; n > 0; --n) s += " " + words[rng() % 7];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    Preset p;
    p.name = text();
    for (auto* f : {&p.product, &p.version, &p.category, &p.author, &p.comment}) {
      if (rng() % 2) *f = text();
    }
    for (unsigned n = rng() % 20; n > 0; --n) {
      float v;
      do v = from_bits(static_cast<std::uint32_t>(rng()));
      while (std::isnan(v));
      // One value in four is replaced by an edge case: max, the smallest negative subnormal, +inf
      // or -0.
      if (rng() % 4 == 0) v = std::array<float, 4>{std::numeric_limits<float>::max(), -from_bits(1),
                                                   std::numeric_limits<float>::infinity(), -0.0f}[rng() % 4];
      // Ids 0..11 include ids that are not in the table, and these must still round trip.
      p.values.emplace_back(static_cast<std::uint32_t>(rng() % 12), v);
    }
    auto back = Preset::parse(p.to_text(kTable));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->name, p.name);
    EXPECT_EQ(back->product, p.product);
    EXPECT_EQ(back->version, p.version);
    EXPECT_EQ(back->category, p.category);
    EXPECT_EQ(back->author, p.author);
    EXPECT_EQ(back->comment, p.comment);
    ASSERT_EQ(back->values.size(), p.values.size());
    for (std::size_t i = 0; i < p.values.size(); ++i) {
      EXPECT_EQ(back->values[i].first, p.values[i].first);
      EXPECT_EQ(bits(back->values[i].second), bits(p.values[i].second));
    }
  }
}

// The first entry for an id wins: 7.0 for Level is clamped to 1 and the later 0.1 is ignored. Mode
// 2.5 rounds to 3 and 2.49 to 2. Power -3 clamps to 0, while 0.5 rounds to 1. NaN falls back to
// the default 0.8, and unknown id 99 is ignored.
TEST(PresetValues, ValuesForClampsRoundsAndFallsBack) {
  Preset none;
  EXPECT_EQ(none.values_for(kTable), (std::vector<float>{0.8f, 2.0f, 1.0f}));
  Preset p;
  p.values = {{99, 5.0f}, {3, 7.0f}, {3, 0.1f}, {7, 2.5f}, {9, -3.0f}};
  EXPECT_EQ(p.values_for(kTable), (std::vector<float>{1.0f, 3.0f, 0.0f}));
  p.values = {{7, 2.49f}, {3, std::numeric_limits<float>::quiet_NaN()}, {9, 0.5f}};
  EXPECT_EQ(p.values_for(kTable), (std::vector<float>{0.8f, 2.0f, 1.0f}));
  p.values = {{7, -std::numeric_limits<float>::infinity()}};
  EXPECT_EQ(p.values_for(kTable)[1], 0.0f);
}

// A row whose min is above its max ends the process with this message instead of producing values.
TEST(PresetValuesDeathTest, BrokenRowStops) {
  std::array<ParamSpec, 1> broken = {level()};
  broken[0].min = 2.0f;
  Preset p;
  EXPECT_DEATH((void)p.values_for(broken), "min is above its max");
}

// Rows are paired with values by position and stop at the shorter list. The value 5.0 is stored
// unclamped, and `comment` stays unset.
TEST(PresetValues, CaptureTakesTheShorterOfTableAndValues) {
  const float values[] = {5.0f, 1.0f};
  auto p = Preset::capture("Mine", kTable, values);
  EXPECT_EQ(p.name, "Mine");
  EXPECT_EQ(p.values, (std::vector<std::pair<std::uint32_t, float>>{{3, 5.0f}, {7, 1.0f}}));
  EXPECT_FALSE(p.comment);
}

// Line breaks and the spaces around them collapse into one space and the ends are trimmed, but
// runs of spaces within a line are kept.
TEST(PresetText, OneLine) {
  EXPECT_EQ(one_line("  one \n\n \r\n two\r"), "one two");
  EXPECT_EQ(one_line(" \n "), "");
  EXPECT_EQ(one_line(""), "");
  EXPECT_EQ(one_line("a  b"), "a  b");
}

// A version needs three dot-separated parts whose first two are decimal numbers. Outer whitespace
// and anything after the patch number are allowed. A major number past uint64 is rejected.
TEST(PresetVersion, MajorMinor) {
  using MM = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  const std::pair<const char*, MM> cases[] = {
      {"0.1.7", MM{{0, 1}}},     {"1.2.3-beta", MM{{1, 2}}}, {" 2.10.0+x.y ", MM{{2, 10}}},
      {"1.2", std::nullopt},     {"1..3", std::nullopt},     {"1.2.x", std::nullopt},
      {"a.1.2", std::nullopt},   {"", std::nullopt},         {"18446744073709551616.0.0", std::nullopt},
      {"18446744073709551615.0.0", MM{{18446744073709551615ull, 0}}},
  };
  for (const auto& [text, mm] : cases) EXPECT_EQ(major_minor(text), mm) << text;
}

// `nullopt` means the preset is accepted. Products match case-insensitively after trimming, and
// versions must share major and minor. An app version that does not parse itself ("dev") accepts
// any version.
TEST(PresetVersion, AcceptsTheSameProductAndMinorVersion) {
  const AppVersion app{"Brontalune", "0.1.7"};
  using O = std::optional<std::string>;
  EXPECT_EQ(app.accepts(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(app.accepts(O{" brontalune "}, O{" 0.1.9 "}), std::nullopt);
  EXPECT_EQ(app.accepts(O{"Other"}, O{"0.1.0"}), O{"it is a Other preset, not Brontalune"});
  EXPECT_EQ(app.accepts(std::nullopt, O{"0.1"}), O{"its version \u201c0.1\u201d isn't major.minor.patch"});
  EXPECT_EQ(app.accepts(std::nullopt, O{"0.2.0"}),
            O{"it was made by Brontalune 0.2.0; this is 0.1.7, which reads 0.1.x"});
  const AppVersion odd{"Brontalune", "dev"};
  EXPECT_EQ(odd.accepts(std::nullopt, O{"0.0.1"}), std::nullopt);
}

// Messages come in entry order, and within an entry in the order of its checks. Name clashes
// ignore case (GOOD vs Good). A parse failure ends the checks for that entry. Values that are not
// whole steps (1.5) and NaN count as outside the range. The round-trip check comes last.
TEST(PresetFactoryCheck, ReportsEveryProblemInOrder) {
  const FactoryPreset entries[] = {
      {"Bass", "Good", "name = Good\ncategory = Bass\np3 = 0.5\np7 = 7\np9 = 0\n"},
      {"Bass", "GOOD", "name = GOOD\n"},
      {"Bass", "Broken", "name = Broken\nwhat\n"},
      {"Bass", "Named", "name = Other\ncategory = Keys\np5 = 1\np3 = 2\np7 = 1.5\np9 = NaN\n"},
  };
  EXPECT_EQ(check_factory(entries, kTable),
            (std::vector<std::string>{
                "factory preset Bass/GOOD: another preset has this name",
                "factory preset Bass/Broken: line 2: expected `key = value`, found \"what\"",
                "factory preset Bass/Named: its `name` is \"Other\"; make it the file's name",
                "factory preset Bass/Named: its `category` is \"Keys\" but it is in the \"Bass\" folder",
                "factory preset Bass/Named: p5 is not a param id",
                "factory preset Bass/Named: p3 (Level) = 2 is outside 0..=1",
                "factory preset Bass/Named: p7 (Mode) = 1.5 is outside 0..=7",
                "factory preset Bass/Named: p9 (Power) = NaN is outside 0..=1",
                "factory preset Bass/Named: does not survive a round trip through text",
            }));
}

}  // namespace
}  // namespace quillframe_model::preset
