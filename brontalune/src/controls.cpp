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

const std::array<std::pair<std::uint32_t, std::uint32_t>, 86> PARAM_CONTROLS = {{
    {22, 0},
    {23, 1},
    {24, 2},
    {25, 3},
    {26, 4},
    {27, 4},
    {28, 5},
    {29, 6},
    {30, 6},
    {31, 7},
    {32, 8},
    {33, 9},
    {34, 10},
    {35, 12},
    {36, 11},
    {37, 11},
    {38, 13},
    {39, 14},
    {40, 17},
    {41, 18},
    {42, 20},
    {43, 21},
    {44, 15},
    {45, 19},
    {46, 22},
    {47, 23},
    {48, 24},
    {49, 27},
    {50, 27},
    {51, 28},
    {52, 26},
    {53, 29},
    {54, 30},
    {55, 31},
    {56, 32},
    {62, 61},
    {63, 33},
    {64, 62},
    {67, 35},
    {68, 36},
    {69, 40},
    {70, 37},
    {71, 38},
    {72, 39},
    {73, 34},
    {74, 41},
    {75, 43},
    {76, 44},
    {77, 45},
    {78, 47},
    {79, 42},
    {80, 46},
    {81, 49},
    {82, 52},
    {83, 55},
    {84, 50},
    {85, 54},
    {86, 48},
    {87, 53},
    {88, 57},
    {89, 58},
    {90, 59},
    {91, 56},
    {92, 60},
    {93, 71},
    {94, 72},
    {95, 73},
    {96, 64},
    {97, 74},
    {98, 65},
    {99, 66},
    {100, 67},
    {101, 68},
    {102, 69},
    {103, 70},
    {104, 158},
    {105, 159},
    {106, 160},
    {107, 151},
    {108, 161},
    {109, 152},
    {110, 153},
    {111, 154},
    {112, 155},
    {113, 156},
    {114, 157},
}};

Owned Ctx::seed() const { return std::make_unique<Shows>(view_, SEED, SEED); }
Owned Ctx::points() const { return std::make_unique<Shows>(view_, POINTS[0], POINTS[1]); }
Owned Ctx::edit(Side side) const { return std::make_unique<EditKey>(view_, side); }
Owned Ctx::shape(std::uint8_t shape) const { return std::make_unique<ShapeKey>(view_, shape); }
Owned Ctx::closed() const { return std::make_unique<ClosedKey>(view_, CLOSED[0], CLOSED[1]); }
Owned Ctx::points_by(std::int8_t step) const {
  return std::make_unique<PointsStep>(view_, POINTS[0], POINTS[1], step);
}
Owned Ctx::new_seed() const { return std::make_unique<NewSeed>(SEED); }

Owned Ctx::random() const {
  return std::make_unique<Described>(
      [](const Model&) -> std::optional<std::string> { return "Random: a new sound from one of nine flavours"; },
      std::make_unique<PresetCommand>(PresetCommandKind::Random));
}

Owned Ctx::editor() const { return std::make_unique<editor::EditorBinding>(view_, curve_params()); }

Owned Ctx::synced(ParamIndex rate, ParamIndex division, ParamIndex sync) const {
  quillframe_base::check(rate < PARAMS.size(), "synced knob: rate parameter out of range");
  const bool hz = PARAMS[rate].unit == "Hz";
  // A rate is faster the shorter its division; a time is longer.
  std::array<float, 18> lengths = brontalune_engine::params::division_beats();
  if (hz)
    for (float& l : lengths) l = 1.0f / l;
  return std::make_unique<SyncedKnob>(rate, division, sync, lengths);
}

std::vector<ParamIndex> curve_params() {
  std::vector<ParamIndex> ids;
  for (ParamIndex id = 0; id < brontalune_engine::params::PARAM_COUNT; ++id) {
    const auto p = Param::at(id);
    if (p && p->curve()) ids.push_back(id);
  }
  return ids;
}

ParamIndex osc_param(std::uint32_t osc, brontalune_engine::params::OscField field) {
  quillframe_base::check(osc < 2, "oscillator index out of range");
  return Param(Param::Osc{static_cast<std::uint8_t>(osc), field}).index();
}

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
      .amp_attack = std::make_unique<ParamFader>(0),
      .amp_decay = std::make_unique<ParamFader>(1),
      .amp_sustain = std::make_unique<ParamFader>(2),
      .amp_release = std::make_unique<ParamFader>(3),
      .amp_shape_0 = std::make_unique<ParamRadio>(4),
      .amp_shape_1 = std::make_unique<ParamRadio>(4),
      .velocity = std::make_unique<ParamKnob>(5),
      .velocity_curve_0 = std::make_unique<ParamRadio>(6),
      .velocity_curve_1 = std::make_unique<ParamRadio>(6),
      .mod_env_attack = std::make_unique<ParamFader>(7),
      .mod_env_decay = std::make_unique<ParamFader>(8),
      .mod_env_sustain = std::make_unique<ParamFader>(9),
      .mod_env_release = std::make_unique<ParamFader>(10),
      .mod_env_pitch = std::make_unique<ParamKnob>(12),
      .mod_env_shape_0 = std::make_unique<ParamRadio>(11),
      .mod_env_shape_1 = std::make_unique<ParamRadio>(11),
      .lfo_1_shape = std::make_unique<ParamKnob>(13),
      .lfo_1_rate = ctx.synced(14, 16, 15),
      .lfo_1_delay = std::make_unique<ParamKnob>(17),
      .lfo_1_fade = std::make_unique<ParamKnob>(18),
      .lfo_1_pitch = std::make_unique<ParamKnob>(20),
      .wheel_vibrato = std::make_unique<ParamKnob>(21),
      .lfo_1_sync = std::make_unique<ParamToggle>(15),
      .lfo_1_free = std::make_unique<ParamToggle>(19),
      .lfo_2_shape = std::make_unique<ParamKnob>(22),
      .lfo_2_rate = ctx.synced(23, 25, 24),
      .lfo_2_sync = std::make_unique<ParamToggle>(24),
      .mode_0 = std::make_unique<ParamRadio>(27),
      .mode_1 = std::make_unique<ParamRadio>(27),
      .legato = std::make_unique<ParamToggle>(28),
      .width = std::make_unique<ParamKnob>(26),
      .stack_detune = std::make_unique<ParamKnob>(29),
      .stack_phase = std::make_unique<ParamKnob>(30),
      .stack_pan = std::make_unique<ParamKnob>(31),
      .drift = std::make_unique<ParamKnob>(32),
      .fx_0 = std::make_unique<TabButton>(34),
      .fx_1 = std::make_unique<TabButton>(42),
      .fx_2 = std::make_unique<TabButton>(48),
      .fx_3 = std::make_unique<TabButton>(56),
      .scope = std::make_unique<Unbound>(),
      .volume = std::make_unique<ParamKnob>(61),
      .hp_cutoff = std::make_unique<ParamKnob>(33),
      .limiter = std::make_unique<ParamToggle>(62),
      .output = std::make_unique<Unbound>(),
      .gain_reduction = std::make_unique<Unbound>(),
      .dyn_threshold = std::make_unique<ParamKnob>(35),
      .dyn_ratio = std::make_unique<ParamKnob>(36),
      .dyn_drive = std::make_unique<ParamKnob>(40),
      .dyn_attack = std::make_unique<ParamKnob>(37),
      .dyn_release = std::make_unique<ParamKnob>(38),
      .dyn_makeup = std::make_unique<ParamKnob>(39),
      .dyn_on = std::make_unique<ParamToggle>(34),
      .dyn_mix = std::make_unique<ParamKnob>(41),
      .phaser_rate = std::make_unique<ParamKnob>(43),
      .phaser_depth = std::make_unique<ParamKnob>(44),
      .phaser_feedback = std::make_unique<ParamKnob>(45),
      .phaser_spread = std::make_unique<ParamKnob>(47),
      .phaser_on = std::make_unique<ParamToggle>(42),
      .phaser_mix = std::make_unique<ParamKnob>(46),
      .delay_time = ctx.synced(49, 51, 50),
      .delay_feedback = std::make_unique<ParamKnob>(52),
      .delay_colour = std::make_unique<ParamKnob>(55),
      .delay_sync = std::make_unique<ParamToggle>(50),
      .delay_ping_pong = std::make_unique<ParamToggle>(54),
      .delay_on = std::make_unique<ParamToggle>(48),
      .delay_mix = std::make_unique<ParamKnob>(53),
      .reverb_size = std::make_unique<ParamKnob>(57),
      .reverb_decay = std::make_unique<ParamKnob>(58),
      .reverb_damp = std::make_unique<ParamKnob>(59),
      .reverb_on = std::make_unique<ParamToggle>(56),
      .reverb_mix = std::make_unique<ParamKnob>(60),
      .osc_1_octave = std::make_unique<ParamKnob>(71),
      .osc_1_semi = std::make_unique<ParamKnob>(72),
      .osc_1_fine = std::make_unique<ParamKnob>(73),
      .osc_1_level = std::make_unique<ParamKnob>(64),
      .osc_1_pan = std::make_unique<ParamKnob>(74),
      .osc_1_walk_rate = std::make_unique<ParamKnob>(65),
      .osc_1_morph = std::make_unique<ParamKnob>(66),
      .osc_1_morph_env = std::make_unique<ParamKnob>(67),
      .osc_1_morph_lfo_1 = std::make_unique<ParamKnob>(68),
      .osc_1_morph_lfo_2 = std::make_unique<ParamKnob>(69),
      .osc_1_morph_spread = std::make_unique<ParamKnob>(70),
      .osc_2_octave = std::make_unique<ParamKnob>(158),
      .osc_2_semi = std::make_unique<ParamKnob>(159),
      .osc_2_fine = std::make_unique<ParamKnob>(160),
      .osc_2_level = std::make_unique<ParamKnob>(151),
      .osc_2_pan = std::make_unique<ParamKnob>(161),
      .osc_2_walk_rate = std::make_unique<ParamKnob>(152),
      .osc_2_morph = std::make_unique<ParamKnob>(153),
      .osc_2_morph_env = std::make_unique<ParamKnob>(154),
      .osc_2_morph_lfo_1 = std::make_unique<ParamKnob>(155),
      .osc_2_morph_lfo_2 = std::make_unique<ParamKnob>(156),
      .osc_2_morph_spread = std::make_unique<ParamKnob>(157),
  };
}

void install(quillframe::editor::EditorState& state, const editor::SharedView& view) {
  displays::install(state, view);
}

}  // namespace brontalune::controls
