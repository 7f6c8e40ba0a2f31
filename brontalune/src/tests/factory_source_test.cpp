/*
 * Drives compile over factory-source text, which has a header of name, folder and comment,
 * followed by parameter lines. A line can address a parameter by name, give a label in place of a
 * number, or give a comma list over consecutive slots. The tests check the resulting values array
 * and the exact file:line message for each kind of mistake.
 */
#include <gtest/gtest.h>

#include "brontalune/engine/param_table.h"
#include "brontalune/presets/factory_source.h"

namespace brontalune::factory_source {
namespace {

const std::string kHead = "name = X\nfolder = Pad\ncomment = A sound.\n";

TEST(FactorySource, SetsValuesByNameLabelAndShorthand) {
  // "Osc 2 A Ys" fills slots starting at 151+20, so two values leave slot 151+22 at its default.
  // The labels Step and Cosine become 0 and 3, "solo" becomes 1, and the text after # is ignored.
  auto e = compile(kHead +
                       "Amp Attack = 0.5  # slow\n"
                       "Mode = solo\n"
                       "Osc 2 A Ys = 0.1, -0.2\n"
                       "Osc 1 B Shapes = Step, Cosine\n",
                   PARAMS, "x");
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->values[0], 0.5f);
  EXPECT_EQ(e->values[27], 1.0f);
  EXPECT_EQ(e->values[151 + 20], 0.1f);
  EXPECT_EQ(e->values[151 + 21], -0.2f);
  EXPECT_EQ(e->values[151 + 22], PARAMS[151 + 22].default_value);
  EXPECT_EQ(e->values[64 + 50 + 15], 0.0f);
  EXPECT_EQ(e->values[64 + 50 + 16], 3.0f);
  EXPECT_EQ(e->comment, "A sound.");
  EXPECT_EQ(e->values[1], PARAMS[1].default_value);
}

TEST(FactorySource, RefusesWhatADesignerGetsWrong) {
  // Lines count from 1 with the three header lines first, so the line under test is x:4 and a
  // repeated Volume is reported at x:5.
  const std::pair<std::string, std::string> cases[] = {
      {"Amp Atack = 1", "x:4: no parameter \"Amp Atack\""},
      {"Amp Attack = 11", "x:4: Amp Attack = 11 is outside 0.001..10"},
      {"Amp Attack = fast", "x:4: \"fast\" is not a number"},
      {"Mode = Duo", "x:4: \"Duo\" is not a label of Mode"},
      {"Volume = -6\nVolume = -5", "x:5: Volume is set twice"},
      {"Osc 1 A Weights = 1, 1, 1, 1, 1, 1, 1, 1", "x:4: more values than Osc 1 A Weights has"},
      {"Volume", "x:4: expected `name = value`"},
      {"Volume = 1, 2", "x:4: one value expected"},
  };
  for (const auto& [line, message] : cases) {
    auto e = compile(kHead + line + "\n", PARAMS, "x");
    EXPECT_EQ(e ? "" : e.error(), message) << line;
  }
  // A header with only a name, lacking folder and comment, does not compile.
  EXPECT_FALSE(compile("name = X\n", PARAMS, "x"));
}

}  // namespace
}  // namespace brontalune::factory_source
