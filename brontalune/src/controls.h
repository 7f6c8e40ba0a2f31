// The bindings of the 115 faceplate controls: the framework's parameter,
// tab and preset bindings, and the product's own keys over the shared curve
// editor view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "brontalune/engine/params.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/faceplate.h"
#include "quillframe-model/binding.h"

namespace quillframe::editor {
class EditorState;
}

namespace brontalune::controls {

using Owned = std::unique_ptr<quillframe_model::binding::Binding>;
using brontalune_engine::params::Global;
using brontalune_engine::params::OscField;
using faceplate::control;
using quillframe_model::binding::ParamIndex;

// The flat id of a global parameter, and of an oscillator scalar on
// oscillator 0 or 1.
constexpr ParamIndex param(Global g) { return static_cast<ParamIndex>(g); }
constexpr ParamIndex param(std::uint8_t osc, OscField field) {
  using brontalune_engine::params::Param;
  return Param(Param::Osc{osc, field}).index();
}

inline constexpr ParamIndex SEED = param(Global::Seed);
inline constexpr ParamIndex POINTS[2] = {param(0, OscField::Points), param(1, OscField::Points)};
inline constexpr ParamIndex CLOSED[2] = {param(0, OscField::Closed), param(1, OscField::Closed)};
inline constexpr ParamIndex MORPH[2] = {param(0, OscField::Morph), param(1, OscField::Morph)};

// Every control bound to one parameter by a framework parameter binding (the
// rate or time parameter for the synced knobs), as (ControlId, parameter id)
// in ControlId order. The bindings take their parameters from here.
inline constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 86> PARAM_CONTROLS = {{
    {control("amp_attack"), param(Global::AmpAttack)},
    {control("amp_decay"), param(Global::AmpDecay)},
    {control("amp_sustain"), param(Global::AmpSustain)},
    {control("amp_release"), param(Global::AmpRelease)},
    {control("amp_shape_0"), param(Global::AmpShape)},
    {control("amp_shape_1"), param(Global::AmpShape)},
    {control("velocity"), param(Global::Velocity)},
    {control("velocity_curve_0"), param(Global::VelocityCurve)},
    {control("velocity_curve_1"), param(Global::VelocityCurve)},
    {control("mod_env_attack"), param(Global::ModEnvAttack)},
    {control("mod_env_decay"), param(Global::ModEnvDecay)},
    {control("mod_env_sustain"), param(Global::ModEnvSustain)},
    {control("mod_env_release"), param(Global::ModEnvRelease)},
    {control("mod_env_pitch"), param(Global::ModEnvPitch)},
    {control("mod_env_shape_0"), param(Global::ModEnvShape)},
    {control("mod_env_shape_1"), param(Global::ModEnvShape)},
    {control("lfo_1_shape"), param(Global::Lfo1Shape)},
    {control("lfo_1_rate"), param(Global::Lfo1Rate)},
    {control("lfo_1_delay"), param(Global::Lfo1Delay)},
    {control("lfo_1_fade"), param(Global::Lfo1Fade)},
    {control("lfo_1_pitch"), param(Global::Lfo1Pitch)},
    {control("wheel_vibrato"), param(Global::WheelVibrato)},
    {control("lfo_1_sync"), param(Global::Lfo1Sync)},
    {control("lfo_1_free"), param(Global::Lfo1Free)},
    {control("lfo_2_shape"), param(Global::Lfo2Shape)},
    {control("lfo_2_rate"), param(Global::Lfo2Rate)},
    {control("lfo_2_sync"), param(Global::Lfo2Sync)},
    {control("mode_0"), param(Global::Mode)},
    {control("mode_1"), param(Global::Mode)},
    {control("legato"), param(Global::Legato)},
    {control("width"), param(Global::Width)},
    {control("stack_detune"), param(Global::StackDetune)},
    {control("stack_phase"), param(Global::StackPhase)},
    {control("stack_pan"), param(Global::StackPan)},
    {control("drift"), param(Global::Drift)},
    {control("volume"), param(Global::Volume)},
    {control("hp_cutoff"), param(Global::HpCutoff)},
    {control("limiter"), param(Global::Limiter)},
    {control("dyn_threshold"), param(Global::DynThreshold)},
    {control("dyn_ratio"), param(Global::DynRatio)},
    {control("dyn_drive"), param(Global::DynDrive)},
    {control("dyn_attack"), param(Global::DynAttack)},
    {control("dyn_release"), param(Global::DynRelease)},
    {control("dyn_makeup"), param(Global::DynMakeup)},
    {control("dyn_on"), param(Global::DynOn)},
    {control("dyn_mix"), param(Global::DynMix)},
    {control("phaser_rate"), param(Global::PhaserRate)},
    {control("phaser_depth"), param(Global::PhaserDepth)},
    {control("phaser_feedback"), param(Global::PhaserFeedback)},
    {control("phaser_spread"), param(Global::PhaserSpread)},
    {control("phaser_on"), param(Global::PhaserOn)},
    {control("phaser_mix"), param(Global::PhaserMix)},
    {control("delay_time"), param(Global::DelayTime)},
    {control("delay_feedback"), param(Global::DelayFeedback)},
    {control("delay_colour"), param(Global::DelayColour)},
    {control("delay_sync"), param(Global::DelaySync)},
    {control("delay_ping_pong"), param(Global::DelayPingPong)},
    {control("delay_on"), param(Global::DelayOn)},
    {control("delay_mix"), param(Global::DelayMix)},
    {control("reverb_size"), param(Global::ReverbSize)},
    {control("reverb_decay"), param(Global::ReverbDecay)},
    {control("reverb_damp"), param(Global::ReverbDamp)},
    {control("reverb_on"), param(Global::ReverbOn)},
    {control("reverb_mix"), param(Global::ReverbMix)},
    {control("osc_1_octave"), param(0, OscField::Octave)},
    {control("osc_1_semi"), param(0, OscField::Semi)},
    {control("osc_1_fine"), param(0, OscField::Fine)},
    {control("osc_1_level"), param(0, OscField::Level)},
    {control("osc_1_pan"), param(0, OscField::Pan)},
    {control("osc_1_walk_rate"), param(0, OscField::WalkRate)},
    {control("osc_1_morph"), param(0, OscField::Morph)},
    {control("osc_1_morph_env"), param(0, OscField::MorphEnv)},
    {control("osc_1_morph_lfo_1"), param(0, OscField::MorphLfo1)},
    {control("osc_1_morph_lfo_2"), param(0, OscField::MorphLfo2)},
    {control("osc_1_morph_spread"), param(0, OscField::MorphSpread)},
    {control("osc_2_octave"), param(1, OscField::Octave)},
    {control("osc_2_semi"), param(1, OscField::Semi)},
    {control("osc_2_fine"), param(1, OscField::Fine)},
    {control("osc_2_level"), param(1, OscField::Level)},
    {control("osc_2_pan"), param(1, OscField::Pan)},
    {control("osc_2_walk_rate"), param(1, OscField::WalkRate)},
    {control("osc_2_morph"), param(1, OscField::Morph)},
    {control("osc_2_morph_env"), param(1, OscField::MorphEnv)},
    {control("osc_2_morph_lfo_1"), param(1, OscField::MorphLfo1)},
    {control("osc_2_morph_lfo_2"), param(1, OscField::MorphLfo2)},
    {control("osc_2_morph_spread"), param(1, OscField::MorphSpread)},
}};

// The parameter PARAM_CONTROLS gives the named control; a control it lacks
// fails the build.
consteval ParamIndex bound(std::string_view name) {
  const std::uint32_t id = control(name);
  for (const auto& [c, p] : PARAM_CONTROLS)
    if (c == id) return p;
  throw "the control is bound to no single parameter";
}

// Builds the product's bindings, each with its own handle on the view.
class Ctx {
 public:
  explicit Ctx(editor::SharedView view) : view_(std::move(view)) {}

  Owned seed() const;
  Owned points() const;
  Owned edit(brontalune_engine::walk::Side side) const;
  Owned shape(std::uint8_t shape) const;
  Owned closed() const;
  Owned points_by(std::int8_t step) const;
  Owned new_seed() const;
  // The random command with the product's own hover text.
  Owned random() const;
  // The curve editor's binding over every curve parameter of both oscillators.
  Owned editor() const;
  // A knob over a free rate (Hz) or time with its tempo division and sync
  // switch; the divisions are ordered by their lengths.
  Owned synced(ParamIndex rate, ParamIndex division, ParamIndex sync) const;

 private:
  editor::SharedView view_;
};

faceplate::Controls controls(const editor::SharedView& view);

// Puts the product's displays on their controls (displays::install).
void install(quillframe::editor::EditorState& state, const editor::SharedView& view);

// The flat id of an oscillator scalar on oscillator 0 or 1.
ParamIndex osc_param(std::uint32_t osc, brontalune_engine::params::OscField field);

// The ids of all curve parameters, ascending (77..150 and 164..237).
std::vector<ParamIndex> curve_params();

}  // namespace brontalune::controls
