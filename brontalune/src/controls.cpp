/*
 * Builds the binding for every faceplate control and fills faceplate::Controls with them. Controls
 * bound to one parameter get a framework fader, knob, radio or toggle. Their parameter id comes
 * from the consteval bound() lookup, so a misspelt or unlisted name stops the build. The product's
 * own keys, displays, the random command, the curve editor and the synced knobs come from the Ctx
 * factory methods, each of which passes its stored view handle on. install() is a separate call
 * that puts the displays on the editor state.
 */
#include "brontalune/src/controls.h"

#include "brontalune/engine/param_table.h"
#include "brontalune/src/closed_key.h"
#include "brontalune/src/displays.h"
#include "brontalune/src/edit_key.h"
#include "brontalune/src/new_seed.h"
#include "brontalune/src/points_step.h"
#include "brontalune/src/shape_key.h"
#include "brontalune/src/shows.h"
#include "quillframe-base/check.h"
#include "quillframe-model/binding_described.h"
#include "quillframe-model/binding_fader.h"
#include "quillframe-model/binding_knob.h"
#include "quillframe-model/binding_preset_button.h"
#include "quillframe-model/binding_preset_command.h"
#include "quillframe-model/binding_radio.h"
#include "quillframe-model/binding_synced.h"
#include "quillframe-model/binding_tab.h"
#include "quillframe-model/binding_toggle.h"
#include "quillframe-model/binding_unbound.h"

namespace brontalune::controls {

using namespace quillframe_model::binding;
using brontalune_engine::params::Param;
using brontalune_engine::walk::Side;

// Shows takes one id for each oscillator (compare points()). The seed is global, so SEED fills
// both slots and the display shows the same value whichever oscillator is shown.
Owned Ctx::seed() const { return std::make_unique<Shows>(view_, SEED, SEED); }
// Points exist on each oscillator, so the display gets oscillator 0's id and oscillator 1's id and
// reads whichever the view shows.
Owned Ctx::points() const { return std::make_unique<Shows>(view_, POINTS[0], POINTS[1]); }
// The edit key is built from the view and a side alone, with no parameter id.
Owned Ctx::edit(Side side) const { return std::make_unique<EditKey>(view_, side); }
Owned Ctx::shape(std::uint8_t shape) const { return std::make_unique<ShapeKey>(view_, shape); }
// The key gets both oscillators' closed ids and chooses between them through the view at each
// click and description.
Owned Ctx::closed() const { return std::make_unique<ClosedKey>(view_, CLOSED[0], CLOSED[1]); }
// controls() uses step -1 for the points-down button and +1 for the points-up button. Both buttons
// share the two per-oscillator points ids with the points display.
Owned Ctx::points_by(std::int8_t step) const {
  return std::make_unique<PointsStep>(view_, POINTS[0], POINTS[1], step);
}
// Unlike the other Ctx products, the new-seed command gets no view, only the global seed id.
Owned Ctx::new_seed() const { return std::make_unique<NewSeed>(SEED); }

// Described wraps the framework's random preset command and supplies a fixed hover text. The
// lambda ignores the model, so the text never changes.
Owned Ctx::random() const {
  return std::make_unique<Described>(
      [](const Model&) -> std::optional<std::string> { return "Random: a new sound from one of nine flavours"; },
      std::make_unique<PresetCommand>(PresetCommandKind::Random));
}

// The curve parameter list is rebuilt by scanning the whole table each time this is called.
Owned Ctx::editor() const { return std::make_unique<editor::EditorBinding>(view_, curve_params()); }

// The range check must come before PARAMS[rate] is read, because the unit lookup indexes the table
// directly.
Owned Ctx::synced(ParamIndex rate, ParamIndex division, ParamIndex sync) const {
  quillframe_base::check(rate < PARAMS.size(), "synced knob: rate parameter out of range");
  // Only the unit string "Hz" marks a rate; any other unit is treated as a time and keeps the beat
  // lengths as they are.
  const bool hz = PARAMS[rate].unit == "Hz";
  // A rate is faster the shorter its division; a time is longer.
  std::array<float, 18> lengths = brontalune_engine::params::division_beats();
  // Inverting turns beat lengths into relative frequencies. For example, divisions of 0.5 and 2
  // beats become 2 and 0.5. The shorter division is then the larger value, which matches a faster
  // rate.
  if (hz)
    for (float& l : lengths) l = 1.0f / l;
  return std::make_unique<SyncedKnob>(rate, division, sync, lengths);
}

// Walks every id from 0 to PARAM_COUNT in order, so the result is ascending. It keeps only ids for
// which Param::at gives a parameter whose curve() is set.
std::vector<ParamIndex> curve_params() {
  std::vector<ParamIndex> ids;
  for (ParamIndex id = 0; id < brontalune_engine::params::PARAM_COUNT; ++id) {
    const auto p = Param::at(id);
    if (p && p->curve()) ids.push_back(id);
  }
  return ids;
}

// The constexpr param() does no range check, so the oscillator index is checked here at run time
// before it is narrowed to std::uint8_t.
ParamIndex osc_param(std::uint32_t osc, brontalune_engine::params::OscField field) {
  quillframe_base::check(osc < 2, "oscillator index out of range");
  return param(static_cast<std::uint8_t>(osc), field);
}

// The designated initializers must follow the field order of faceplate::Controls. Each
// bound("name") is evaluated at compile time against PARAM_CONTROLS. Paired radios such as
// amp_shape_0 and amp_shape_1 bind the same parameter. The fx tabs carry their effect's on switch,
// while the oscillator tabs carry none. Morphs, scope, output and gain reduction get Unbound
// bindings. The three rate or time controls go through ctx.synced with their division and sync
// globals.
faceplate::Controls controls(const editor::SharedView& view) {
  const Ctx ctx(view);
  return faceplate::Controls{
      .program = std::make_unique<PresetButton>(),
      .browse = std::make_unique<PresetCommand>(PresetCommandKind::Browse),
      .save = std::make_unique<PresetCommand>(PresetCommandKind::Save),
      .save_as = std::make_unique<PresetCommand>(PresetCommandKind::SaveAs),
      .random = ctx.random(),
      .seed = ctx.seed(),
      .new_seed = ctx.new_seed(),
      .osc_0 = std::make_unique<TabButton>(),
      .osc_1 = std::make_unique<TabButton>(),
      .edit_a = ctx.edit(Side::A),
      .edit_b = ctx.edit(Side::B),
      .points_down = ctx.points_by(-1),
      .points = ctx.points(),
      .points_up = ctx.points_by(+1),
      .closed = ctx.closed(),
      .shape_0 = ctx.shape(0),
      .shape_1 = ctx.shape(1),
      .shape_2 = ctx.shape(2),
      .shape_3 = ctx.shape(3),
      .shape_4 = ctx.shape(4),
      .editor = ctx.editor(),
      .morphs = std::make_unique<Unbound>(),
      .amp_attack = std::make_unique<ParamFader>(bound("amp_attack")),
      .amp_decay = std::make_unique<ParamFader>(bound("amp_decay")),
      .amp_sustain = std::make_unique<ParamFader>(bound("amp_sustain")),
      .amp_release = std::make_unique<ParamFader>(bound("amp_release")),
      .amp_shape_0 = std::make_unique<ParamRadio>(bound("amp_shape_0")),
      .amp_shape_1 = std::make_unique<ParamRadio>(bound("amp_shape_1")),
      .velocity = std::make_unique<ParamKnob>(bound("velocity")),
      .velocity_curve_0 = std::make_unique<ParamRadio>(bound("velocity_curve_0")),
      .velocity_curve_1 = std::make_unique<ParamRadio>(bound("velocity_curve_1")),
      .mod_env_attack = std::make_unique<ParamFader>(bound("mod_env_attack")),
      .mod_env_decay = std::make_unique<ParamFader>(bound("mod_env_decay")),
      .mod_env_sustain = std::make_unique<ParamFader>(bound("mod_env_sustain")),
      .mod_env_release = std::make_unique<ParamFader>(bound("mod_env_release")),
      .mod_env_pitch = std::make_unique<ParamKnob>(bound("mod_env_pitch")),
      .mod_env_shape_0 = std::make_unique<ParamRadio>(bound("mod_env_shape_0")),
      .mod_env_shape_1 = std::make_unique<ParamRadio>(bound("mod_env_shape_1")),
      .lfo_1_shape = std::make_unique<ParamKnob>(bound("lfo_1_shape")),
      .lfo_1_rate = ctx.synced(bound("lfo_1_rate"), param(Global::Lfo1Division), param(Global::Lfo1Sync)),
      .lfo_1_delay = std::make_unique<ParamKnob>(bound("lfo_1_delay")),
      .lfo_1_fade = std::make_unique<ParamKnob>(bound("lfo_1_fade")),
      .lfo_1_pitch = std::make_unique<ParamKnob>(bound("lfo_1_pitch")),
      .wheel_vibrato = std::make_unique<ParamKnob>(bound("wheel_vibrato")),
      .lfo_1_sync = std::make_unique<ParamToggle>(bound("lfo_1_sync")),
      .lfo_1_free = std::make_unique<ParamToggle>(bound("lfo_1_free")),
      .lfo_2_shape = std::make_unique<ParamKnob>(bound("lfo_2_shape")),
      .lfo_2_rate = ctx.synced(bound("lfo_2_rate"), param(Global::Lfo2Division), param(Global::Lfo2Sync)),
      .lfo_2_sync = std::make_unique<ParamToggle>(bound("lfo_2_sync")),
      .mode_0 = std::make_unique<ParamRadio>(bound("mode_0")),
      .mode_1 = std::make_unique<ParamRadio>(bound("mode_1")),
      .legato = std::make_unique<ParamToggle>(bound("legato")),
      .width = std::make_unique<ParamKnob>(bound("width")),
      .stack_detune = std::make_unique<ParamKnob>(bound("stack_detune")),
      .stack_phase = std::make_unique<ParamKnob>(bound("stack_phase")),
      .stack_pan = std::make_unique<ParamKnob>(bound("stack_pan")),
      .drift = std::make_unique<ParamKnob>(bound("drift")),
      .fx_0 = std::make_unique<TabButton>(param(Global::DynOn)),
      .fx_1 = std::make_unique<TabButton>(param(Global::PhaserOn)),
      .fx_2 = std::make_unique<TabButton>(param(Global::DelayOn)),
      .fx_3 = std::make_unique<TabButton>(param(Global::ReverbOn)),
      .scope = std::make_unique<Unbound>(),
      .volume = std::make_unique<ParamKnob>(bound("volume")),
      .hp_cutoff = std::make_unique<ParamKnob>(bound("hp_cutoff")),
      .limiter = std::make_unique<ParamToggle>(bound("limiter")),
      .output = std::make_unique<Unbound>(),
      .gain_reduction = std::make_unique<Unbound>(),
      .dyn_threshold = std::make_unique<ParamKnob>(bound("dyn_threshold")),
      .dyn_ratio = std::make_unique<ParamKnob>(bound("dyn_ratio")),
      .dyn_drive = std::make_unique<ParamKnob>(bound("dyn_drive")),
      .dyn_attack = std::make_unique<ParamKnob>(bound("dyn_attack")),
      .dyn_release = std::make_unique<ParamKnob>(bound("dyn_release")),
      .dyn_makeup = std::make_unique<ParamKnob>(bound("dyn_makeup")),
      .dyn_on = std::make_unique<ParamToggle>(bound("dyn_on")),
      .dyn_mix = std::make_unique<ParamKnob>(bound("dyn_mix")),
      .phaser_rate = std::make_unique<ParamKnob>(bound("phaser_rate")),
      .phaser_depth = std::make_unique<ParamKnob>(bound("phaser_depth")),
      .phaser_feedback = std::make_unique<ParamKnob>(bound("phaser_feedback")),
      .phaser_spread = std::make_unique<ParamKnob>(bound("phaser_spread")),
      .phaser_on = std::make_unique<ParamToggle>(bound("phaser_on")),
      .phaser_mix = std::make_unique<ParamKnob>(bound("phaser_mix")),
      .delay_time = ctx.synced(bound("delay_time"), param(Global::DelayDivision), param(Global::DelaySync)),
      .delay_feedback = std::make_unique<ParamKnob>(bound("delay_feedback")),
      .delay_colour = std::make_unique<ParamKnob>(bound("delay_colour")),
      .delay_sync = std::make_unique<ParamToggle>(bound("delay_sync")),
      .delay_ping_pong = std::make_unique<ParamToggle>(bound("delay_ping_pong")),
      .delay_on = std::make_unique<ParamToggle>(bound("delay_on")),
      .delay_mix = std::make_unique<ParamKnob>(bound("delay_mix")),
      .reverb_size = std::make_unique<ParamKnob>(bound("reverb_size")),
      .reverb_decay = std::make_unique<ParamKnob>(bound("reverb_decay")),
      .reverb_damp = std::make_unique<ParamKnob>(bound("reverb_damp")),
      .reverb_on = std::make_unique<ParamToggle>(bound("reverb_on")),
      .reverb_mix = std::make_unique<ParamKnob>(bound("reverb_mix")),
      .osc_1_octave = std::make_unique<ParamKnob>(bound("osc_1_octave")),
      .osc_1_semi = std::make_unique<ParamKnob>(bound("osc_1_semi")),
      .osc_1_fine = std::make_unique<ParamKnob>(bound("osc_1_fine")),
      .osc_1_level = std::make_unique<ParamKnob>(bound("osc_1_level")),
      .osc_1_pan = std::make_unique<ParamKnob>(bound("osc_1_pan")),
      .osc_1_walk_rate = std::make_unique<ParamKnob>(bound("osc_1_walk_rate")),
      .osc_1_morph = std::make_unique<ParamKnob>(bound("osc_1_morph")),
      .osc_1_morph_env = std::make_unique<ParamKnob>(bound("osc_1_morph_env")),
      .osc_1_morph_lfo_1 = std::make_unique<ParamKnob>(bound("osc_1_morph_lfo_1")),
      .osc_1_morph_lfo_2 = std::make_unique<ParamKnob>(bound("osc_1_morph_lfo_2")),
      .osc_1_morph_spread = std::make_unique<ParamKnob>(bound("osc_1_morph_spread")),
      .osc_2_octave = std::make_unique<ParamKnob>(bound("osc_2_octave")),
      .osc_2_semi = std::make_unique<ParamKnob>(bound("osc_2_semi")),
      .osc_2_fine = std::make_unique<ParamKnob>(bound("osc_2_fine")),
      .osc_2_level = std::make_unique<ParamKnob>(bound("osc_2_level")),
      .osc_2_pan = std::make_unique<ParamKnob>(bound("osc_2_pan")),
      .osc_2_walk_rate = std::make_unique<ParamKnob>(bound("osc_2_walk_rate")),
      .osc_2_morph = std::make_unique<ParamKnob>(bound("osc_2_morph")),
      .osc_2_morph_env = std::make_unique<ParamKnob>(bound("osc_2_morph_env")),
      .osc_2_morph_lfo_1 = std::make_unique<ParamKnob>(bound("osc_2_morph_lfo_1")),
      .osc_2_morph_lfo_2 = std::make_unique<ParamKnob>(bound("osc_2_morph_lfo_2")),
      .osc_2_morph_spread = std::make_unique<ParamKnob>(bound("osc_2_morph_spread")),
  };
}

// Only forwards to displays::install with the same state and view.
void install(quillframe::editor::EditorState& state, const editor::SharedView& view) {
  displays::install(state, view);
}

}  // namespace brontalune::controls
