/*
 * Tests ParamSpec. It maps plain values to positions from 0 to 1 and back under each taper, clamps
 * and rounds by kind, formats with fixed decimals, units or labels, and parses text back into
 * values. continuous builds a continuous spec from a range, taper, unit and number of decimals.
 * The stepped and toggle builders fill in labels and ranges and refuse bad arguments. A range with
 * min above max, or with a NaN bound, stops the program in most operations. The stream output
 * lists every field and is also used in the failure messages of these tests.
 */
#include "quillframe-model/param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace quillframe_model::param {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Starts from a default-constructed spec and overwrites the fields the tests vary. The kind stays
// the default, which prints as Continuous.
ParamSpec continuous(float min, float max, Taper taper = Taper::linear(), std::string_view unit = "",
                     std::uint8_t decimals = 2) {
  ParamSpec s;
  s.name = "Test";
  s.min = min;
  s.max = max;
  s.taper = taper;
  s.unit = unit;
  s.decimals = decimals;
  return s;
}

constexpr std::array<std::string_view, 5> kFive = {"A", "B", "C", "D", "E"};
// Five labels give the range 0 to 4.
const ParamSpec kStepped5 = ParamSpec::stepped("Five", kFive, 0);
const ParamSpec kToggle = ParamSpec::toggle("Switch", false);

// One known point on a taper, checked in both directions.
struct TaperCase {
  const char* what;
  ParamSpec spec;
  float position;
  float plain;
};

// Known points of each taper: denormalize(position) gives plain and
// normalize(plain) gives back the position.
TEST(ParamSpecTaper, KnownPointsMapBothWays) {
  // Under Taper::exp the argument is the plain value at position 0.5: 0.5 here and 2 for skewed.
  // bipolar_exp uses its argument for each half of the range, so positions 0.25 and 0.75 give -2
  // and 2.
  const ParamSpec log_exp = continuous(0.001f, 20.0f, Taper::exp(0.5f));
  const ParamSpec skewed = continuous(0.0f, 10.0f, Taper::exp(2.0f));
  const ParamSpec bip_exp = continuous(-10.0f, 10.0f, Taper::bipolar_exp(2.0f));
  const ParamSpec bip = continuous(-1.0f, 1.0f, Taper::bipolar());
  const TaperCase cases[] = {
      {"linear start", continuous(2.0f, 6.0f), 0.0f, 2.0f},
      {"linear quarter", continuous(2.0f, 6.0f), 0.25f, 3.0f},
      {"bipolar centre", bip, 0.5f, 0.0f},
      {"bipolar end", bip, 1.0f, 1.0f},
      {"log exp bottom", log_exp, 0.0f, 0.001f},
      {"log exp middle", log_exp, 0.5f, 0.5f},
      {"log exp top", log_exp, 1.0f, 20.0f},
      {"skewed bottom", skewed, 0.0f, 0.0f},
      {"skewed middle", skewed, 0.5f, 2.0f},
      {"skewed top", skewed, 1.0f, 10.0f},
      {"bipolar exp bottom", bip_exp, 0.0f, -10.0f},
      {"bipolar exp lower quarter", bip_exp, 0.25f, -2.0f},
      {"bipolar exp centre", bip_exp, 0.5f, 0.0f},
      {"bipolar exp upper quarter", bip_exp, 0.75f, 2.0f},
      {"bipolar exp top", bip_exp, 1.0f, 10.0f},
      {"stepped middle", kStepped5, 0.5f, 2.0f},
  };
  for (const TaperCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance grows with the size of the value. For a plain value of 20 it is 2e-6 * 21 =
    // 4.2e-5.
    EXPECT_NEAR(c.spec.denormalize(c.position), c.plain, 2e-6f * (1.0f + std::fabs(c.plain)));
    EXPECT_NEAR(c.spec.normalize(c.plain), c.position, 2e-6f);
  }
}

TEST(ParamSpecTaper, NormalizeThenDenormalizeReturnsTheValue) {
  const ParamSpec specs[] = {continuous(0.001f, 20.0f, Taper::exp(0.5f)), continuous(0.0f, 10.0f, Taper::exp(2.0f)),
                             continuous(-10.0f, 10.0f, Taper::bipolar_exp(2.0f)), continuous(-24.0f, 24.0f)};
  for (const ParamSpec& s : specs) {
    // Checks 101 evenly spaced positions. Each must land inside the range and come back within
    // 1e-5.
    for (int i = 0; i <= 100; ++i) {
      const float x = static_cast<float>(i) / 100.0f;
      const float v = s.denormalize(x);
      EXPECT_GE(v, s.min);
      EXPECT_LE(v, s.max);
      EXPECT_NEAR(s.normalize(v), x, 1e-5f) << s << " at " << x;
    }
  }
}

TEST(ParamSpecTaper, OutOfRangeInputsPinToTheEnds) {
  const ParamSpec lin = continuous(0.0f, 10.0f);
  const ParamSpec log_exp = continuous(0.001f, 20.0f, Taper::exp(0.5f));
  EXPECT_EQ(lin.normalize(-5.0f), 0.0f);
  EXPECT_EQ(lin.normalize(15.0f), 1.0f);
  EXPECT_EQ(log_exp.normalize(-1.0f), 0.0f);
  EXPECT_EQ(log_exp.normalize(1e9f), 1.0f);
  EXPECT_EQ(lin.denormalize(-0.5f), 0.0f);
  EXPECT_EQ(lin.denormalize(7.0f), 10.0f);
  // denormalize clamps positions outside 0 to 1. Here 2 gives the maximum.
  EXPECT_EQ(log_exp.denormalize(2.0f), 20.0f);
  // An empty range normalises everything to 0, even a NaN.
  const ParamSpec point = continuous(3.0f, 3.0f);
  EXPECT_EQ(point.normalize(3.0f), 0.0f);
  EXPECT_EQ(point.normalize(100.0f), 0.0f);
  EXPECT_EQ(point.normalize(kNaN), 0.0f);
  // BipolarExp gives the centre for both zeros.
  const ParamSpec bip_exp = continuous(-10.0f, 10.0f, Taper::bipolar_exp(2.0f));
  EXPECT_EQ(bip_exp.normalize(-0.0f), 0.5f);
  EXPECT_EQ(bip_exp.normalize(0.0f), 0.5f);
}

TEST(ParamSpecTaper, BipolarExpWithAWideMiddleMapsLinearly) {
  // With its argument at 5, half of each half-range, the bipolar curve is straight. 0.25 maps to
  // -5, and 2 maps to 0.5 + 2/20 = 0.6.
  const ParamSpec wide = continuous(-10.0f, 10.0f, Taper::bipolar_exp(5.0f));
  EXPECT_FLOAT_EQ(wide.denormalize(0.25f), -5.0f);
  EXPECT_FLOAT_EQ(wide.normalize(2.0f), 0.6f);
}

TEST(ParamSpecClamp, LimitsAndRoundsByKind) {
  struct Case {
    const ParamSpec* spec;
    float in;
    float out;
  };
  const ParamSpec lin = continuous(-1.0f, 1.0f);
  // Stepped values round halves away from zero and are clamped to 0 to 4. 2.5 gives 3, and -2.5
  // rounds to -3 and is clamped to 0. A toggle becomes 1 from 0.5 upward.
  const Case cases[] = {
      {&lin, 0.25f, 0.25f},      {&lin, -3.0f, -1.0f},      {&lin, 3.0f, 1.0f},
      {&kStepped5, 2.5f, 3.0f},  {&kStepped5, -2.5f, 0.0f}, {&kStepped5, 1.49f, 1.0f},
      {&kStepped5, 9.0f, 4.0f},  {&kToggle, 0.5f, 1.0f},    {&kToggle, 0.49f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(c.spec->clamp(c.in), c.out) << *c.spec << " of " << c.in;
  // A continuous spec passes NaN through clamp unchanged.
  EXPECT_TRUE(std::isnan(lin.clamp(kNaN)));
  // Position 0.3 over a 0 to 4 range gives 1.2, which rounds to 1.
  EXPECT_EQ(kStepped5.denormalize(0.3f), 1.0f);  // 1.2 rounded
}

TEST(ParamSpecDeathTest, BrokenRangeStops) {
  ParamSpec reversed = continuous(1.0f, 0.0f);
  EXPECT_DEATH((void)reversed.clamp(0.5f), "param range is invalid");
  EXPECT_DEATH((void)reversed.denormalize(0.5f), "param range is invalid");
  EXPECT_DEATH((void)reversed.format(0.5f), "param range is invalid");
  EXPECT_DEATH((void)reversed.parse("0.5"), "param range is invalid");
  // normalize does not stop on a reversed range and returns 0. It does stop on a NaN bound.
  EXPECT_EQ(reversed.normalize(0.5f), 0.0f);
  ParamSpec nan_bound = continuous(0.0f, kNaN);
  EXPECT_DEATH((void)nan_bound.normalize(0.5f), "param range is invalid");
}

TEST(ParamSpecFormat, WritesLabelsAndFixedPointNumbers) {
  const ParamSpec seconds = continuous(0.0f, 1.0f, Taper::linear(), "s", 2);
  const ParamSpec plain = continuous(-1.0f, 1.0f, Taper::linear(), "", 2);
  const ParamSpec whole = continuous(0.0f, 10.0f, Taper::linear(), "", 0);
  const ParamSpec fine = continuous(0.0f, 1.0f, Taper::linear(), "", 13);
  struct Case {
    const ParamSpec* spec;
    float value;
    const char* text;
  };
  // Notes on cases: 0x1p-14 written with 13 decimals ends in a true half and rounds up to 3. A
  // toggle of 0.6 rounds to On. Stepped values are clamped before the label is looked up, so 7
  // shows "E" and NaN shows the first label.
  const Case cases[] = {
      {&seconds, 0.5f, "0.50 s"},
      {&plain, 0.5f, "0.50"},
      {&whole, 2.6f, "3"},
      {&plain, -0.001f, "-0.00"},
      // Exact halves round away from zero, at every number of decimals.
      {&whole, 2.5f, "3"},
      {&whole, 20.5f, "21"},
      {&whole, 3.5f, "4"},
      {&plain, 0.125f, "0.13"},
      {&plain, -0.125f, "-0.13"},
      {&plain, -0.375f, "-0.38"},
      {&plain, 0.994999f, "0.99"},
      {&plain, 9.995f, "9.99"},  // 9.99499988...: not a half in binary
      {&plain, 9.999f, "10.00"},
      {&whole, 0.4f, "0"},
      {&whole, -0.5f, "-1"},
      {&fine, 0x1p-14f, "0.0000610351563"},  // exactly 0.00006103515625
      {&fine, 1.0f, "1.0000000000000"},
      {&plain, 5.0f, "5.00"},  // no clamping without a display
      {&plain, kInf, "inf"},
      {&plain, -kInf, "-inf"},
      {&plain, kNaN, "NaN"},
      {&seconds, kNaN, "NaN s"},
      {&kToggle, 0.0f, "Off"},
      {&kToggle, 0.6f, "On"},
      {&kStepped5, 2.0f, "C"},
      {&kStepped5, 7.0f, "E"},
      {&kStepped5, kNaN, "A"},
  };
  // The spec is streamed into the message, so a failure shows which spec was used.
  for (const Case& c : cases) EXPECT_EQ(c.spec->format(c.value), c.text) << *c.spec << " of " << c.value;
}

// tanh_of and times_ten serve as the display's two transforms in the display tests below.
float tanh_of(float x) { return std::tanh(x); }
float times_ten(float x) { return x * 10.0f; }

TEST(ParamSpecFormat, DisplayShowsTheClampedTransformedValue) {
  ParamSpec s = continuous(-1.0f, 1.0f, Taper::linear(), "", 1);
  // format uses the first function and parse uses the second, as these tests show.
  s.display = Display{times_ten, tanh_of};
  EXPECT_EQ(s.format(0.25f), "2.5");
  // 4 is clamped to 1 before the display function runs, giving 10.0.
  EXPECT_EQ(s.format(4.0f), "10.0");
}

struct ParseCase {
  const char* text;
  std::optional<float> value;
};

void expect_parses(const ParamSpec& spec, std::initializer_list<ParseCase> cases) {
  for (const ParseCase& c : cases) {
    const std::optional<float> got = spec.parse(c.text);
    // Whether a value came back is checked first. ASSERT ends the test there, so *got is read only
    // when both sides agree.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "\"" << c.text << "\" on " << spec;
    if (got) {
      EXPECT_EQ(*got, *c.value) << "\"" << c.text << "\"";
    }
  }
}

TEST(ParamSpecParse, ReadsTheNumericPrefix) {
  // Case notes: only the leading number is read, so "1e3" gives 1 and "5x" gives 5. 500 is clamped
  // to 100, and a value too small for a float gives 0. Without a display, "inf" is refused. The
  // 40-digit number is larger than the largest finite float and is refused too.
  expect_parses(continuous(-100.0f, 100.0f),
                {
                    {"12.5 ms", 12.5f},
                    {"+3", 3.0f},
                    {"-.5", -0.5f},
                    {"5.", 5.0f},
                    {"1e3", 1.0f},
                    {"5x", 5.0f},
                    {"  7  ", 7.0f},
                    {"\t-2\n", -2.0f},
                    {"\xC2\xA0"
                     "3\xE3\x80\x80",
                     3.0f},  // no-break space, ideographic space
                    {"500", 100.0f},
                    {"-500", -100.0f},
                    {"0.000000000000000000000000000000000000000000000000001", 0.0f},
                    {"", std::nullopt},
                    {"   ", std::nullopt},
                    {"-", std::nullopt},
                    {".", std::nullopt},
                    {"abc", std::nullopt},
                    {"1.2.3", std::nullopt},
                    {"+-1", std::nullopt},
                    {"x5", std::nullopt},
                    {"inf", std::nullopt},
                    {"-inf", std::nullopt},
                    {"1234567890123456789012345678901234567890", std::nullopt},
                });
}

TEST(ParamSpecParse, LabelsFirstThenNumbers) {
  // Labels match after trimming and ignore ASCII case. Text that matches no label is read as a
  // number, then clamped and rounded, so "0.4" gives Off.
  expect_parses(kToggle, {{" on ", 1.0f}, {"ON", 1.0f}, {"Off", 0.0f}, {"1", 1.0f}, {"0.4", 0.0f}, {"maybe", {}}});
  expect_parses(kStepped5, {{"c", 2.0f}, {"E", 4.0f}, {"2", 2.0f}, {"2.6", 3.0f}, {"9", 4.0f}, {"F", {}}});
  constexpr static std::array<std::string_view, 2> kPair = {"Mono", "Stereo"};
  // labels swaps in new names for the toggle's two states, so "On" no longer matches.
  const ParamSpec labelled = ParamSpec::labels(kToggle, kPair);
  expect_parses(labelled, {{"stereo", 1.0f}, {"MONO", 0.0f}, {"On", {}}});
  EXPECT_EQ(labelled.format(1.0f), "Stereo");
  // Letters compare without case only in ASCII.
  constexpr static std::array<std::string_view, 2> kAccents = {"\xC3\xA9t\xC3\xA9", "hiver"};  // "été"
  const ParamSpec accents = ParamSpec::stepped("Season", kAccents, 0);
  // The lowercase bytes match exactly. The uppercase É bytes differ and are not folded, so that
  // text is refused.
  expect_parses(accents, {{"\xC3\xA9T\xC3\xA9", 0.0f}, {"\xC3\x89T\xC3\x89", {}}});
}

TEST(ParamSpecParse, DisplayTakesInfinitiesAndTransforms) {
  ParamSpec s = continuous(-1.0f, 1.0f);
  s.display = Display{times_ten, tanh_of};
  // With a display, infinities are accepted in several spellings and then clamped. Only the
  // leading number is read and passed through tanh, so "5inf" gives tanh(5). Signs that are
  // doubled or mixed are refused, as is the partial word "in".
  expect_parses(s, {
                       {"-inf", -1.0f},
                       {"-INF dB", -1.0f},
                       {"inf", 1.0f},
                       {"+Infinity", 1.0f},
                       {"5inf", std::tanh(5.0f)},
                       {"0", 0.0f},
                       {"+-inf", std::nullopt},
                       {"1.2inf", std::tanh(1.2f)},
                       {"--inf", std::nullopt},
                       {"in", std::nullopt},
                   });
  // Only continuous kinds apply the display when reading.
  ParamSpec stepped = kStepped5;
  stepped.display = Display{times_ten, tanh_of};
  // Without the display, "3" stays 3 instead of becoming tanh(3).
  expect_parses(stepped, {{"3", 3.0f}});
}

TEST(ParamSpecBuilders, SteppedFillsTheRecord) {
  // The labels give the range 0 to 4, and the default is the given position 3. The other fields
  // keep their defaults.
  const ParamSpec s = ParamSpec::stepped("Five", kFive, 3);
  EXPECT_EQ(s.kind.tag, ParamKind::Tag::Stepped);
  EXPECT_EQ(s.min, 0.0f);
  EXPECT_EQ(s.max, 4.0f);
  EXPECT_EQ(s.default_value, 3.0f);
  EXPECT_EQ(s.taper, Taper::linear());
  EXPECT_EQ(s.id, kNoId);
  EXPECT_TRUE(s.automatable);
  EXPECT_EQ(s.decimals, 0);
  EXPECT_FALSE(s.display.has_value());
  // with_id gives a spec with the new id.
  EXPECT_EQ(s.with_id(7).id, 7u);
}

TEST(ParamSpecBuildersDeathTest, RefuseBadArguments) {
  // Each builder stops on bad input: an empty label list, a default past the last label (5 with
  // labels 0 to 4), and labels applied to a stepped spec.
  EXPECT_DEATH((void)ParamSpec::stepped("Empty", {}, 0), "a stepped param needs at least one label");
  EXPECT_DEATH((void)ParamSpec::stepped("Five", kFive, 5), "default position out of range");
  constexpr static std::array<std::string_view, 2> kPair = {"No", "Yes"};
  EXPECT_DEATH((void)ParamSpec::labels(kStepped5, kPair),
               "labels\\(\\) is for toggles; stepped params take labels in `stepped`");
}

TEST(ParamSpecDebugText, ListsEveryFieldInOrder) {
  ParamSpec s = continuous(0.001f, 10.0f, Taper::exp(0.1f), "s", 3).with_id(4);
  std::ostringstream os;
  os << s;
  // The fields are written in a fixed order. Strings are quoted, and a missing display prints as
  // None.
  EXPECT_EQ(os.str(),
            "ParamSpec { name: \"Test\", min: 0.001, max: 10, default: 0, taper: Exp { mid: 0.1 }, kind: Continuous, "
            "unit: \"s\", decimals: 3, display: None, id: 4, automatable: true }");
  std::ostringstream k;
  k << kStepped5.kind << ' ' << kToggle.kind;
  EXPECT_EQ(k.str(), "Stepped { labels: [\"A\", \"B\", \"C\", \"D\", \"E\"] } Toggle { labels: None }");
}

}  // namespace
}  // namespace quillframe_model::param
