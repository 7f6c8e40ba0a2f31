// The engine's complete sound setting: typed fields in plain units built from
// (and read back as) the 238 parameter values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/envelope.h"
#include "brontalune/engine/lfo.h"
#include "brontalune/engine/morph.h"
#include "brontalune/engine/params.h"
#include "brontalune/engine/walk.h"
#include "orvane-fx/chain.h"

namespace brontalune_engine::synth {

enum class VelocityCurve : std::uint8_t { Lin = 0, Exp = 1 };

// One oscillator's part. The default is a plain seven-segment ramp on both
// curves with no walks; the product starts from `params::init_patch` instead.
struct OscPatch {
  float level = 1.0f;
  float walk_rate = 0.9f;  // Hz
  morph::MorphSettings morph{};
  float morph_spread = 0.0f;
  std::int32_t octave = 0;  // -3..3
  std::int32_t semi = 0;    // -12..12
  float fine = 0.0f;        // cents
  float pan = 0.0f;         // -1..1
  std::uint64_t points = 6;
  bool closed = true;
  curve::Curve a{};
  curve::Curve b{};
  walk::WalkDepths walk_a{};
  walk::WalkDepths walk_b{};

  bool operator==(const OscPatch&) const = default;
};

struct Patch {
  float lfo1_pitch = 0.0f;     // cents
  float wheel_vibrato = 0.0f;  // cents
  float mod_env_pitch = 0.0f;  // semitones
  float drift = 0.0f;          // cents
  std::uint64_t seed = 1;
  std::array<OscPatch, 2> osc = {OscPatch{}, silent_osc()};
  lfo::LfoSettings lfo1{6, 5.0f, lfo::LfoShape::Sine, false};
  float lfo1_delay = 0.0f;  // seconds
  float lfo1_fade = 0.0f;   // seconds
  bool lfo1_free = false;
  lfo::LfoSettings lfo2{6, 1.0f, lfo::LfoShape::Sine, false};
  std::uint64_t width = 1;  // members 1..8
  float stack_detune = 12.0f;  // cents
  float stack_phase = 1.0f;
  float stack_pan = 0.0f;
  bool solo = false;
  bool legato = false;
  float velocity = 0.5f;
  VelocityCurve velocity_curve = VelocityCurve::Lin;
  envelope::EnvSettings amp{0.01f, 0.3f, 1.0f, 0.3f, envelope::Shape::Lin};
  envelope::EnvSettings mod_env{0.01f, 0.3f, 1.0f, 0.3f, envelope::Shape::Lin};
  orvane_fx::chain::TailParams fx = delay_on_tail();

  // Stores `value` clamped to the parameter's range (NaN gives its minimum),
  // rounded to a whole position for stepped and toggle parameters, and
  // returns the value as stored.
  float set(const params::Param& param, float value);
  // The field read back as the parameter value that `set` was given.
  float get(const params::Param& param) const;
  // `get` of every id.
  std::array<float, params::PARAM_COUNT> values() const;
  // `init_patch`, then `set` of every id in order.
  static Patch from_values(std::span<const float, params::PARAM_COUNT> values);

  bool operator==(const Patch&) const = default;

 private:
  static OscPatch silent_osc() {
    OscPatch o;
    o.level = 0.0f;
    return o;
  }
  static orvane_fx::chain::TailParams delay_on_tail() {
    orvane_fx::chain::TailParams t;
    t.delay_on = true;
    return t;
  }
};

}  // namespace brontalune_engine::synth

namespace brontalune_engine::params {

// The oscillator part of `Patch::get` for an oscillator or curve parameter
// (0 for a global).
float osc_get(const synth::OscPatch& osc, const Param& param);
// Every field at its parameter's default; the product's starting sound.
synth::Patch init_patch();

}  // namespace brontalune_engine::params
