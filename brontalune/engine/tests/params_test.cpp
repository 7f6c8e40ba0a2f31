/*
 * Tests the engine's parameter table and the typed addresses built over it. Each row of PARAMS is
 * rendered into the one-line summary a host would see and compared with fixed expectations;
 * further tests check the startup check, label lists, defaults, clamping, and format/parse round
 * trips. Param::at and index convert between numeric ids and Global, Osc and Curve addresses, and
 * the names and specs reached through an address must match the table row. Ids run through the
 * globals first, then one block per oscillator made of its scalars followed by curve sides A and
 * B, so osc_id can compute any oscillator id.
 */
#include "brontalune/engine/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "orvane-dsp/sync.h"
#include "quillframe-base/numeric.h"

namespace brontalune_engine::params {
namespace {

using brontalune::PARAMS;
using quillframe_model::param::kNoId;
using quillframe_model::param::ParamKind;
using Tag = ParamKind::Tag;

// Field k of oscillator osc. The cases in DecodesTheLayout put osc_id(0, 0) at 64 and osc_id(1, 0)
// at 151, so each oscillator block is 87 ids long, and 64 + 2 * 87 gives the 238 rows the table
// must have.
constexpr std::uint32_t osc_id(std::uint32_t osc, std::uint32_t k) { return OSC_BASE + OSC_PARAMS * osc + k; }

// What a host is told about a row, in one line: name, kind, taper, unit,
// range, default, decimals and whether it may be automated.
std::string host_line(const ParamSpec& s) {
  // The taper is streamed through its own operator<<, which prints forms such as "Exp { mid: 0.1
  // }". Floats use the stream's default six significant digits, so the Seed maximum 16777215
  // appears as 1.67772e+07.
  std::ostringstream os;
  // Any tag other than Continuous or Stepped is printed as "toggle", so a new kind would be shown
  // as a toggle here.
  os << s.name << " | " << (s.kind.tag == Tag::Continuous ? "cont" : s.kind.tag == Tag::Stepped ? "step" : "toggle")
     << " | " << s.taper << " | " << s.unit << " | " << s.min << " " << s.max << " " << s.default_value << " | "
     << int(s.decimals) << (s.automatable ? " auto" : " hidden");
  return os.str();
}

// The expected lines are indexed by id, so this test fixes both the order and the content of all
// 64 global rows. Seed at id 63 is the only hidden global.
TEST(ParamTable, GlobalRowsAsHostsSeeThem) {
  const char* expected[GLOBAL_COUNT] = {
      "Amp Attack | cont | Exp { mid: 0.1 } | s | 0.001 10 0.01 | 3 auto",
      "Amp Decay | cont | Exp { mid: 0.5 } | s | 0.001 20 0.6 | 3 auto",
      "Amp Sustain | cont | Linear |  | 0 1 0.8 | 2 auto",
      "Amp Release | cont | Exp { mid: 0.5 } | s | 0.001 20 0.4 | 3 auto",
      "Amp Shape | step | Linear |  | 0 1 0 | 0 auto",
      "Velocity | cont | Linear |  | 0 1 0.5 | 2 auto",
      "Velocity Curve | step | Linear |  | 0 1 0 | 0 auto",
      "Mod Env Attack | cont | Exp { mid: 0.1 } | s | 0.001 10 0.3 | 3 auto",
      "Mod Env Decay | cont | Exp { mid: 0.5 } | s | 0.001 20 1.5 | 3 auto",
      "Mod Env Sustain | cont | Linear |  | 0 1 0.2 | 2 auto",
      "Mod Env Release | cont | Exp { mid: 0.5 } | s | 0.001 20 0.5 | 3 auto",
      "Mod Env Shape | step | Linear |  | 0 1 0 | 0 auto",
      "Mod Env Pitch | cont | Bipolar | st | -24 24 0 | 2 auto",
      "LFO 1 Shape | step | Linear |  | 0 5 0 | 0 auto",
      "LFO 1 Rate | cont | Exp { mid: 1 } | Hz | 0.01 40 5 | 2 auto",
      "LFO 1 Sync | toggle | Linear |  | 0 1 0 | 0 auto",
      "LFO 1 Division | step | Linear |  | 0 17 6 | 0 auto",
      "LFO 1 Delay | cont | Linear | s | 0 4 0 | 2 auto",
      "LFO 1 Fade | cont | Linear | s | 0 4 0 | 2 auto",
      "LFO 1 Free | toggle | Linear |  | 0 1 0 | 0 auto",
      "LFO 1 Pitch | cont | Linear | ct | 0 100 0 | 1 auto",
      "Wheel Vibrato | cont | Linear | ct | 0 100 0 | 1 auto",
      "LFO 2 Shape | step | Linear |  | 0 5 1 | 0 auto",
      "LFO 2 Rate | cont | Exp { mid: 1 } | Hz | 0.01 40 0.15 | 2 auto",
      "LFO 2 Sync | toggle | Linear |  | 0 1 0 | 0 auto",
      "LFO 2 Division | step | Linear |  | 0 17 6 | 0 auto",
      "Width | step | Linear |  | 0 7 0 | 0 auto",
      "Mode | step | Linear |  | 0 1 0 | 0 auto",
      "Legato | toggle | Linear |  | 0 1 0 | 0 auto",
      "Stack Detune | cont | Linear | ct | 0 50 12 | 1 auto",
      "Stack Phase | cont | Linear |  | 0 1 1 | 2 auto",
      "Stack Pan | cont | Linear |  | 0 1 0 | 2 auto",
      "Drift | cont | Linear | ct | 0 50 0 | 1 auto",
      "HP Cutoff | cont | Exp { mid: 1000 } | Hz | 20 18000 20 | 0 auto",
      "Dyn On | toggle | Linear |  | 0 1 0 | 0 auto",
      "Dyn Threshold | cont | Linear | dB | -60 0 -12 | 1 auto",
      "Dyn Ratio | cont | Exp { mid: 4 } |  | 1 20 4 | 1 auto",
      "Dyn Attack | cont | Exp { mid: 5 } | ms | 0.1 200 10 | 1 auto",
      "Dyn Release | cont | Exp { mid: 50 } | ms | 5 1000 100 | 0 auto",
      "Dyn Makeup | cont | Linear | dB | 0 24 0 | 1 auto",
      "Dyn Drive | cont | Linear | dB | 0 36 0 | 1 auto",
      "Dyn Mix | cont | Linear |  | 0 1 1 | 2 auto",
      "Phaser On | toggle | Linear |  | 0 1 0 | 0 auto",
      "Phaser Rate | cont | Exp { mid: 1 } | Hz | 0.05 8 0.4 | 2 auto",
      "Phaser Depth | cont | Linear |  | 0 1 0.6 | 2 auto",
      "Phaser Feedback | cont | Bipolar |  | -0.9 0.9 0.3 | 2 auto",
      "Phaser Mix | cont | Linear |  | 0 1 0.5 | 2 auto",
      "Phaser Spread | cont | Linear |  | 0 1 1 | 2 auto",
      "Delay On | toggle | Linear |  | 0 1 0 | 0 auto",
      "Delay Time | cont | Exp { mid: 100 } | ms | 1 4000 375 | 0 auto",
      "Delay Sync | toggle | Linear |  | 0 1 1 | 0 auto",
      "Delay Division | step | Linear |  | 0 17 10 | 0 auto",
      "Delay Feedback | cont | Linear |  | 0 0.95 0.45 | 2 auto",
      "Delay Mix | cont | Linear |  | 0 1 0.25 | 2 auto",
      "Delay Ping-Pong | toggle | Linear |  | 0 1 0 | 0 auto",
      "Delay Colour | cont | Bipolar |  | -1 1 0 | 2 auto",
      "Reverb On | toggle | Linear |  | 0 1 1 | 0 auto",
      "Reverb Size | cont | Linear |  | 0 1 0.55 | 2 auto",
      "Reverb Decay | cont | Exp { mid: 2 } | s | 0.1 20 2.4 | 2 auto",
      "Reverb Damp | cont | Linear |  | 0 1 0.5 | 2 auto",
      "Reverb Mix | cont | Linear |  | 0 1 0.2 | 2 auto",
      "Volume | cont | Linear | dB | -60 6 -20 | 1 auto",
      "Limiter | toggle | Linear |  | 0 1 0 | 0 auto",
      "Seed | cont | Linear |  | 0 1.67772e+07 1 | 0 hidden",
  };
  for (std::uint32_t id = 0; id < GLOBAL_COUNT; ++id) EXPECT_EQ(host_line(PARAMS[id]), expected[id]) << "id " << id;
}

// Each oscillator has 13 scalar rows. Points and Closed, at k = 11 and 12, are hidden, and the 11
// rows before them are automatable, which is the range that
// ExactlyTheGlobalsAndOscillatorScalarsAreAutomatable checks.
TEST(ParamTable, OscillatorScalarRowsAsHostsSeeThem) {
  const char* expected[2][OSC_SCALARS] = {
      {
          "Osc 1 Level | cont | Linear |  | 0 1 1 | 2 auto",
          "Osc 1 Walk Rate | cont | Exp { mid: 0.5 } | Hz | 0.01 10 0.7 | 2 auto",
          "Osc 1 Morph | cont | Linear |  | 0 1 0.35 | 2 auto",
          "Osc 1 Morph Env | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 1 Morph LFO 1 | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 1 Morph LFO 2 | cont | Bipolar |  | -1 1 0.25 | 2 auto",
          "Osc 1 Morph Spread | cont | Linear |  | 0 1 0 | 2 auto",
          "Osc 1 Octave | step | Linear |  | 0 6 3 | 0 auto",
          "Osc 1 Semi | step | Linear |  | 0 24 12 | 0 auto",
          "Osc 1 Fine | cont | Bipolar | ct | -50 50 0 | 1 auto",
          "Osc 1 Pan | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 1 Points | step | Linear |  | 0 6 3 | 0 hidden",
          "Osc 1 Closed | toggle | Linear |  | 0 1 1 | 0 hidden",
      },
      {
          "Osc 2 Level | cont | Linear |  | 0 1 0.35 | 2 auto",
          "Osc 2 Walk Rate | cont | Exp { mid: 0.5 } | Hz | 0.01 10 0.5 | 2 auto",
          "Osc 2 Morph | cont | Linear |  | 0 1 0.8 | 2 auto",
          "Osc 2 Morph Env | cont | Bipolar |  | -1 1 -0.6 | 2 auto",
          "Osc 2 Morph LFO 1 | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 2 Morph LFO 2 | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 2 Morph Spread | cont | Linear |  | 0 1 0 | 2 auto",
          "Osc 2 Octave | step | Linear |  | 0 6 4 | 0 auto",
          "Osc 2 Semi | step | Linear |  | 0 24 12 | 0 auto",
          "Osc 2 Fine | cont | Bipolar | ct | -50 50 4 | 1 auto",
          "Osc 2 Pan | cont | Bipolar |  | -1 1 0 | 2 auto",
          "Osc 2 Points | step | Linear |  | 0 6 1 | 0 hidden",
          "Osc 2 Closed | toggle | Linear |  | 0 1 1 | 0 hidden",
      },
  };
  for (std::uint32_t osc = 0; osc < 2; ++osc)
    for (std::uint32_t k = 0; k < OSC_SCALARS; ++k)
      EXPECT_EQ(host_line(PARAMS[osc_id(osc, k)]), expected[osc][k]) << "osc " << osc << " k " << k;
}

// Every curve row of both oscillators and sides: name, description and default.
TEST(ParamTable, CurveRows) {
  // One group of same-kind rows within a curve side: how its name is built, the fixed middle of
  // its host line, and how many rows it has.
  struct Field {
    const char* pattern;  // '#' is the index + 1, '@' the point name
    const char* line;     // host_line after the name
    int count;
  };
  // The order and the counts must follow the table, because the loop below steps the id straight
  // through the groups: 7 weights, 8 heights, 7 shapes, 7 segment walks and 8 height walks. That
  // is 37 rows per side.
  const Field fields[] = {
      {"Seg # Weight", "cont | Linear |  | 0 1 ", 7},     {"@ Y", "cont | Bipolar |  | -1 1 ", 8},
      {"Seg # Shape", "step | Linear |  | 0 4 ", 7},      {"Seg # Walk", "cont | Linear |  | 0 1 ", 7},
      {"@ Y Walk", "cont | Linear |  | 0 0.5 ", 8},
  };
  // Point names by index, as point_name returns them: 0 is Start, 7 is End, and the points in
  // between are numbered.
  const char* points[8] = {"Start", "Point 1", "Point 2", "Point 3", "Point 4", "Point 5", "Point 6", "End"};
  // [osc][side]: weights, heights, shapes, segment walk, height walk.
  struct Defaults {
    // One row per field, matching the order of fields. The two walk fields use only element 0,
    // because every segment or point in a side shares that default.
    float values[5][8];
  };
  // These three heights are the defaults of Points 4 to 6 on all four sides. They are float
  // literals so that the bit-exact check below can compare them.
  const float a = 0.1428572f, b = 0.42857146f, c = 0.71428573f;
  // Indexed as [osc][side]. Aggregate initialisation zero-fills unlisted elements, so the walk
  // rows give a single leading value.
  const Defaults defaults[2][2] = {
      {{{{1, 1, 1, 0.2f, 1, 1, 1}, {-1, -0.35f, 0.25f, 1, a, b, c, -1}, {2, 2, 2, 4, 1, 1, 1}, {0.15f}, {0.04f}}},
       {{{1, 1, 1, 1, 1, 1, 1}, {-1, 0.3f, 1, 0.3f, a, b, c, -1}, {4, 4, 4, 4, 1, 1, 1}, {0.15f}, {0.04f}}}},
      {{{{1, 1, 1, 1, 1, 1, 1}, {0.7f, -0.7f, -0.4285714f, -0.14285713f, a, b, c, 0.7f}, {4, 4, 1, 1, 1, 1, 1}, {0.1f},
         {0.03f}}},
       {{{1, 1, 1, 1, 1, 1, 1}, {-0.8f, 0.8f, -0.4285714f, -0.14285713f, a, b, c, -0.8f}, {2, 2, 1, 1, 1, 1, 1}, {0.1f},
         {0.03f}}}},
  };
  for (std::uint32_t osc = 0; osc < 2; ++osc) {
    for (std::uint32_t side = 0; side < 2; ++side) {
      // First id of a side. For osc 0, side 1 this is 64 + 13 + 37 = 114, the Osc 1 B Seg 1 Weight
      // row in DecodesTheLayout.
      std::uint32_t id = osc_id(osc, OSC_SCALARS + CURVE_PARAMS * side);
      for (int f = 0; f < 5; ++f) {
        // The id advances with every row across all five groups, so the test also proves that a
        // side's rows are contiguous and have no gaps.
        for (int i = 0; i < fields[f].count; ++i, ++id) {
          std::string item = fields[f].pattern;
          // Placeholders are replaced with the row number or the point name. For example, f = 0
          // and i = 2 gives "Seg 3 Weight", and f = 1 and i = 7 gives "End Y".
          if (auto at = item.find('#'); at != std::string::npos) item.replace(at, 1, std::to_string(i + 1));
          if (auto at = item.find('@'); at != std::string::npos) item.replace(at, 1, points[i]);
          const std::string name = "Osc " + std::to_string(osc + 1) + " " + (side ? "B " : "A ") + item;
          const float def = (f == 3 || f == 4) ? defaults[osc][side].values[f][0] : defaults[osc][side].values[f][i];
          std::ostringstream tail;
          // The expected decimals are 3 for height walks, 0 for shapes and 2 for the rest. The
          // default is printed with the same stream formatting that host_line uses.
          tail << def << " | " << (f == 4 ? 3 : f == 2 ? 0 : 2) << " hidden";
          EXPECT_EQ(host_line(PARAMS[id]), name + " | " + fields[f].line + tail.str()) << "id " << id;
          // The printed text rounds to six digits, so this comparison catches a default that is
          // off by less than it shows.
          EXPECT_EQ(PARAMS[id].default_value, def) << name;  // bit-exact, not only as printed
        }
      }
    }
  }
}

// The 238 rows are 64 globals plus two oscillator blocks of 87. Every row's id must equal its
// position, and no row may carry a display override.
TEST(ParamTable, PassesTheStartupCheckAndIdsAreIndices) {
  ASSERT_EQ(PARAMS.size(), 238u);
  const quillframe_base::Status status = brontalune::check_params(PARAMS);
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
  for (std::uint32_t i = 0; i < PARAMS.size(); ++i) {
    EXPECT_EQ(PARAMS[i].id, i);
    EXPECT_FALSE(PARAMS[i].display.has_value()) << i;
  }
}

TEST(ParamTable, StartupCheckNamesTheFaultyRows) {
  // Row positions here are indices into this four-row copy, which is the position that the error
  // messages report.
  std::array<ParamSpec, 4> rows{PARAMS[0], PARAMS[1], PARAMS[2], PARAMS[3]};
  // The id check comes first: a missing id is reported before duplicates or a mismatch with the
  // row index.
  rows[2].id = kNoId;
  auto status = brontalune::check_params(rows);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            "param 2 (\"Amp Sustain\") has no id. Give every ParamSpec a stable `.id(n)`; hosts save automation and "
            "projects against it");

  // Row 2 now has id 1, which row 1 already uses. The message names both rows, in row order.
  rows[2].id = 1;
  status = brontalune::check_params(rows);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "params \"Amp Decay\" and \"Amp Sustain\" share id 1. Param ids must be unique");

  // The id 7 is unique among the four rows but differs from the row index 2, so only the index
  // rule fails.
  rows[2].id = 7;
  status = brontalune::check_params(rows);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "param 2 (\"Amp Sustain\") has id 7; every id must equal its row's index");
}

TEST(ParamTable, ExactlyTheGlobalsAndOscillatorScalarsAreAutomatable) {
  int automatable = 0;
  for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) {
    // Ids below 63 are every global except Seed, and k 0 to 10 are the automatable scalars. The
    // total is 63 + 11 + 11 = 85.
    const bool expected = id < 63 || (id >= osc_id(0, 0) && id <= osc_id(0, 10)) ||
                          (id >= osc_id(1, 0) && id <= osc_id(1, 10));
    EXPECT_EQ(PARAMS[id].automatable, expected) << PARAMS[id].name;
    automatable += PARAMS[id].automatable;
  }
  EXPECT_EQ(automatable, 85);
}

TEST(ParamTable, EveryLabelList) {
  using L = std::vector<std::string_view>;
  const L lin_exp = {"Lin", "Exp"};
  const L lfo = {"Sine", "Tri", "Saw+", "Saw-", "Square", "S&H"};
  const L div = {"1/1",  "1/1.",  "1/1T",  "1/2",  "1/2.",  "1/2T",  "1/4",  "1/4.",  "1/4T",
                 "1/8",  "1/8.",  "1/8T",  "1/16", "1/16.", "1/16T", "1/32", "1/32.", "1/32T"};
  const L width = {"1", "2", "3", "4", "5", "6", "7", "8"};
  const L mode = {"Poly", "Solo"};
  const L octave = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
  const L semi = {"-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0",
                  "+1",  "+2",  "+3",  "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12"};
  const L points = {"0", "1", "2", "3", "4", "5", "6"};
  const L shapes = {"Step", "Linear", "Sine", "Cosine", "Smooth"};

  // These are the stepped globals: the three Lin/Exp shape and curve switches, the two LFO shapes,
  // the three divisions, Width and Mode.
  std::vector<std::pair<std::uint32_t, const L*>> expected = {
      {4, &lin_exp}, {6, &lin_exp}, {11, &lin_exp}, {13, &lfo},  {16, &div},
      {22, &lfo},    {25, &div},    {26, &width},   {27, &mode}, {51, &div},
  };
  for (std::uint32_t osc = 0; osc < 2; ++osc) {
    expected.emplace_back(osc_id(osc, 7), &octave);
    expected.emplace_back(osc_id(osc, 8), &semi);
    expected.emplace_back(osc_id(osc, 11), &points);
    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::uint32_t seg = 0; seg < SEGMENTS; ++seg)
        expected.emplace_back(osc_id(osc, OSC_SCALARS + CURVE_PARAMS * side + 15 + seg), &shapes);
  }
  // Marks every listed id, so the second loop can prove that no unlisted row is stepped.
  std::vector<bool> stepped(PARAM_COUNT, false);
  for (const auto& [id, labels] : expected) {
    const ParamSpec& s = PARAMS[id];
    ASSERT_EQ(s.kind.tag, Tag::Stepped) << s.name;
    EXPECT_EQ(L(s.kind.labels.begin(), s.kind.labels.end()), *labels) << s.name;
    // The maximum equals the label count minus one, so a stepped value from 0 to max indexes its
    // label directly.
    EXPECT_EQ(s.max, static_cast<float>(labels->size() - 1)) << s.name;
    stepped[id] = true;
  }
  // No other row is stepped, and every toggle shows "Off" and "On".
  for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) {
    const ParamSpec& s = PARAMS[id];
    EXPECT_EQ(s.kind.tag == Tag::Stepped, stepped[id]) << s.name;
    if (s.kind.tag == Tag::Toggle) {
      // Toggles carry no label list, yet format still shows 0 as "Off" and 1 as "On".
      EXPECT_TRUE(s.kind.labels.empty()) << s.name;
      EXPECT_EQ(s.format(0.0f), "Off");
      EXPECT_EQ(s.format(1.0f), "On");
    }
  }
}

TEST(ParamTable, DefaultsLieInRangeOnTheirStep) {
  for (const ParamSpec& s : PARAMS) {
    EXPECT_LE(s.min, s.max) << s.name;
    EXPECT_GE(s.default_value, s.min) << s.name;
    EXPECT_LE(s.default_value, s.max) << s.name;
    // clamp leaves a default alone: inside the range, and whole where the kind steps.
    EXPECT_EQ(quillframe_base::num::bits(s.clamp(s.default_value)), quillframe_base::num::bits(s.default_value))
        << s.name;
    if (s.kind.tag == Tag::Toggle) {
      EXPECT_TRUE(s.min == 0.0f && s.max == 1.0f) << s.name;
    }
    // Every Exp taper needs a positive minimum with mid strictly inside the range. For example, HP
    // Cutoff has 20 < 1000 < 18000.
    if (s.taper.kind == Taper::Kind::Exp) {  // the logarithmic form throughout
      EXPECT_TRUE(s.min > 0.0f && s.min < s.taper.mid && s.taper.mid < s.max) << s.name;
    }
  }
  // The seed is kept whole by its zero decimals and the randomiser, not by a step.
  EXPECT_EQ(PARAMS[63].kind.tag, Tag::Continuous);
}

// The text of every row at its min, default and max reads back as the same
// value, to within the shown decimals, and shows the same text again.
TEST(ParamTable, FormatAndParseRoundTripForEveryRow) {
  for (const ParamSpec& s : PARAMS) {
    for (float v : {s.min, s.default_value, s.max}) {
      const std::string text = s.format(v);
      const std::optional<float> back = s.parse(text);
      ASSERT_TRUE(back.has_value()) << s.name << ": \"" << text << "\"";
      // The tolerance is half a unit of the last shown decimal, widened slightly for float error.
      // With 2 decimals this gives 0.005 * 1.0001.
      const float tolerance = 0.5f * std::pow(10.0f, -static_cast<float>(s.decimals)) * 1.0001f;
      if (s.kind.tag == Tag::Continuous) {
        EXPECT_NEAR(*back, v, tolerance) << s.name << ": \"" << text << "\"";
      } else {
        // Stepped and toggle values have to come back exactly, since their text is a label or
        // Off/On.
        EXPECT_EQ(*back, v) << s.name << ": \"" << text << "\"";
      }
      // A second format of the parsed value must give the same text again, so the displayed value
      // stays stable after the host types it back.
      EXPECT_EQ(s.format(*back), text) << s.name;
    }
  }
}

TEST(ParamTable, ShownTexts) {
  struct Case {
    std::uint32_t id;
    float value;
    const char* text;
  };
  // Seed at 16777215 is shown as whole digits with no exponent, unlike the host line. Octave value
  // 0 shows "-3", the first label, and Amp Attack shows its 3 decimals and unit: "0.010 s".
  const Case cases[] = {
      {0, 0.01f, "0.010 s"},      {13, 3.0f, "Saw-"},    {51, 10.0f, "1/8."},         {61, -20.0f, "-20.0 dB"},
      {osc_id(0, 7), 0, "-3"},    {osc_id(0, 7), 4, "+1"}, {osc_id(1, 8), 24, "+12"}, {33, 18000.0f, "18000 Hz"},
      {63, 16777215.0f, "16777215"}, {osc_id(0, 12), 1, "On"},
  };
  for (const Case& c : cases) EXPECT_EQ(PARAMS[c.id].format(c.value), c.text) << PARAMS[c.id].name;
}

TEST(ParamAddress, AtAndIndexAreInverse) {
  for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) {
    const std::optional<Param> p = Param::at(id);
    ASSERT_TRUE(p.has_value()) << id;
    EXPECT_EQ(p->index(), id);
  }
  // Any id from PARAM_COUNT upward has no address, including the largest uint32.
  EXPECT_FALSE(Param::at(238).has_value());
  EXPECT_FALSE(Param::at(0xFFFFFFFFu).has_value());
  // Param::at and index can be evaluated at compile time.
  static_assert(Param::at(75)->index() == 75);
}

TEST(ParamAddress, DecodesTheLayout) {
  using C = Param::Curve;
  using O = Param::Osc;
  struct Case {
    std::uint32_t id;
    Param param;
    const char* name;
    const char* section;
  };
  const Case cases[] = {
      {0, Global::AmpAttack, "Amp Attack", "Amp"},
      {12, Global::ModEnvPitch, "Mod Env Pitch", "Mod envelope"},
      {33, Global::HpCutoff, "HP Cutoff", "High-pass"},
      {62, Global::Limiter, "Limiter", "Master"},
      {63, Global::Seed, "Seed", "Patch"},
      {64, O{0, OscField::Level}, "Osc 1 Level", "Oscillator 1"},
      {75, O{0, OscField::Points}, "Osc 1 Points", "Oscillator 1"},
      {162, O{1, OscField::Points}, "Osc 2 Points", "Oscillator 2"},
      {163, O{1, OscField::Closed}, "Osc 2 Closed", "Oscillator 2"},
      {77, C{0, Side::A, CurveField::Weight, 0}, "Osc 1 A Seg 1 Weight", "Oscillator 1 curve A"},
      {84, C{0, Side::A, CurveField::Y, 0}, "Osc 1 A Start Y", "Oscillator 1 curve A"},
      {85, C{0, Side::A, CurveField::Y, 1}, "Osc 1 A Point 1 Y", "Oscillator 1 curve A"},
      {92, C{0, Side::A, CurveField::Shape, 0}, "Osc 1 A Seg 1 Shape", "Oscillator 1 curve A"},
      {105, C{0, Side::A, CurveField::SegWalk, 6}, "Osc 1 A Seg 7 Walk", "Oscillator 1 curve A"},
      {106, C{0, Side::A, CurveField::YWalk, 0}, "Osc 1 A Start Y Walk", "Oscillator 1 curve A"},
      {113, C{0, Side::A, CurveField::YWalk, 7}, "Osc 1 A End Y Walk", "Oscillator 1 curve A"},
      {114, C{0, Side::B, CurveField::Weight, 0}, "Osc 1 B Seg 1 Weight", "Oscillator 1 curve B"},
      {150, C{0, Side::B, CurveField::YWalk, 7}, "Osc 1 B End Y Walk", "Oscillator 1 curve B"},
      {151, O{1, OscField::Level}, "Osc 2 Level", "Oscillator 2"},
      {237, C{1, Side::B, CurveField::YWalk, 7}, "Osc 2 B End Y Walk", "Oscillator 2 curve B"},
  };
  for (const Case& c : cases) {
    // Decoding in both directions: the id gives this address, and the address gives back the id,
    // name and section. For example, id 105 is segment index 6 of the segment walks, which shows
    // as "Seg 7 Walk".
    EXPECT_EQ(Param::at(c.id), c.param) << c.id;
    EXPECT_EQ(c.param.index(), c.id) << c.name;
    EXPECT_EQ(c.param.name(), c.name);
    EXPECT_EQ(c.param.section(), c.section);
  }
}

TEST(ParamAddress, NamesAndDescriptionsComeFromTheTable) {
  for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) {
    const Param p = *Param::at(id);
    const ParamSpec& row = PARAMS[id];
    EXPECT_EQ(p.name(), row.name);
    const Spec s = p.spec();
    // The two kind enums are compared as ints, so the enumerators of Spec's kind must stay in the
    // same order as Tag's.
    EXPECT_EQ(static_cast<int>(s.kind), static_cast<int>(row.kind.tag)) << row.name;
    EXPECT_EQ(s.taper, row.taper) << row.name;
    EXPECT_TRUE(std::equal(s.labels.begin(), s.labels.end(), row.kind.labels.begin(), row.kind.labels.end()))
        << row.name;
    EXPECT_EQ(s.unit, row.unit);
    EXPECT_EQ(s.min, row.min);
    EXPECT_EQ(s.max, row.max);
    EXPECT_EQ(s.automatable, row.automatable);
    EXPECT_EQ(s.decimals, row.decimals);
    // global() returns a pointer only for global addresses. For those, the free functions name and
    // spec must agree with the table as well.
    if (const Global* g = p.global()) {
      EXPECT_EQ(name(*g), row.name);
      EXPECT_EQ(spec(*g).max, row.max);
    }
  }
}

TEST(ParamAddress, PointNames) {
  EXPECT_EQ(point_name(0), "Start");
  EXPECT_EQ(point_name(3), "Point 3");
  EXPECT_EQ(point_name(6), "Point 6");
  EXPECT_EQ(point_name(7), "End");
}

TEST(EngineSpec, ClampAndText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Stepped text rounds to the nearest step: 10.4 gives label 10, "1/8.".
  EXPECT_EQ(spec(Global::DelayDivision).text(10.4f), "1/8.");
  // A toggle reads as On at 0.7 and Off at 0.2.
  EXPECT_EQ(spec(Global::DelayOn).text(0.7f), "On");
  EXPECT_EQ(spec(Global::DelayOn).text(0.2f), "Off");
  EXPECT_EQ(spec(Global::Volume).text(-20.0f), "-20.0 dB");
  EXPECT_EQ(spec(Global::DynRatio).text(4.0f), "4.0");
  // NaN clamps to the minimum, so Volume shows "-60.0 dB".
  EXPECT_EQ(spec(Global::Volume).text(nan), "-60.0 dB");
  // Out-of-range stepped values clamp to the last label, "S&H".
  EXPECT_EQ(spec(Global::Lfo1Shape).text(99.0f), "S&H");
  EXPECT_EQ(spec(Global::Volume).clamp(nan), -60.0f);
  // Width rounds 2.5 up to 3, while -2.5 is clamped to the minimum 0. Continuous StackDetune keeps
  // 12.25 because it has no step.
  EXPECT_EQ(spec(Global::Width).clamp(2.5f), 3.0f);
  EXPECT_EQ(spec(Global::Width).clamp(-2.5f), 0.0f);
  EXPECT_EQ(spec(Global::StackDetune).clamp(12.25f), 12.25f);
}

TEST(EngineParams, DivisionBeatsDefaultsAndPositions) {
  const std::array<float, 18> beats = division_beats();
  // Beats per division: index 0 (1/1) is 4 beats, index 10 (1/8.) is 0.75, and index 17 (1/32T) is
  // the float nearest 1/12.
  EXPECT_EQ(beats[0], 4.0f);
  EXPECT_EQ(beats[10], 0.75f);
  EXPECT_EQ(beats[17], 0.083333336f);
  for (std::uint32_t id : {16u, 25u, 51u})
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(PARAMS[id].kind.labels[i], orvane_dsp::sync::SUBDIVISIONS[i].label);

  const std::array<float, PARAM_COUNT> d = defaults();
  for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) EXPECT_EQ(d[id], PARAMS[id].default_value);

  const float choices[] = {0.5f, 1.0f, 2.0f, 1.0f};
  // position returns the index of the first matching choice, as a float. Value 1.0 occurs at 1 and
  // 3, so it gives 1.
  EXPECT_EQ(position(choices, 2.0f), 2.0f);
  EXPECT_EQ(position(choices, 1.0f), 1.0f);
  // A value with no match, and an empty list, both give position 0.
  EXPECT_EQ(position(choices, 3.0f), 0.0f);
  EXPECT_EQ(position({}, 1.0f), 0.0f);
}

}  // namespace
}  // namespace brontalune_engine::params
