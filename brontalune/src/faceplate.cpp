/*
 * Lays out the faceplate. One constant table gives each control a rectangle, a name, an optional
 * skin, a kind, a number equal to its position and an optional page reference, and LAYOUT joins
 * that table with PAGES and the faceplate size. Other code picks controls out by name through
 * faceplate::control("seed") and the like. Controls::into_array turns the per-control owned
 * members into one vector in the same order as the table, so the table and the vector line up
 * entry by entry.
 */
#include "brontalune/src/faceplate.h"

namespace brontalune::faceplate {

using namespace skins;

// Order matters here. The fifth field of every entry equals its position, 0 through 114, and
// shape_0 to shape_4 must stay adjacent because the displays header asserts that shape_4 is
// shape_0 + 4. Controls with a PageRef overlap controls on other pages: dyn_threshold,
// phaser_rate, delay_time and reverb_size all use the rectangle at 526, 487, and each osc_1_
// control shares its rectangle with the matching osc_2_ one. Every skinned entry's size matches
// the size in its skin's name; for example, KNOB_32 appears only on 32 by 32 rectangles.
constexpr std::array<Control, CONTROL_COUNT> kControls = {{
    {{302, 19, 246, 18}, "program", nullptr, ControlKind::Preset, 0, std::nullopt},
    {{562, 16, 58, 24}, "browse", nullptr, ControlKind::Action, 1, std::nullopt},
    {{624, 16, 44, 24}, "save", nullptr, ControlKind::Action, 2, std::nullopt},
    {{672, 16, 58, 24}, "save_as", nullptr, ControlKind::Action, 3, std::nullopt},
    {{746, 16, 66, 24}, "random", nullptr, ControlKind::Action, 4, std::nullopt},
    {{940, 15, 88, 26}, "seed", nullptr, ControlKind::Canvas, 5, std::nullopt},
    {{1040, 16, 64, 24}, "new_seed", nullptr, ControlKind::Action, 6, std::nullopt},
    {{16, 64, 68, 22}, "osc_0", &KEY_68X22, ControlKind::tab("osc", 0), 7, std::nullopt},
    {{90, 64, 68, 22}, "osc_1", &KEY_68X22, ControlKind::tab("osc", 1), 8, std::nullopt},
    {{180, 64, 40, 22}, "edit_a", nullptr, ControlKind::Button, 9, std::nullopt},
    {{224, 64, 40, 22}, "edit_b", nullptr, ControlKind::Button, 10, std::nullopt},
    {{326, 64, 22, 22}, "points_down", nullptr, ControlKind::Action, 11, std::nullopt},
    {{354, 66, 20, 18}, "points", nullptr, ControlKind::Canvas, 12, std::nullopt},
    {{380, 64, 22, 22}, "points_up", nullptr, ControlKind::Action, 13, std::nullopt},
    {{414, 64, 72, 22}, "closed", nullptr, ControlKind::Button, 14, std::nullopt},
    {{500, 64, 50, 22}, "shape_0", nullptr, ControlKind::Button, 15, std::nullopt},
    {{553, 64, 50, 22}, "shape_1", nullptr, ControlKind::Button, 16, std::nullopt},
    {{606, 64, 50, 22}, "shape_2", nullptr, ControlKind::Button, 17, std::nullopt},
    {{659, 64, 50, 22}, "shape_3", nullptr, ControlKind::Button, 18, std::nullopt},
    {{712, 64, 50, 22}, "shape_4", nullptr, ControlKind::Button, 19, std::nullopt},
    {{22, 100, 728, 230}, "editor", nullptr, ControlKind::Canvas, 20, std::nullopt},
    {{794, 264, 298, 52}, "morphs", nullptr, ControlKind::Canvas, 21, std::nullopt},
    {{23, 372, 18, 62}, "amp_attack", &FADER_18X62, ControlKind::Fader, 22, std::nullopt},
    {{53, 372, 18, 62}, "amp_decay", &FADER_18X62, ControlKind::Fader, 23, std::nullopt},
    {{83, 372, 18, 62}, "amp_sustain", &FADER_18X62, ControlKind::Fader, 24, std::nullopt},
    {{113, 372, 18, 62}, "amp_release", &FADER_18X62, ControlKind::Fader, 25, std::nullopt},
    {{142, 378, 44, 17}, "amp_shape_0", &KEY_44X17, ControlKind::radio("amp_shape", 0), 26, std::nullopt},
    {{142, 400, 44, 17}, "amp_shape_1", &KEY_44X17, ControlKind::radio("amp_shape", 1), 27, std::nullopt},
    {{216, 376, 32, 32}, "velocity", &KNOB_32, ControlKind::Knob, 28, std::nullopt},
    {{200, 430, 30, 15}, "velocity_curve_0", &KEY_30X15, ControlKind::radio("velocity_curve", 0), 29, std::nullopt},
    {{234, 430, 30, 15}, "velocity_curve_1", &KEY_30X15, ControlKind::radio("velocity_curve", 1), 30, std::nullopt},
    {{299, 372, 18, 62}, "mod_env_attack", &FADER_18X62, ControlKind::Fader, 31, std::nullopt},
    {{329, 372, 18, 62}, "mod_env_decay", &FADER_18X62, ControlKind::Fader, 32, std::nullopt},
    {{359, 372, 18, 62}, "mod_env_sustain", &FADER_18X62, ControlKind::Fader, 33, std::nullopt},
    {{389, 372, 18, 62}, "mod_env_release", &FADER_18X62, ControlKind::Fader, 34, std::nullopt},
    {{420, 380, 32, 32}, "mod_env_pitch", &KNOB_32, ControlKind::Knob, 35, std::nullopt},
    {{470, 378, 44, 17}, "mod_env_shape_0", &KEY_44X17, ControlKind::radio("mod_env_shape", 0), 36, std::nullopt},
    {{470, 400, 44, 17}, "mod_env_shape_1", &KEY_44X17, ControlKind::radio("mod_env_shape", 1), 37, std::nullopt},
    {{542, 384, 32, 32}, "lfo_1_shape", &KNOB_32, ControlKind::Knob, 38, std::nullopt},
    {{590, 384, 32, 32}, "lfo_1_rate", &KNOB_32, ControlKind::Knob, 39, std::nullopt},
    {{638, 384, 32, 32}, "lfo_1_delay", &KNOB_32, ControlKind::Knob, 40, std::nullopt},
    {{686, 384, 32, 32}, "lfo_1_fade", &KNOB_32, ControlKind::Knob, 41, std::nullopt},
    {{734, 384, 32, 32}, "lfo_1_pitch", &KNOB_32, ControlKind::Knob, 42, std::nullopt},
    {{782, 384, 32, 32}, "wheel_vibrato", &KNOB_32, ControlKind::Knob, 43, std::nullopt},
    {{832, 378, 62, 17}, "lfo_1_sync", &KEY_62X17, ControlKind::Button, 44, std::nullopt},
    {{832, 400, 62, 17}, "lfo_1_free", &KEY_62X17, ControlKind::Button, 45, std::nullopt},
    {{32, 494, 32, 32}, "lfo_2_shape", &KNOB_32, ControlKind::Knob, 46, std::nullopt},
    {{96, 494, 32, 32}, "lfo_2_rate", &KNOB_32, ControlKind::Knob, 47, std::nullopt},
    {{150, 502, 52, 17}, "lfo_2_sync", &KEY_52X17, ControlKind::Button, 48, std::nullopt},
    {{232, 484, 64, 15}, "mode_0", &KEY_64X15, ControlKind::radio("mode", 0), 49, std::nullopt},
    {{300, 484, 64, 15}, "mode_1", &KEY_64X15, ControlKind::radio("mode", 1), 50, std::nullopt},
    {{368, 484, 64, 15}, "legato", &KEY_64X15, ControlKind::Button, 51, std::nullopt},
    {{232, 508, 32, 32}, "width", &KNOB_32, ControlKind::Knob, 52, std::nullopt},
    {{274, 508, 32, 32}, "stack_detune", &KNOB_32, ControlKind::Knob, 53, std::nullopt},
    {{316, 508, 32, 32}, "stack_phase", &KNOB_32, ControlKind::Knob, 54, std::nullopt},
    {{358, 508, 32, 32}, "stack_pan", &KNOB_32, ControlKind::Knob, 55, std::nullopt},
    {{400, 508, 32, 32}, "drift", &KNOB_32, ControlKind::Knob, 56, std::nullopt},
    {{456, 468, 54, 19}, "fx_0", &KEY_54X19, ControlKind::tab("fx", 0), 57, std::nullopt},
    {{456, 490, 54, 19}, "fx_1", &KEY_54X19, ControlKind::tab("fx", 1), 58, std::nullopt},
    {{456, 512, 54, 19}, "fx_2", &KEY_54X19, ControlKind::tab("fx", 2), 59, std::nullopt},
    {{456, 534, 54, 19}, "fx_3", &KEY_54X19, ControlKind::tab("fx", 3), 60, std::nullopt},
    {{924, 376, 176, 70}, "scope", nullptr, ControlKind::Scope, 61, std::nullopt},
    {{928, 462, 32, 32}, "volume", &KNOB_32, ControlKind::Knob, 62, std::nullopt},
    {{982, 462, 32, 32}, "hp_cutoff", &KNOB_32, ControlKind::Knob, 63, std::nullopt},
    {{922, 514, 98, 17}, "limiter", &KEY_98X17, ControlKind::Button, 64, std::nullopt},
    {{1047, 459, 20, 88}, "output", nullptr, ControlKind::Meter, 65, std::nullopt},
    {{1079, 459, 6, 88}, "gain_reduction", nullptr, ControlKind::Meter, 66, std::nullopt},
    {{526, 487, 24, 24}, "dyn_threshold", &KNOB_24, ControlKind::Knob, 67, PageRef{0, 0}},
    {{622, 487, 24, 24}, "dyn_ratio", &KNOB_24, ControlKind::Knob, 68, PageRef{0, 0}},
    {{718, 487, 24, 24}, "dyn_drive", &KNOB_24, ControlKind::Knob, 69, PageRef{0, 0}},
    {{526, 527, 24, 24}, "dyn_attack", &KNOB_24, ControlKind::Knob, 70, PageRef{0, 0}},
    {{622, 527, 24, 24}, "dyn_release", &KNOB_24, ControlKind::Knob, 71, PageRef{0, 0}},
    {{718, 527, 24, 24}, "dyn_makeup", &KNOB_24, ControlKind::Knob, 72, PageRef{0, 0}},
    {{838, 484, 56, 17}, "dyn_on", &KEY_56X17, ControlKind::Button, 73, PageRef{0, 0}},
    {{854, 513, 24, 24}, "dyn_mix", &KNOB_24, ControlKind::Knob, 74, PageRef{0, 0}},
    {{526, 487, 24, 24}, "phaser_rate", &KNOB_24, ControlKind::Knob, 75, PageRef{0, 1}},
    {{622, 487, 24, 24}, "phaser_depth", &KNOB_24, ControlKind::Knob, 76, PageRef{0, 1}},
    {{526, 527, 24, 24}, "phaser_feedback", &KNOB_24, ControlKind::Knob, 77, PageRef{0, 1}},
    {{622, 527, 24, 24}, "phaser_spread", &KNOB_24, ControlKind::Knob, 78, PageRef{0, 1}},
    {{838, 484, 56, 17}, "phaser_on", &KEY_56X17, ControlKind::Button, 79, PageRef{0, 1}},
    {{854, 513, 24, 24}, "phaser_mix", &KNOB_24, ControlKind::Knob, 80, PageRef{0, 1}},
    {{526, 487, 24, 24}, "delay_time", &KNOB_24, ControlKind::Knob, 81, PageRef{0, 2}},
    {{526, 527, 24, 24}, "delay_feedback", &KNOB_24, ControlKind::Knob, 82, PageRef{0, 2}},
    {{622, 487, 24, 24}, "delay_colour", &KNOB_24, ControlKind::Knob, 83, PageRef{0, 2}},
    {{764, 491, 50, 17}, "delay_sync", &KEY_50X17, ControlKind::Button, 84, PageRef{0, 2}},
    {{764, 531, 50, 17}, "delay_ping_pong", &KEY_50X17, ControlKind::Button, 85, PageRef{0, 2}},
    {{838, 484, 56, 17}, "delay_on", &KEY_56X17, ControlKind::Button, 86, PageRef{0, 2}},
    {{854, 513, 24, 24}, "delay_mix", &KNOB_24, ControlKind::Knob, 87, PageRef{0, 2}},
    {{526, 487, 24, 24}, "reverb_size", &KNOB_24, ControlKind::Knob, 88, PageRef{0, 3}},
    {{622, 487, 24, 24}, "reverb_decay", &KNOB_24, ControlKind::Knob, 89, PageRef{0, 3}},
    {{526, 527, 24, 24}, "reverb_damp", &KNOB_24, ControlKind::Knob, 90, PageRef{0, 3}},
    {{838, 484, 56, 17}, "reverb_on", &KEY_56X17, ControlKind::Button, 91, PageRef{0, 3}},
    {{854, 513, 24, 24}, "reverb_mix", &KNOB_24, ControlKind::Knob, 92, PageRef{0, 3}},
    {{792, 98, 32, 32}, "osc_1_octave", &KNOB_32, ControlKind::Knob, 93, PageRef{1, 0}},
    {{843, 98, 32, 32}, "osc_1_semi", &KNOB_32, ControlKind::Knob, 94, PageRef{1, 0}},
    {{894, 98, 32, 32}, "osc_1_fine", &KNOB_32, ControlKind::Knob, 95, PageRef{1, 0}},
    {{958, 98, 32, 32}, "osc_1_level", &KNOB_32, ControlKind::Knob, 96, PageRef{1, 0}},
    {{1009, 98, 32, 32}, "osc_1_pan", &KNOB_32, ControlKind::Knob, 97, PageRef{1, 0}},
    {{1060, 98, 32, 32}, "osc_1_walk_rate", &KNOB_32, ControlKind::Knob, 98, PageRef{1, 0}},
    {{792, 178, 52, 52}, "osc_1_morph", &KNOB_52, ControlKind::Knob, 99, PageRef{1, 0}},
    {{876, 188, 32, 32}, "osc_1_morph_env", &KNOB_32, ControlKind::Knob, 100, PageRef{1, 0}},
    {{938, 188, 32, 32}, "osc_1_morph_lfo_1", &KNOB_32, ControlKind::Knob, 101, PageRef{1, 0}},
    {{1000, 188, 32, 32}, "osc_1_morph_lfo_2", &KNOB_32, ControlKind::Knob, 102, PageRef{1, 0}},
    {{1060, 188, 32, 32}, "osc_1_morph_spread", &KNOB_32, ControlKind::Knob, 103, PageRef{1, 0}},
    {{792, 98, 32, 32}, "osc_2_octave", &KNOB_32, ControlKind::Knob, 104, PageRef{1, 1}},
    {{843, 98, 32, 32}, "osc_2_semi", &KNOB_32, ControlKind::Knob, 105, PageRef{1, 1}},
    {{894, 98, 32, 32}, "osc_2_fine", &KNOB_32, ControlKind::Knob, 106, PageRef{1, 1}},
    {{958, 98, 32, 32}, "osc_2_level", &KNOB_32, ControlKind::Knob, 107, PageRef{1, 1}},
    {{1009, 98, 32, 32}, "osc_2_pan", &KNOB_32, ControlKind::Knob, 108, PageRef{1, 1}},
    {{1060, 98, 32, 32}, "osc_2_walk_rate", &KNOB_32, ControlKind::Knob, 109, PageRef{1, 1}},
    {{792, 178, 52, 52}, "osc_2_morph", &KNOB_52, ControlKind::Knob, 110, PageRef{1, 1}},
    {{876, 188, 32, 32}, "osc_2_morph_env", &KNOB_32, ControlKind::Knob, 111, PageRef{1, 1}},
    {{938, 188, 32, 32}, "osc_2_morph_lfo_1", &KNOB_32, ControlKind::Knob, 112, PageRef{1, 1}},
    {{1000, 188, 32, 32}, "osc_2_morph_lfo_2", &KNOB_32, ControlKind::Knob, 113, PageRef{1, 1}},
    {{1060, 188, 32, 32}, "osc_2_morph_spread", &KNOB_32, ControlKind::Knob, 114, PageRef{1, 1}},
}};

// A copy of the constant table under its public name. It is defined before LAYOUT, and objects at
// namespace scope in one translation unit are initialised in definition order, so LAYOUT sees it
// already filled.
const std::array<Control, CONTROL_COUNT> CONTROLS = kControls;
// Taking the four table numbers as x, y, width and height, the 1120 by 570 size holds every
// rectangle: the farthest right edge is new_seed's at 1104, and the lowest bottom is fx_3's at
// 553.
const Layout LAYOUT{CONTROLS, PAGES, {1120, 570}};

// Callable only on an rvalue, because it moves every member out and leaves each one moved-from;
// entry i of the result is the control that kControls[i] describes.
std::vector<Controls::Owned> Controls::into_array() && {
  std::vector<Owned> out;
  // Reserving CONTROL_COUNT up front means none of the pushes below reallocates.
  out.reserve(CONTROL_COUNT);
  // Positions 0 to 6 form the top strip; seed among them is a Canvas, which the Glass seed readout
  // draws.
  out.push_back(std::move(program));
  out.push_back(std::move(browse));
  out.push_back(std::move(save));
  out.push_back(std::move(save_as));
  out.push_back(std::move(random));
  out.push_back(std::move(seed));
  out.push_back(std::move(new_seed));
  // The two osc tab keys, tabs 0 and 1 of the "osc" group, share the 68 by 22 key skin.
  out.push_back(std::move(osc_0));
  out.push_back(std::move(osc_1));
  out.push_back(std::move(edit_a));
  // edit_a and edit_b are unskinned Buttons, 4 apart, whose lamps LampKey draws according to the
  // View's side.
  out.push_back(std::move(edit_b));
  out.push_back(std::move(points_down));
  out.push_back(std::move(points));
  // The points_down and points_up Actions flank the points Canvas, which shows the Glass
  // point-count readout.
  out.push_back(std::move(points_up));
  out.push_back(std::move(closed));
  // closed and the five shape keys are unskinned Buttons drawn as LampKey lamps.
  out.push_back(std::move(shape_0));
  out.push_back(std::move(shape_1));
  out.push_back(std::move(shape_2));
  out.push_back(std::move(shape_3));
  out.push_back(std::move(shape_4));
  // The editor canvas, 728 by 230, is the largest control and hosts the CurveEditor widget.
  out.push_back(std::move(editor));
  // The morphs canvas is 298 by 52; Morphs::draw places its rows and track relative to this
  // rectangle.
  out.push_back(std::move(morphs));
  out.push_back(std::move(amp_attack));
  // Four faders 30 apart, followed by the two-key amp_shape radio group stacked 22 apart.
  out.push_back(std::move(amp_decay));
  out.push_back(std::move(amp_sustain));
  out.push_back(std::move(amp_release));
  out.push_back(std::move(amp_shape_0));
  out.push_back(std::move(amp_shape_1));
  out.push_back(std::move(velocity));
  out.push_back(std::move(velocity_curve_0));
  out.push_back(std::move(velocity_curve_1));
  out.push_back(std::move(mod_env_attack));
  out.push_back(std::move(mod_env_decay));
  out.push_back(std::move(mod_env_sustain));
  out.push_back(std::move(mod_env_release));
  out.push_back(std::move(mod_env_pitch));
  out.push_back(std::move(mod_env_shape_0));
  out.push_back(std::move(mod_env_shape_1));
  out.push_back(std::move(lfo_1_shape));
  out.push_back(std::move(lfo_1_rate));
  out.push_back(std::move(lfo_1_delay));
  out.push_back(std::move(lfo_1_fade));
  out.push_back(std::move(lfo_1_pitch));
  out.push_back(std::move(wheel_vibrato));
  out.push_back(std::move(lfo_1_sync));
  out.push_back(std::move(lfo_1_free));
  out.push_back(std::move(lfo_2_shape));
  out.push_back(std::move(lfo_2_rate));
  out.push_back(std::move(lfo_2_sync));
  out.push_back(std::move(mode_0));
  out.push_back(std::move(mode_1));
  out.push_back(std::move(legato));
  out.push_back(std::move(width));
  out.push_back(std::move(stack_detune));
  out.push_back(std::move(stack_phase));
  out.push_back(std::move(stack_pan));
  out.push_back(std::move(drift));
  // The four fx tabs stack 22 apart, and tab i comes in the same order as the effect controls
  // carrying PageRef{0, i}.
  out.push_back(std::move(fx_0));
  out.push_back(std::move(fx_1));
  out.push_back(std::move(fx_2));
  out.push_back(std::move(fx_3));
  // The scope control, 176 by 70, receives the orvane scope widget.
  out.push_back(std::move(scope));
  out.push_back(std::move(volume));
  out.push_back(std::move(hp_cutoff));
  out.push_back(std::move(limiter));
  // output and gain_reduction are Meter controls side by side; GrMeter fills the 6-wide
  // gain_reduction strip from the top.
  out.push_back(std::move(output));
  out.push_back(std::move(gain_reduction));
  // From here on, every control carries a PageRef: 26 of them with PageRef{0, n} across the four
  // fx pages, then 22 with PageRef{1, n}, eleven per oscillator.
  out.push_back(std::move(dyn_threshold));
  out.push_back(std::move(dyn_ratio));
  out.push_back(std::move(dyn_drive));
  out.push_back(std::move(dyn_attack));
  out.push_back(std::move(dyn_release));
  out.push_back(std::move(dyn_makeup));
  out.push_back(std::move(dyn_on));
  out.push_back(std::move(dyn_mix));
  // Each effect page puts its on key and its mix knob at the same two rectangles, 838, 484 and
  // 854, 513.
  out.push_back(std::move(phaser_rate));
  out.push_back(std::move(phaser_depth));
  out.push_back(std::move(phaser_feedback));
  out.push_back(std::move(phaser_spread));
  out.push_back(std::move(phaser_on));
  out.push_back(std::move(phaser_mix));
  out.push_back(std::move(delay_time));
  out.push_back(std::move(delay_feedback));
  out.push_back(std::move(delay_colour));
  out.push_back(std::move(delay_sync));
  out.push_back(std::move(delay_ping_pong));
  out.push_back(std::move(delay_on));
  out.push_back(std::move(delay_mix));
  out.push_back(std::move(reverb_size));
  out.push_back(std::move(reverb_decay));
  out.push_back(std::move(reverb_damp));
  out.push_back(std::move(reverb_on));
  out.push_back(std::move(reverb_mix));
  // The osc_1 controls, under PageRef{1, 0}, include one 52-wide morph knob among the 32-wide
  // knobs.
  out.push_back(std::move(osc_1_octave));
  out.push_back(std::move(osc_1_semi));
  out.push_back(std::move(osc_1_fine));
  out.push_back(std::move(osc_1_level));
  out.push_back(std::move(osc_1_pan));
  out.push_back(std::move(osc_1_walk_rate));
  out.push_back(std::move(osc_1_morph));
  out.push_back(std::move(osc_1_morph_env));
  out.push_back(std::move(osc_1_morph_lfo_1));
  out.push_back(std::move(osc_1_morph_lfo_2));
  out.push_back(std::move(osc_1_morph_spread));
  // The osc_2 controls repeat osc_1's rectangles in the same order under PageRef{1, 1}.
  out.push_back(std::move(osc_2_octave));
  out.push_back(std::move(osc_2_semi));
  out.push_back(std::move(osc_2_fine));
  out.push_back(std::move(osc_2_level));
  out.push_back(std::move(osc_2_pan));
  out.push_back(std::move(osc_2_walk_rate));
  out.push_back(std::move(osc_2_morph));
  out.push_back(std::move(osc_2_morph_env));
  out.push_back(std::move(osc_2_morph_lfo_1));
  out.push_back(std::move(osc_2_morph_lfo_2));
  out.push_back(std::move(osc_2_morph_spread));
  // out now holds every control in table order; a control added to Controls needs a push here at
  // its table position.
  return out;
}

}  // namespace brontalune::faceplate
