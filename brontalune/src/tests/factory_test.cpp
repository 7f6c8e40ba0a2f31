/*
 * Checks the FACTORY preset list. The tests cover folder sizes and sort order, the shared factory
 * check, the exact stored text layout of each preset, that Init equals the table defaults while
 * the other presets differ from them, and that writing a preset and reading it back keeps every
 * value bit for bit.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/factory.h"
#include "quillframe-base/numeric.h"
#include "quillframe-model/preset.h"
#include "quillframe-model/preset_number.h"

namespace brontalune {
namespace {

using quillframe_base::num::bits;
using quillframe_model::preset::AppVersion;
using quillframe_model::preset::Preset;

// On a parse failure the expectation records it and a default Preset is returned, so later checks
// fail instead of dereferencing an error.
Preset parsed(const quillframe_model::preset::FactoryPreset& entry) {
  auto p = Preset::parse(entry.text);
  EXPECT_TRUE(p) << entry.name << ": " << (p ? "" : p.error());
  return p ? *p : Preset{};
}

TEST(Factory, FoldersAndOrder) {
  std::map<std::string, int> sizes;
  // The folders hold 8+1+5+6+8+6 = 34 presets.
  for (const auto& e : FACTORY) ++sizes[std::string(e.folder)];
  EXPECT_EQ(sizes, (std::map<std::string, int>{{"Bass", 8}, {"Init", 1}, {"Keys", 5}, {"Lead", 6}, {"Pad", 8},
                                              {"Texture", 6}}));
  for (std::size_t i = 1; i < FACTORY.size(); ++i) {
    const auto& a = FACTORY[i - 1];
    const auto& b = FACTORY[i];
    // Entries are strictly ordered by folder, then by name, so no two entries in a folder can
    // share a name.
    EXPECT_TRUE(a.folder < b.folder || (a.folder == b.folder && a.name < b.name)) << a.name << " / " << b.name;
  }
}

TEST(Factory, PassesTheFactoryCheck) {
  EXPECT_EQ(quillframe_model::preset::check_factory(FACTORY, PARAMS), std::vector<std::string>{});
}

TEST(Factory, EveryTextHasTheStoredShape) {
  const AppVersion app{"Brontalune", "0.1.7"};
  for (const auto& e : FACTORY) {
    std::vector<std::string> lines;
    std::stringstream ss{std::string(e.text)};
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    // 244 lines means six header lines plus one line per parameter, for 238 parameters.
    ASSERT_EQ(lines.size(), 244u) << e.name;
    ASSERT_EQ(e.text.back(), '\n');
    EXPECT_EQ(lines[0], "# quillframe preset");
    EXPECT_EQ(lines[1], "format = 1");
    EXPECT_EQ(lines[2], "name = " + std::string(e.name));
    EXPECT_EQ(lines[3], "category = " + std::string(e.folder));
    EXPECT_EQ(lines[4], "author = Orvane Labs");
    const Preset p = parsed(e);
    ASSERT_TRUE(p.comment) << e.name;
    EXPECT_EQ(lines[5], "comment = " + *p.comment);
    EXPECT_EQ(p.comment->back(), '.') << e.name;
    EXPECT_FALSE(p.product);
    EXPECT_FALSE(p.version);
    // A preset with neither product nor version must draw nullopt from accepts.
    EXPECT_EQ(app.accepts(p.product, p.version), std::nullopt);
    ASSERT_EQ(p.values.size(), PARAMS.size());
    for (std::uint32_t id = 0; id < PARAMS.size(); ++id) {
      EXPECT_EQ(p.values[id].first, id);
      EXPECT_EQ(lines[6 + id], "p" + std::to_string(id) + " = " +
                                   quillframe_model::preset::write_float(p.values[id].second) + "  # " +
                                   std::string(PARAMS[id].name));
    }
    // Values stand as stored: in range and whole for stepped and toggle rows.
    const auto values = p.values_for(PARAMS);
    // Comparing bits catches any clamping, rounding or sign-of-zero change that values_for might
    // apply. The stored numbers must pass through unchanged.
    for (std::uint32_t id = 0; id < PARAMS.size(); ++id) EXPECT_EQ(bits(values[id]), bits(p.values[id].second));
  }
}

TEST(Factory, InitIsTheDefaultsAndTheOthersAreDesigned) {
  for (const auto& e : FACTORY) {
    const Preset p = parsed(e);
    const auto values = p.values_for(PARAMS);
    int changed = 0;
    // Each bool comparison adds 0 or 1 to the count of parameters that differ from their defaults.
    for (std::size_t i = 0; i < PARAMS.size(); ++i) changed += values[i] != PARAMS[i].default_value;
    if (e.name == "Init") {
      EXPECT_EQ(changed, 0);
      EXPECT_EQ(p.comment, "The init patch, generated from the engine's table.");
    } else {
      // Every designed preset changes between 44 and 131 of the parameters.
      EXPECT_GE(changed, 44) << e.name;
      EXPECT_LE(changed, 131) << e.name;
    }
  }
}

TEST(Factory, WrittenAgainReadsTheSame) {
  for (const auto& e : FACTORY) {
    const Preset p = parsed(e);
    const std::string text = p.to_text(PARAMS);
    // Written text labels stepped values, so it differs from the stored text. Parsing it back must
    // still reproduce the header fields and every value bit.
    EXPECT_NE(text, e.text);  // the written form labels stepped values
    auto again = Preset::parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, p.name);
    EXPECT_EQ(again->category, p.category);
    EXPECT_EQ(again->author, p.author);
    EXPECT_EQ(again->comment, p.comment);
    ASSERT_EQ(again->values.size(), p.values.size());
    for (std::size_t i = 0; i < p.values.size(); ++i) {
      EXPECT_EQ(again->values[i].first, p.values[i].first);
      EXPECT_EQ(bits(again->values[i].second), bits(p.values[i].second));
    }
  }
}

}  // namespace
}  // namespace brontalune
