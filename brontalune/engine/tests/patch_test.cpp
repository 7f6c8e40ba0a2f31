/*
 * Checks the Patch parameter store through its flat ids 0 to 237. It checks that init_patch holds
 * the table defaults in the named fields. It checks that set, get and a values() to from_values
 * round trip agree at every range end, on NaN and out of range. It also checks how stored fields
 * turn floats into integers, booleans and enumerations. The default-constructed Patch is tested
 * separately, since its values differ from init_patch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "brontalune/engine/param_table.h"
#include "brontalune/engine/patch.h"
#include "quillframe-base/numeric.h"

namespace {

using brontalune_engine::params::defaults;
using brontalune_engine::params::Global;
using brontalune_engine::params::init_patch;
using brontalune_engine::params::OscField;
using brontalune_engine::params::Param;
using brontalune_engine::synth::Patch;
using brontalune_engine::synth::VelocityCurve;
namespace num = quillframe_base::num;
namespace curve = brontalune_engine::curve;
namespace lfo = brontalune_engine::lfo;
namespace envelope = brontalune_engine::envelope;

// Dereferences Param::at's result without a check, so callers pass only ids Param::at accepts;
// every test here stays within 0 to 237.
Param at(std::uint32_t id) { return *Param::at(id); }

TEST(Patch, InitPatchHoldsTheTableDefaults) {
  const Patch p = init_patch();
  const auto values = p.values();
  const auto expected = defaults();
  // Bit patterns are compared instead of using float ==, so a NaN default would still match itself
  // and 0.0 would not pass for -0.0.
  for (std::uint32_t id = 0; id < 238; ++id) EXPECT_EQ(num::bits(values[id]), num::bits(expected[id])) << id;

  // The defaults land in the fields they name.
  EXPECT_EQ(p.amp, (envelope::EnvSettings{0.01f, 0.6f, 0.8f, 0.4f, envelope::Shape::Lin}));
  EXPECT_EQ(p.mod_env, (envelope::EnvSettings{0.3f, 1.5f, 0.2f, 0.5f, envelope::Shape::Lin}));
  EXPECT_EQ(p.lfo1, (lfo::LfoSettings{6, 5.0f, lfo::LfoShape::Sine, false}));
  EXPECT_EQ(p.lfo2, (lfo::LfoSettings{6, 0.15f, lfo::LfoShape::Tri, false}));
  EXPECT_EQ(p.width, 1u);
  EXPECT_EQ(p.stack_detune, 12.0f);
  EXPECT_EQ(p.stack_phase, 1.0f);
  EXPECT_EQ(p.velocity, 0.5f);
  EXPECT_EQ(p.seed, 1u);
  EXPECT_TRUE(p.fx.delay_sync);
  EXPECT_FALSE(p.fx.delay_on);
  EXPECT_TRUE(p.fx.reverb_on);
  EXPECT_EQ(p.fx.delay_division, 10u);
  EXPECT_EQ(p.fx.delay_time, 375.0f);
  EXPECT_EQ(p.fx.volume_db, -20.0f);
  EXPECT_EQ(p.fx.delay_lowpass, 0.0f);

  const auto& o1 = p.osc[0];
  const auto& o2 = p.osc[1];
  EXPECT_EQ(o1.level, 1.0f);
  EXPECT_EQ(o2.level, 0.35f);
  EXPECT_EQ(o1.walk_rate, 0.7f);
  EXPECT_EQ(o1.morph.morph, 0.35f);
  EXPECT_EQ(o1.morph.lfo2_depth, 0.25f);
  EXPECT_EQ(o2.morph.env_depth, -0.6f);
  EXPECT_EQ(o1.octave, 0);
  EXPECT_EQ(o2.octave, 1);
  EXPECT_EQ(o2.semi, 0);
  EXPECT_EQ(o2.fine, 4.0f);
  EXPECT_EQ(o1.points, 3u);
  EXPECT_EQ(o2.points, 1u);
  EXPECT_TRUE(o1.closed);
  EXPECT_EQ(o1.a.weights[3], 0.2f);
  EXPECT_EQ(o1.a.ys[1], -0.35f);
  EXPECT_EQ(o1.a.shapes[0], curve::Shape::Sine);
  EXPECT_EQ(o1.a.shapes[3], curve::Shape::Smooth);
  EXPECT_EQ(o1.b.ys[2], 1.0f);
  EXPECT_EQ(o2.a.ys[0], 0.7f);
  EXPECT_EQ(o2.b.shapes[0], curve::Shape::Sine);
  EXPECT_EQ(o1.walk_a.segments[6], 0.15f);
  EXPECT_EQ(o2.walk_b.points[7], 0.03f);
}

// Every parameter at its minimum, default, maximum and NaN: the stored value
// reads back, and the whole patch survives values -> from_values.
TEST(Patch, EveryParameterRoundTrips) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t id = 0; id < 238; ++id) {
    const auto& row = brontalune::PARAMS[id];
    // The two values 1000 past the ends test clamping on each side, alongside the exact ends, the
    // default and NaN.
    for (float v : {row.min, row.default_value, row.max, nan, row.max + 1000.0f, row.min - 1000.0f}) {
      Patch p = init_patch();
      const float stored = p.set(at(id), v);
      // NaN stores the row minimum; anything else clamps into [min, max]. For a row of 0 to 1,
      // 1001 stores 1 and -999 stores 0.
      const float expected = std::isnan(v) ? row.min : num::clamp(v, row.min, row.max);
      EXPECT_EQ(stored, expected) << id << " " << v;
      EXPECT_EQ(p.get(at(id)), stored) << id << " " << v;
      // from_values rebuilds a whole patch from the flat array, and == then compares every field,
      // so a field that values() does not export or import shows up here.
      const Patch back = Patch::from_values(p.values());
      EXPECT_TRUE(back == p) << id << " " << v;
    }
  }
  // A patch with every field moved off its default survives too.
  Patch p = init_patch();
  for (std::uint32_t id = 0; id < 238; ++id) {
    const auto& row = brontalune::PARAMS[id];
    // (id * 37) % 11 runs over 0 to 10, so each parameter lands on a tenth of its range. For id 1,
    // 37 % 11 is 4, giving min + 0.4 * (max - min).
    p.set(at(id), row.min + (row.max - row.min) * static_cast<float>((id * 37) % 11) / 10.0f);
  }
  EXPECT_TRUE(Patch::from_values(p.values()) == p);
}

TEST(Patch, ConversionsOfStoredFields) {
  Patch p = init_patch();
  // Width rounds 2.6 to 3 and returns that, yet the field holds one more, 4; get converts back to
  // 3.
  EXPECT_EQ(p.set(Global::Width, 2.6f), 3.0f);
  EXPECT_EQ(p.width, 4u);
  EXPECT_EQ(p.get(Global::Width), 3.0f);

  const Param octave = Param(Param::Osc{0, OscField::Octave});
  const Param semi = Param(Param::Osc{1, OscField::Semi});
  // Octave parameter 0 lands as octave -3, and Semi parameter 24 as semi 12, so both fields sit
  // offset from the parameter value.
  p.set(octave, 0.0f);
  EXPECT_EQ(p.osc[0].octave, -3);
  p.set(semi, 24.0f);
  EXPECT_EQ(p.osc[1].semi, 12);
  EXPECT_EQ(p.get(semi), 24.0f);

  // 1e9 clamps to the row maximum 16777215. A 2.5 is returned unrounded, but the integer field
  // rounds it up to 3, which get then reports.
  EXPECT_EQ(p.set(Global::Seed, 1e9f), 16777215.0f);
  EXPECT_EQ(p.seed, 16777215u);
  EXPECT_EQ(p.set(Global::Seed, 2.5f), 2.5f);
  EXPECT_EQ(p.seed, 3u);
  EXPECT_EQ(p.get(Global::Seed), 3.0f);
  // A seed written straight into the field beyond the range reads back clamped to the maximum.
  p.seed = 1ull << 40;
  EXPECT_EQ(p.get(Global::Seed), 16777215.0f);

  p.set(Global::Limiter, 1.0f);
  // For this boolean, set returns the converted 0 rather than 0.49. NaN also ends as off, since
  // NaN stores the row minimum.
  EXPECT_EQ(p.set(Global::Limiter, 0.49f), 0.0f);
  EXPECT_FALSE(p.fx.limiter);
  p.set(Global::Limiter, 1.0f);
  p.set(Global::Limiter, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(p.fx.limiter);
  EXPECT_EQ(p.set(Global::DelayFeedback, 2.0f), 0.95f);
  EXPECT_EQ(p.fx.delay_feedback, 0.95f);

  p.set(Global::Mode, 1.0f);
  EXPECT_TRUE(p.solo);
  p.set(Global::VelocityCurve, 1.0f);
  EXPECT_EQ(p.velocity_curve, VelocityCurve::Exp);
  // 3.4 rounds to enumeration index 3, which is SawDown.
  p.set(Global::Lfo2Shape, 3.4f);
  EXPECT_EQ(p.lfo2.shape, lfo::LfoShape::SawDown);
  p.set(Global::AmpShape, 1.0f);
  EXPECT_EQ(p.amp.shape, envelope::Shape::Exp);

  // Ids by their flat numbers: 113 is oscillator 1's A End Y Walk, 114 its B
  // Seg 1 Weight, 237 oscillator 2's B End Y Walk, 162 oscillator 2's Points.
  p.set(at(113), 0.25f);
  EXPECT_EQ(p.osc[0].walk_a.points[7], 0.25f);
  p.set(at(114), 0.5f);
  EXPECT_EQ(p.osc[0].b.weights[0], 0.5f);
  p.set(at(237), 0.125f);
  EXPECT_EQ(p.osc[1].walk_b.points[7], 0.125f);
  p.set(at(162), 5.0f);
  EXPECT_EQ(p.osc[1].points, 5u);

  // Out-of-range enumerations read as the last member.
  p.lfo1.shape = static_cast<lfo::LfoShape>(9);
  // Id 92 (64 + 28) reads oscillator 1's A shapes[0]. A raw LfoShape 9 reads as 5, and a raw curve
  // shape 200 reads as 4.
  EXPECT_EQ(p.get(Global::Lfo1Shape), 5.0f);
  p.osc[0].a.shapes[0] = static_cast<curve::Shape>(200);
  EXPECT_EQ(p.get(at(64 + 28)), 4.0f);
}

TEST(Patch, BuiltInDefaultSetting) {
  // A plain Patch{} is not init_patch: oscillator 2 is silent, there are 6 points, delay is on,
  // and both envelopes share one setting.
  const Patch p;
  EXPECT_EQ(p.osc[0].level, 1.0f);
  EXPECT_EQ(p.osc[1].level, 0.0f);
  EXPECT_EQ(p.osc[0].points, 6u);
  EXPECT_TRUE(p.osc[1].closed);
  EXPECT_TRUE(p.osc[0].a.eq(curve::Curve{}));
  EXPECT_EQ(p.osc[1].walk_rate, 0.9f);
  EXPECT_EQ(p.lfo2.rate, 1.0f);
  EXPECT_EQ(p.lfo2.shape, lfo::LfoShape::Sine);
  EXPECT_TRUE(p.fx.delay_on);
  EXPECT_EQ(p.amp, (envelope::EnvSettings{0.01f, 0.3f, 1.0f, 0.3f, envelope::Shape::Lin}));
  EXPECT_EQ(p.mod_env, (envelope::EnvSettings{0.01f, 0.3f, 1.0f, 0.3f, envelope::Shape::Lin}));
  EXPECT_EQ(p.fx.volume_db, -20.0f);
}

}  // namespace
