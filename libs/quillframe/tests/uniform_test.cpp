/*
 * Checks that random::uniform draws exactly one value per parameter row, in table order, with the
 * kind of draw each row needs, by replaying the same seed on a second generator.
 */
#include "quillframe/uniform.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

using quillframe::random::Rng;
using quillframe_model::param::ParamKind;
using quillframe_model::param::ParamSpec;
using quillframe_model::param::Taper;

// Eighteen labels, so the stepped row must draw with below(18).
constexpr std::array<std::string_view, 18> kEighteen = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"};

std::array<ParamSpec, 4> table() {
  ParamSpec exp_rate;
  exp_rate.min = 0.01f;
  exp_rate.max = 40.0f;
  exp_rate.taper = Taper::exp(1.0f);
  ParamSpec toggle = ParamSpec::toggle("t", false);
  ParamSpec stepped = ParamSpec::stepped("s", kEighteen, 0);
  ParamSpec unlabelled;  // stepped with no labels: drawn like a continuous row
  unlabelled.kind = ParamKind{ParamKind::Tag::Stepped, {}};
  unlabelled.min = -2.0f;
  unlabelled.max = 2.0f;
  return {exp_rate, toggle, stepped, unlabelled};
}

TEST(Uniform, OneStepPerRowInTableOrder) {
  const auto specs = table();
  // Each row's expectation consumes probe the way uniform should consume rng.
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    Rng rng(seed), probe(seed);
    auto values = quillframe::random::uniform(rng, specs);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], specs[0].denormalize(probe.unit()));
    EXPECT_EQ(values[1], static_cast<float>(probe.below(2)));
    EXPECT_EQ(values[2], static_cast<float>(probe.below(18)));
    EXPECT_EQ(values[3], specs[3].denormalize(probe.unit()));
    // Equal final states show that no extra draws were taken.
    EXPECT_EQ(rng.state(), probe.state());
    // The exponential taper still keeps values within the row's min and max.
    EXPECT_GE(values[0], 0.01f);
    EXPECT_LE(values[0], 40.0f);
  }
}

}  // namespace
