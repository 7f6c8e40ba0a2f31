/*
 * Converts between the flat list of parameter values and the typed fields of `Patch` and
 * `OscPatch`, in both directions. `Patch::set` clamps through the parameter's Spec and then picks
 * a route: curve and oscillator parameters go to `set_osc` on the indexed oscillator, continuous
 * globals to a float field, toggles to a bool, and stepped globals through a position-to-enum or
 * position-to-count conversion. `Patch::get` and `osc_get` undo each conversion, so reading back
 * gives the clamped value that was set, except that Seed is capped. `values` and `from_values` run
 * these over every id, and `init_patch` builds the default patch once by setting each parameter to
 * its table default.
 */
#include "brontalune/engine/patch.h"

#include "brontalune/engine/param_table.h"
#include "quillframe-base/numeric.h"

namespace brontalune_engine::synth {

namespace num = quillframe_base::num;
using params::CurveField;
using params::Global;
using params::OscField;
using params::Param;

namespace {

// Positions are whole and non-negative once the parameter's Spec has clamped them.
std::uint64_t position(float v) { return num::sat_cast<std::uint64_t>(v); }
// Toggles split at 0.5, so 0.4 reads as off and 0.6 as on.
bool on(float v) { return v >= 0.5f; }
float flag(bool b) { return b ? 1.0f : 0.0f; }

// Only position 1 gives Exp; every other position gives Lin.
envelope::Shape env_shape(float v) { return position(v) == 1 ? envelope::Shape::Exp : envelope::Shape::Lin; }
float env_position(envelope::Shape s) { return s == envelope::Shape::Exp ? 1.0f : 0.0f; }

// The position is cast straight to the enum, so only the parameter's Spec range keeps it among the
// defined shapes.
lfo::LfoShape lfo_shape(float v) { return static_cast<lfo::LfoShape>(num::sat_cast<std::uint8_t>(v)); }
// Any enum value at or past kShapeCount reads back as the last shape's position, kShapeCount - 1.
float lfo_position(lfo::LfoShape s) {
  const auto v = static_cast<unsigned>(s);
  return static_cast<float>(v < lfo::kShapeCount ? v : lfo::kShapeCount - 1);
}

// Same cast and read-back rule as the LFO shape, applied to curve segment shapes.
curve::Shape curve_shape(float v) { return static_cast<curve::Shape>(num::sat_cast<std::uint8_t>(v)); }
float curve_position(curve::Shape s) {
  const auto v = static_cast<unsigned>(s);
  return static_cast<float>(v < curve::kShapeCount ? v : curve::kShapeCount - 1);
}

// The f32 field a continuous global is stored in; null for the others.
template <class P>
auto* global_float(P& p, Global g) {
  // Templated on P so one table serves both `set` (float*) and `get` (const float*); the pointer's
  // constness follows P.
  switch (g) {
    case Global::AmpAttack: return &p.amp.attack;
    case Global::AmpDecay: return &p.amp.decay;
    case Global::AmpSustain: return &p.amp.sustain;
    case Global::AmpRelease: return &p.amp.release;
    case Global::Velocity: return &p.velocity;
    case Global::ModEnvAttack: return &p.mod_env.attack;
    case Global::ModEnvDecay: return &p.mod_env.decay;
    case Global::ModEnvSustain: return &p.mod_env.sustain;
    case Global::ModEnvRelease: return &p.mod_env.release;
    case Global::ModEnvPitch: return &p.mod_env_pitch;
    case Global::Lfo1Rate: return &p.lfo1.rate;
    case Global::Lfo1Delay: return &p.lfo1_delay;
    case Global::Lfo1Fade: return &p.lfo1_fade;
    case Global::Lfo1Pitch: return &p.lfo1_pitch;
    case Global::WheelVibrato: return &p.wheel_vibrato;
    case Global::Lfo2Rate: return &p.lfo2.rate;
    case Global::StackDetune: return &p.stack_detune;
    case Global::StackPhase: return &p.stack_phase;
    case Global::StackPan: return &p.stack_pan;
    case Global::Drift: return &p.drift;
    case Global::HpCutoff: return &p.fx.hp_cutoff;
    case Global::DynThreshold: return &p.fx.dyn_threshold;
    case Global::DynRatio: return &p.fx.dyn_ratio;
    case Global::DynAttack: return &p.fx.dyn_attack;
    case Global::DynRelease: return &p.fx.dyn_release;
    case Global::DynMakeup: return &p.fx.dyn_makeup;
    case Global::DynDrive: return &p.fx.dyn_drive;
    case Global::DynMix: return &p.fx.dyn_mix;
    case Global::PhaserRate: return &p.fx.phaser_rate;
    case Global::PhaserDepth: return &p.fx.phaser_depth;
    case Global::PhaserFeedback: return &p.fx.phaser_feedback;
    case Global::PhaserMix: return &p.fx.phaser_mix;
    case Global::PhaserSpread: return &p.fx.phaser_spread;
    case Global::DelayTime: return &p.fx.delay_time;
    case Global::DelayFeedback: return &p.fx.delay_feedback;
    case Global::DelayMix: return &p.fx.delay_mix;
    case Global::DelayColour: return &p.fx.delay_colour;
    case Global::ReverbSize: return &p.fx.reverb_size;
    case Global::ReverbDecay: return &p.fx.reverb_decay;
    case Global::ReverbDamp: return &p.fx.reverb_damp;
    case Global::ReverbMix: return &p.fx.reverb_mix;
    case Global::Volume: return &p.fx.volume_db;
    // The null is cast to the same pointer type as the other returns, because `auto*` needs every
    // return statement to deduce the same type.
    default: return static_cast<decltype(&p.velocity)>(nullptr);
  }
}

// The bool field a toggle global is stored in; null for the others.
template <class P>
auto* global_bool(P& p, Global g) {
  switch (g) {
    case Global::Lfo1Sync: return &p.lfo1.sync;
    case Global::Lfo1Free: return &p.lfo1_free;
    case Global::Lfo2Sync: return &p.lfo2.sync;
    case Global::Legato: return &p.legato;
    case Global::DynOn: return &p.fx.dyn_on;
    case Global::PhaserOn: return &p.fx.phaser_on;
    case Global::DelayOn: return &p.fx.delay_on;
    case Global::DelaySync: return &p.fx.delay_sync;
    case Global::DelayPingPong: return &p.fx.delay_ping_pong;
    case Global::ReverbOn: return &p.fx.reverb_on;
    case Global::Limiter: return &p.fx.limiter;
    // Same type-matching cast as `global_float`, for bool fields.
    default: return static_cast<decltype(&p.legato)>(nullptr);
  }
}

// Null for Octave, Semi, Points and Closed, which `set_osc` and `osc_get` convert separately.
template <class O>
auto* osc_float(O& o, OscField f) {
  switch (f) {
    case OscField::Level: return &o.level;
    case OscField::WalkRate: return &o.walk_rate;
    case OscField::Morph: return &o.morph.morph;
    case OscField::MorphEnv: return &o.morph.env_depth;
    case OscField::MorphLfo1: return &o.morph.lfo1_depth;
    case OscField::MorphLfo2: return &o.morph.lfo2_depth;
    case OscField::MorphSpread: return &o.morph_spread;
    case OscField::Fine: return &o.fine;
    case OscField::Pan: return &o.pan;
    default: return static_cast<decltype(&o.level)>(nullptr);
  }
}

// Any side other than A selects curve B; `side_walk` below follows the same rule.
template <class O>
auto& side_curve(O& o, walk::Side side) {
  return side == walk::Side::A ? o.a : o.b;
}
template <class O>
auto& side_walk(O& o, walk::Side side) {
  return side == walk::Side::A ? o.walk_a : o.walk_b;
}

// Serves both oscillator and curve parameters of one oscillator; a parameter that is not an
// oscillator parameter must be a curve parameter, since `curve()` is dereferenced without a check.
void set_osc(OscPatch& o, const Param& param, float v) {
  if (const Param::Osc* f = param.osc()) {
    if (float* field = osc_float(o, f->field)) {
      *field = v;
      return;
    }
    switch (f->field) {
      // Positions are offset to signed values: Octave position 0 gives -3 and 6 gives 3; Semi
      // position 24 gives 12.
      case OscField::Octave: o.octave = static_cast<std::int32_t>(position(v)) - 3; break;
      case OscField::Semi: o.semi = static_cast<std::int32_t>(position(v)) - 12; break;
      case OscField::Points: o.points = position(v); break;
      case OscField::Closed: o.closed = on(v); break;
      default: break;
    }
    return;
  }
  const Param::Curve& c = *param.curve();
  curve::Curve& drawn = side_curve(o, c.side);
  walk::WalkDepths& depths = side_walk(o, c.side);
  switch (c.field) {
    // `c.index` indexes the curve and walk arrays directly, so its range comes only from the
    // Param.
    case CurveField::Weight: drawn.weights[c.index] = v; break;
    case CurveField::Y: drawn.ys[c.index] = v; break;
    case CurveField::Shape: drawn.shapes[c.index] = curve_shape(v); break;
    case CurveField::SegWalk: depths.segments[c.index] = v; break;
    case CurveField::YWalk: depths.points[c.index] = v; break;
  }
}

}  // namespace

// The value is clamped first, so both the stored field and the returned value are within the
// parameter's range.
float Patch::set(const Param& param, float value) {
  const float v = param.spec().clamp(value);
  // Curve and oscillator parameters both go to `set_osc`, which tests the kind again itself; only
  // the oscillator index differs in where it is read from.
  if (const Param::Curve* c = param.curve()) {
    set_osc(osc[c->osc], param, v);
    return v;
  }
  if (const Param::Osc* o = param.osc()) {
    set_osc(osc[o->osc], param, v);
    return v;
  }
  // Anything that is neither curve nor oscillator must be a global, since `global()` is
  // dereferenced unchecked.
  const Global g = *param.global();
  if (float* field = global_float(*this, g)) {
    *field = v;
    return v;
  }
  if (bool* field = global_bool(*this, g)) {
    *field = on(v);
    // The returned value is the clamped float, not the bool that was stored from it.
    return v;
  }
  switch (g) {
    case Global::AmpShape: amp.shape = env_shape(v); break;
    case Global::ModEnvShape: mod_env.shape = env_shape(v); break;
    case Global::VelocityCurve: velocity_curve = position(v) == 1 ? VelocityCurve::Exp : VelocityCurve::Lin; break;
    case Global::Lfo1Shape: lfo1.shape = lfo_shape(v); break;
    case Global::Lfo2Shape: lfo2.shape = lfo_shape(v); break;
    case Global::Lfo1Division: lfo1.division = position(v); break;
    case Global::Lfo2Division: lfo2.division = position(v); break;
    case Global::DelayDivision: fx.delay_division = position(v); break;
    // Width is stored as a member count: position 0 gives 1 member and position 7 gives 8.
    case Global::Width: width = position(v) + 1; break;
    // Any non-zero position turns solo on.
    case Global::Mode: solo = v != 0.0f; break;
    // The seed is rounded before the saturating cast, so 41.6 stores 42.
    case Global::Seed: seed = num::sat_cast<std::uint64_t>(num::round(v)); break;
    default: break;
  }
  return v;
}

// Mirrors `set` branch for branch, undoing each position offset.
float Patch::get(const Param& param) const {
  if (const Param::Curve* c = param.curve()) return params::osc_get(osc[c->osc], param);
  if (const Param::Osc* o = param.osc()) return params::osc_get(osc[o->osc], param);
  const Global g = *param.global();
  if (const float* field = global_float(*this, g)) return *field;
  if (const bool* field = global_bool(*this, g)) return flag(*field);
  switch (g) {
    case Global::AmpShape: return env_position(amp.shape);
    case Global::ModEnvShape: return env_position(mod_env.shape);
    case Global::VelocityCurve: return velocity_curve == VelocityCurve::Exp ? 1.0f : 0.0f;
    case Global::Lfo1Shape: return lfo_position(lfo1.shape);
    case Global::Lfo2Shape: return lfo_position(lfo2.shape);
    case Global::Lfo1Division: return static_cast<float>(lfo1.division);
    case Global::Lfo2Division: return static_cast<float>(lfo2.division);
    case Global::DelayDivision: return static_cast<float>(fx.delay_division);
    // The stored member count minus one gives back the position: width 8 reads as 7.
    case Global::Width: return static_cast<float>(width) - 1.0f;
    case Global::Mode: return flag(solo);
    // Seeds are capped at 16777215 (2^24 - 1), the range in which a float holds every integer
    // exactly; a larger seed does not survive `from_values(values())`.
    case Global::Seed: return static_cast<float>(seed < 16777215u ? seed : 16777215u);
    default: return 0.0f;
  }
}

// The output is indexed by parameter id, in the same order that `from_values` consumes.
std::array<float, params::PARAM_COUNT> Patch::values() const {
  std::array<float, params::PARAM_COUNT> out{};
  for (std::uint32_t id = 0; id < params::PARAM_COUNT; ++id) out[id] = get(*Param::at(id));
  return out;
}

// Starting from `init_patch` gives fields that no parameter maps, such as `fx.delay_lowpass`,
// their default values; every id is then set in turn.
Patch Patch::from_values(std::span<const float, params::PARAM_COUNT> values) {
  Patch p = params::init_patch();
  for (std::uint32_t id = 0; id < params::PARAM_COUNT; ++id) p.set(*Param::at(id), values[id]);
  return p;
}

}  // namespace brontalune_engine::synth

namespace brontalune_engine::params {

// Shares `osc_float`, `side_curve` and `side_walk` with `set_osc`, so each read touches the field
// that the matching write stores.
float osc_get(const synth::OscPatch& o, const Param& param) {
  using synth::flag;
  if (const Param::Osc* f = param.osc()) {
    if (const float* field = synth::osc_float(o, f->field)) return *field;
    switch (f->field) {
      // Undoes the offsets in `set_osc`: octave -3 reads as position 0 and semi 12 as 24.
      case OscField::Octave: return static_cast<float>(o.octave + 3);
      case OscField::Semi: return static_cast<float>(o.semi + 12);
      case OscField::Points: return static_cast<float>(o.points);
      case OscField::Closed: return flag(o.closed);
      default: return 0.0f;
    }
  }
  const Param::Curve* c = param.curve();
  // A global parameter has neither oscillator nor curve data and reads as 0 here.
  if (c == nullptr) return 0.0f;
  const curve::Curve& drawn = synth::side_curve(o, c->side);
  const walk::WalkDepths& depths = synth::side_walk(o, c->side);
  switch (c->field) {
    case CurveField::Weight: return drawn.weights[c->index];
    case CurveField::Y: return drawn.ys[c->index];
    case CurveField::Shape: return synth::curve_position(drawn.shapes[c->index]);
    case CurveField::SegWalk: return depths.segments[c->index];
    case CurveField::YWalk: return depths.points[c->index];
  }
  // Reached only for a CurveField value outside the listed cases.
  return 0.0f;
}

// The defaults are built once, on the first call, into a function-local static that C++
// initialises once even with concurrent callers; every call returns a copy of it.
synth::Patch init_patch() {
  static const synth::Patch defaults = [] {
    synth::Patch p;
    // Starts from a default-constructed Patch rather than `init_patch` to avoid recursion; each
    // table default goes through `set`, so it is clamped and converted like any other value.
    for (std::uint32_t id = 0; id < PARAM_COUNT; ++id) p.set(*Param::at(id), brontalune::PARAMS[id].default_value);
    // `delay_lowpass` is not among the fields `set` maps, so it is fixed here after the loop.
    p.fx.delay_lowpass = 0.0f;
    return p;
  }();
  return defaults;
}

}  // namespace brontalune_engine::params
