// What the faceplate prints, by control: the faces and labels of keys and
// buttons, the labels of knobs and faders, the dark windows that displays
// draw into, and the sections. Rectangles are the controls' own (logical
// pixels, as in the faceplate layout; a test holds them equal).
#pragma once

#include <cstdint>
#include <string_view>

namespace brontalune::art {

struct Spot {
  std::string_view control;  // the faceplate control's name
  double x, y, w, h;
  std::string_view label;
};

// Where a page-bound spot lives: none, or (group, page).
struct OnPage {
  int group = -1;  // 0 effects, 1 oscillators
  int page = 0;    // ALL_PAGES: on every page of the group (inside its region)
};

inline constexpr int FX = 0;
inline constexpr int OSC = 1;
inline constexpr int ALL_PAGES = -1;

// Key faces printed on the faceplate. `lamp`: the key shows a lamp 6 px from
// its left edge (drawn by its skin or its widget over the printed well).
struct KeySpot {
  Spot at;
  bool lamp;
  OnPage page{};
};

inline constexpr KeySpot KEYS[] = {
    // Header commands (their hover highlight is the widget's).
    {{"browse", 562, 16, 58, 24, "Browse"}, false},
    {{"save", 624, 16, 44, 24, "Save"}, false},
    {{"save_as", 672, 16, 58, 24, "Save as"}, false},
    {{"random", 746, 16, 66, 24, "Random"}, false},
    {{"new_seed", 1040, 16, 64, 24, "New seed"}, false},
    // The curve strip.
    {{"osc_0", 16, 64, 68, 22, "OSC 1"}, true},
    {{"osc_1", 90, 64, 68, 22, "OSC 2"}, true},
    {{"edit_a", 180, 64, 40, 22, "A"}, true},
    {{"edit_b", 224, 64, 40, 22, "B"}, true},
    {{"points_down", 326, 64, 22, 22, "-"}, false},
    {{"points_up", 380, 64, 22, 22, "+"}, false},
    {{"closed", 414, 64, 72, 22, "CLOSED"}, true},
    {{"shape_0", 500, 64, 50, 22, "STEP"}, true},
    {{"shape_1", 553, 64, 50, 22, "LINEAR"}, true},
    {{"shape_2", 606, 64, 50, 22, "SINE"}, true},
    {{"shape_3", 659, 64, 50, 22, "COSINE"}, true},
    {{"shape_4", 712, 64, 50, 22, "SMOOTH"}, true},
    // Envelopes, LFOs and voice.
    {{"amp_shape_0", 142, 378, 44, 17, "LIN"}, true},
    {{"amp_shape_1", 142, 400, 44, 17, "EXP"}, true},
    {{"velocity_curve_0", 200, 430, 30, 15, "LIN"}, true},
    {{"velocity_curve_1", 234, 430, 30, 15, "EXP"}, true},
    {{"mod_env_shape_0", 470, 378, 44, 17, "LIN"}, true},
    {{"mod_env_shape_1", 470, 400, 44, 17, "EXP"}, true},
    {{"lfo_1_sync", 832, 378, 62, 17, "SYNC"}, true},
    {{"lfo_1_free", 832, 400, 62, 17, "FREE"}, true},
    {{"lfo_2_sync", 150, 502, 52, 17, "SYNC"}, true},
    {{"mode_0", 232, 484, 64, 15, "POLY"}, true},
    {{"mode_1", 300, 484, 64, 15, "SOLO"}, true},
    {{"legato", 368, 484, 64, 15, "LEGATO"}, true},
    // Effects: the page tabs, then each page's keys.
    {{"fx_0", 456, 468, 54, 19, "DYNAMICS"}, true, {FX, ALL_PAGES}},
    {{"fx_1", 456, 490, 54, 19, "PHASER"}, true, {FX, ALL_PAGES}},
    {{"fx_2", 456, 512, 54, 19, "DELAY"}, true, {FX, ALL_PAGES}},
    {{"fx_3", 456, 534, 54, 19, "REVERB"}, true, {FX, ALL_PAGES}},
    {{"dyn_on", 838, 484, 56, 17, "ON"}, true, {FX, 0}},
    {{"phaser_on", 838, 484, 56, 17, "ON"}, true, {FX, 1}},
    {{"delay_sync", 764, 491, 50, 17, "SYNC"}, true, {FX, 2}},
    {{"delay_ping_pong", 764, 531, 50, 17, "PING-PONG"}, true, {FX, 2}},
    {{"delay_on", 838, 484, 56, 17, "ON"}, true, {FX, 2}},
    {{"reverb_on", 838, 484, 56, 17, "ON"}, true, {FX, 3}},
    // Output.
    {{"limiter", 922, 514, 98, 17, "LIMITER"}, true},
};

// Knobs and faders with their label centred below them.
struct LabelSpot {
  Spot at;
  OnPage page{};
};

inline constexpr LabelSpot BELOW[] = {
    {{"amp_attack", 23, 372, 18, 62, "A"}},
    {{"amp_decay", 53, 372, 18, 62, "D"}},
    {{"amp_sustain", 83, 372, 18, 62, "S"}},
    {{"amp_release", 113, 372, 18, 62, "R"}},
    {{"velocity", 216, 376, 32, 32, "AMOUNT"}},
    {{"mod_env_attack", 299, 372, 18, 62, "A"}},
    {{"mod_env_decay", 329, 372, 18, 62, "D"}},
    {{"mod_env_sustain", 359, 372, 18, 62, "S"}},
    {{"mod_env_release", 389, 372, 18, 62, "R"}},
    {{"mod_env_pitch", 420, 380, 32, 32, "PITCH"}},
    {{"lfo_1_shape", 542, 384, 32, 32, "SHAPE"}},
    {{"lfo_1_rate", 590, 384, 32, 32, "RATE"}},
    {{"lfo_1_delay", 638, 384, 32, 32, "DELAY"}},
    {{"lfo_1_fade", 686, 384, 32, 32, "FADE"}},
    {{"lfo_1_pitch", 734, 384, 32, 32, "PITCH"}},
    {{"wheel_vibrato", 782, 384, 32, 32, "VIBRATO"}},
    {{"lfo_2_shape", 32, 494, 32, 32, "SHAPE"}},
    {{"lfo_2_rate", 96, 494, 32, 32, "RATE"}},
    {{"width", 232, 508, 32, 32, "WIDTH"}},
    {{"stack_detune", 274, 508, 32, 32, "DETUNE"}},
    {{"stack_phase", 316, 508, 32, 32, "PHASE"}},
    {{"stack_pan", 358, 508, 32, 32, "PAN"}},
    {{"drift", 400, 508, 32, 32, "DRIFT"}},
    {{"volume", 928, 462, 32, 32, "VOLUME"}},
    {{"hp_cutoff", 982, 462, 32, 32, "LOW CUT"}},
    {{"output", 1047, 459, 20, 88, "OUT"}},
    {{"gain_reduction", 1079, 459, 6, 88, "GR"}},
    {{"dyn_mix", 854, 513, 24, 24, "MIX"}, {FX, 0}},
    {{"phaser_mix", 854, 513, 24, 24, "MIX"}, {FX, 1}},
    {{"delay_mix", 854, 513, 24, 24, "MIX"}, {FX, 2}},
    {{"reverb_mix", 854, 513, 24, 24, "MIX"}, {FX, 3}},
    // The oscillator pages share their places; both pages print them.
    {{"osc_1_octave", 792, 98, 32, 32, "OCTAVE"}, {OSC, 0}},
    {{"osc_1_semi", 843, 98, 32, 32, "SEMI"}, {OSC, 0}},
    {{"osc_1_fine", 894, 98, 32, 32, "FINE"}, {OSC, 0}},
    {{"osc_1_level", 958, 98, 32, 32, "LEVEL"}, {OSC, 0}},
    {{"osc_1_pan", 1009, 98, 32, 32, "PAN"}, {OSC, 0}},
    {{"osc_1_walk_rate", 1060, 98, 32, 32, "WALK"}, {OSC, 0}},
    {{"osc_1_morph", 792, 178, 52, 52, "MORPH"}, {OSC, 0}},
    {{"osc_1_morph_env", 876, 188, 32, 32, "ENV"}, {OSC, 0}},
    {{"osc_1_morph_lfo_1", 938, 188, 32, 32, "LFO 1"}, {OSC, 0}},
    {{"osc_1_morph_lfo_2", 1000, 188, 32, 32, "LFO 2"}, {OSC, 0}},
    {{"osc_1_morph_spread", 1060, 188, 32, 32, "SPREAD"}, {OSC, 0}},
    {{"osc_2_octave", 792, 98, 32, 32, "OCTAVE"}, {OSC, 1}},
    {{"osc_2_semi", 843, 98, 32, 32, "SEMI"}, {OSC, 1}},
    {{"osc_2_fine", 894, 98, 32, 32, "FINE"}, {OSC, 1}},
    {{"osc_2_level", 958, 98, 32, 32, "LEVEL"}, {OSC, 1}},
    {{"osc_2_pan", 1009, 98, 32, 32, "PAN"}, {OSC, 1}},
    {{"osc_2_walk_rate", 1060, 98, 32, 32, "WALK"}, {OSC, 1}},
    {{"osc_2_morph", 792, 178, 52, 52, "MORPH"}, {OSC, 1}},
    {{"osc_2_morph_env", 876, 188, 32, 32, "ENV"}, {OSC, 1}},
    {{"osc_2_morph_lfo_1", 938, 188, 32, 32, "LFO 1"}, {OSC, 1}},
    {{"osc_2_morph_lfo_2", 1000, 188, 32, 32, "LFO 2"}, {OSC, 1}},
    {{"osc_2_morph_spread", 1060, 188, 32, 32, "SPREAD"}, {OSC, 1}},
};

// Effect-page knobs with their label to the right, on the knob's centre line.
inline constexpr LabelSpot BESIDE[] = {
    {{"dyn_threshold", 526, 487, 24, 24, "THRESHOLD"}, {FX, 0}},
    {{"dyn_ratio", 622, 487, 24, 24, "RATIO"}, {FX, 0}},
    {{"dyn_drive", 718, 487, 24, 24, "DRIVE"}, {FX, 0}},
    {{"dyn_attack", 526, 527, 24, 24, "ATTACK"}, {FX, 0}},
    {{"dyn_release", 622, 527, 24, 24, "RELEASE"}, {FX, 0}},
    {{"dyn_makeup", 718, 527, 24, 24, "MAKEUP"}, {FX, 0}},
    {{"phaser_rate", 526, 487, 24, 24, "RATE"}, {FX, 1}},
    {{"phaser_depth", 622, 487, 24, 24, "DEPTH"}, {FX, 1}},
    {{"phaser_feedback", 526, 527, 24, 24, "FEEDBACK"}, {FX, 1}},
    {{"phaser_spread", 622, 527, 24, 24, "SPREAD"}, {FX, 1}},
    {{"delay_time", 526, 487, 24, 24, "TIME"}, {FX, 2}},
    {{"delay_feedback", 526, 527, 24, 24, "FEEDBACK"}, {FX, 2}},
    {{"delay_colour", 622, 487, 24, 24, "COLOUR"}, {FX, 2}},
    {{"reverb_size", 526, 487, 24, 24, "SIZE"}, {FX, 3}},
    {{"reverb_decay", 622, 487, 24, 24, "DECAY"}, {FX, 3}},
    {{"reverb_damp", 526, 527, 24, 24, "DAMP"}, {FX, 3}},
};

// Dark windows that displays and fields draw into.
enum class Glass : std::uint8_t { Field, Readout, Curves, Morphs, Scope, Meter };
struct WindowSpot {
  Spot at;
  Glass glass;
};

inline constexpr WindowSpot WINDOWS[] = {
    {{"program", 302, 19, 246, 18, ""}, Glass::Field},
    {{"seed", 940, 15, 88, 26, ""}, Glass::Readout},
    {{"points", 354, 66, 20, 18, ""}, Glass::Readout},
    {{"editor", 22, 100, 728, 230, ""}, Glass::Curves},
    {{"scope", 924, 376, 176, 70, ""}, Glass::Scope},
    {{"output", 1047, 459, 20, 88, ""}, Glass::Meter},
    {{"gain_reduction", 1079, 459, 6, 88, ""}, Glass::Meter},
};

// The morph display, printed on both oscillator pages alike.
inline constexpr Spot MORPHS{"morphs", 794, 264, 298, 52, ""};

// The page regions (logical pixels).
struct Region {
  double x, y, w, h;
};
inline constexpr Region FX_REGION{448, 460, 456, 104};
inline constexpr Region OSC_REGION{772, 54, 342, 290};

}  // namespace brontalune::art
