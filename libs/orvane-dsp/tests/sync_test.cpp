#include "orvane-dsp/sync.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane_dsp::sync {
namespace {

// Each label spells its length: "1/N" is 4/N beats, "." adds half, "T" takes
// two thirds. The stored floats must be those lengths rounded to f32.
TEST(Sync, BeatsFollowTheirLabels) {
  for (const Subdivision& d : SUBDIVISIONS) {
    std::string label(d.label);
    ASSERT_EQ(label.rfind("1/", 0), 0u) << label;
    double beats = 4.0 / std::stod(label.substr(2));
    if (label.back() == '.') beats *= 1.5;
    if (label.back() == 'T') beats *= 2.0 / 3.0;
    EXPECT_EQ(d.beats, static_cast<float>(beats)) << label;
  }
}

TEST(Sync, LabelsListMatchesTheTable) {
  ASSERT_EQ(SUBDIVISION_LABELS.size(), 18u);
  for (std::size_t i = 0; i < SUBDIVISIONS.size(); ++i) EXPECT_EQ(SUBDIVISION_LABELS[i], SUBDIVISIONS[i].label);
  EXPECT_EQ(SUBDIVISIONS[6].label, "1/4");
  EXPECT_EQ(SUBDIVISIONS[10].label, "1/8.");
  EXPECT_EQ(SUBDIVISIONS[17].label, "1/32T");
  EXPECT_EQ(SUBDIVISIONS[17].beats, 0.083333336f);
}

}  // namespace
}  // namespace orvane_dsp::sync
