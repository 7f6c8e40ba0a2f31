// The product's faceplate as data: the 115 controls in ControlId order, the
// two page groups, the fourteen control skins and the faceplate image. Every
// image carries its logical size and one PNG slot per scale 1, 1.5 and 2; the
// pixel size each PNG must have is kept beside it (`ImageArt`), since the
// compositor places images by size and scale. The PNG bytes are the artwork
// drawn at build time (brontalune/art) and compiled in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "brontalune/art/art.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/raster.h"
#include "quillframe-model/binding.h"

namespace brontalune::faceplate {

using quillframe_core::layout::Control;
using quillframe_core::layout::ControlKind;
using quillframe_core::layout::Layout;
using quillframe_core::layout::PageGroup;
using quillframe_core::layout::PageRef;
using quillframe_core::raster::EmbeddedPngs;
using quillframe_core::raster::EmbeddedSource;
using quillframe_core::raster::Skin;

inline constexpr std::size_t CONTROL_COUNT = 115;
inline constexpr std::uint16_t FX_GROUP = 0;
inline constexpr std::uint16_t OSC_GROUP = 1;

// An image of logical size w x h over its PNGs at the scales 1, 1.5 and 2.
constexpr EmbeddedPngs image(const art::Pngs& pngs, float w, float h) {
  return EmbeddedPngs{std::span<const EmbeddedSource>(pngs), {w, h}};
}

// The pixel size one PNG of an image must have at one scale.
struct PngSize {
  float scale;
  std::uint16_t w, h;
};
using Pixels = std::array<PngSize, 3>;  // at 1, 1.5 and 2

constexpr Pixels pixels(std::uint16_t w1, std::uint16_t h1, std::uint16_t w15, std::uint16_t h15, std::uint16_t w2,
                        std::uint16_t h2) {
  return {{{1.0f, w1, h1}, {1.5f, w15, h15}, {2.0f, w2, h2}}};
}

inline constexpr Pixels FULL_PIXELS = pixels(1120, 570, 1680, 855, 2240, 1140);

// The whole faceplate, and each page image (the same size; the compositor
// shows only the group's region of the shown page).
inline constexpr EmbeddedPngs FACEPLATE = image(art::FACEPLATE_PNGS, 1120, 570);
inline constexpr std::array<EmbeddedPngs, 4> FX_PAGES = {
    image(art::FX_PAGE_0_PNGS, 1120, 570), image(art::FX_PAGE_1_PNGS, 1120, 570),
    image(art::FX_PAGE_2_PNGS, 1120, 570), image(art::FX_PAGE_3_PNGS, 1120, 570)};
inline constexpr std::array<EmbeddedPngs, 2> OSC_PAGES = {image(art::OSC_PAGE_0_PNGS, 1120, 570),
                                                          image(art::OSC_PAGE_1_PNGS, 1120, 570)};

namespace skins {

inline constexpr float SWEEP = 270.0f;
inline constexpr float KNOB_PERIOD = 360.0f;

// Track, fill (the same image as the track) and cap; the cap is 10.8 high.
inline constexpr std::array<EmbeddedPngs, 3> FADER_FRAMES = {
    image(art::FADER_TRACK_PNGS, 18, 62), image(art::FADER_TRACK_PNGS, 18, 62), image(art::FADER_CAP_PNGS, 18, 10.8f)};
// Rotating pointer, then static body.
constexpr std::array<EmbeddedPngs, 2> knob(const art::Pngs& pointer, const art::Pngs& body, float d) {
  return {image(pointer, d, d), image(body, d, d)};
}
inline constexpr auto KNOB_24_FRAMES = knob(art::KNOB_24_POINTER_PNGS, art::KNOB_24_BODY_PNGS, 24);
inline constexpr auto KNOB_32_FRAMES = knob(art::KNOB_32_POINTER_PNGS, art::KNOB_32_BODY_PNGS, 32);
inline constexpr auto KNOB_52_FRAMES = knob(art::KNOB_52_POINTER_PNGS, art::KNOB_52_BODY_PNGS, 52);
// Off, then on.
constexpr std::array<EmbeddedPngs, 2> key(const art::Pngs& off, const art::Pngs& on, float w, float h) {
  return {image(off, w, h), image(on, w, h)};
}
inline constexpr auto KEY_30X15_FRAMES = key(art::KEY_30X15_OFF_PNGS, art::KEY_30X15_ON_PNGS, 30, 15);
inline constexpr auto KEY_44X17_FRAMES = key(art::KEY_44X17_OFF_PNGS, art::KEY_44X17_ON_PNGS, 44, 17);
inline constexpr auto KEY_50X17_FRAMES = key(art::KEY_50X17_OFF_PNGS, art::KEY_50X17_ON_PNGS, 50, 17);
inline constexpr auto KEY_52X17_FRAMES = key(art::KEY_52X17_OFF_PNGS, art::KEY_52X17_ON_PNGS, 52, 17);
inline constexpr auto KEY_54X19_FRAMES = key(art::KEY_54X19_OFF_PNGS, art::KEY_54X19_ON_PNGS, 54, 19);
inline constexpr auto KEY_56X17_FRAMES = key(art::KEY_56X17_OFF_PNGS, art::KEY_56X17_ON_PNGS, 56, 17);
inline constexpr auto KEY_62X17_FRAMES = key(art::KEY_62X17_OFF_PNGS, art::KEY_62X17_ON_PNGS, 62, 17);
inline constexpr auto KEY_64X15_FRAMES = key(art::KEY_64X15_OFF_PNGS, art::KEY_64X15_ON_PNGS, 64, 15);
inline constexpr auto KEY_68X22_FRAMES = key(art::KEY_68X22_OFF_PNGS, art::KEY_68X22_ON_PNGS, 68, 22);
inline constexpr auto KEY_98X17_FRAMES = key(art::KEY_98X17_OFF_PNGS, art::KEY_98X17_ON_PNGS, 98, 17);

inline constexpr Skin FADER_18X62{"fader_18x62", FADER_FRAMES, SWEEP, 0};
inline constexpr Skin KNOB_24{"knob_24", KNOB_24_FRAMES, SWEEP, KNOB_PERIOD};
inline constexpr Skin KNOB_32{"knob_32", KNOB_32_FRAMES, SWEEP, KNOB_PERIOD};
inline constexpr Skin KNOB_52{"knob_52", KNOB_52_FRAMES, SWEEP, KNOB_PERIOD};
inline constexpr Skin KEY_30X15{"key_30x15", KEY_30X15_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_44X17{"key_44x17", KEY_44X17_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_50X17{"key_50x17", KEY_50X17_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_52X17{"key_52x17", KEY_52X17_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_54X19{"key_54x19", KEY_54X19_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_56X17{"key_56x17", KEY_56X17_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_62X17{"key_62x17", KEY_62X17_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_64X15{"key_64x15", KEY_64X15_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_68X22{"key_68x22", KEY_68X22_FRAMES, SWEEP, 0};
inline constexpr Skin KEY_98X17{"key_98x17", KEY_98X17_FRAMES, SWEEP, 0};

inline constexpr std::array<const Skin*, 14> ALL = {
    &FADER_18X62, &KNOB_24,   &KNOB_32,   &KNOB_52,   &KEY_30X15, &KEY_44X17, &KEY_50X17,
    &KEY_52X17,   &KEY_54X19, &KEY_56X17, &KEY_62X17, &KEY_64X15, &KEY_68X22, &KEY_98X17,
};

// The PNG pixel sizes of every skin's frames, in frame order. The knob_32
// images at 1.5 are the knob_24 images at 2 (48 x 48); the fader's track and
// fill are one PNG.
struct SkinArt {
  const Skin* skin;
  std::array<Pixels, 3> frames;  // the first `skin->frames.size()` are used
};
inline constexpr std::array<SkinArt, 14> ART = {{
    {&FADER_18X62,
     {pixels(18, 62, 27, 93, 36, 124), pixels(18, 62, 27, 93, 36, 124), pixels(18, 11, 27, 16, 36, 22)}},
    {&KNOB_24, {pixels(24, 24, 36, 36, 48, 48), pixels(24, 24, 36, 36, 48, 48)}},
    {&KNOB_32, {pixels(32, 32, 48, 48, 64, 64), pixels(32, 32, 48, 48, 64, 64)}},
    {&KNOB_52, {pixels(52, 52, 78, 78, 104, 104), pixels(52, 52, 78, 78, 104, 104)}},
    {&KEY_30X15, {pixels(30, 15, 45, 23, 60, 30), pixels(30, 15, 45, 23, 60, 30)}},
    {&KEY_44X17, {pixels(44, 17, 66, 26, 88, 34), pixels(44, 17, 66, 26, 88, 34)}},
    {&KEY_50X17, {pixels(50, 17, 75, 26, 100, 34), pixels(50, 17, 75, 26, 100, 34)}},
    {&KEY_52X17, {pixels(52, 17, 78, 26, 104, 34), pixels(52, 17, 78, 26, 104, 34)}},
    {&KEY_54X19, {pixels(54, 19, 81, 29, 108, 38), pixels(54, 19, 81, 29, 108, 38)}},
    {&KEY_56X17, {pixels(56, 17, 84, 26, 112, 34), pixels(56, 17, 84, 26, 112, 34)}},
    {&KEY_62X17, {pixels(62, 17, 93, 26, 124, 34), pixels(62, 17, 93, 26, 124, 34)}},
    {&KEY_64X15, {pixels(64, 15, 96, 23, 128, 30), pixels(64, 15, 96, 23, 128, 30)}},
    {&KEY_68X22, {pixels(68, 22, 102, 33, 136, 44), pixels(68, 22, 102, 33, 136, 44)}},
    {&KEY_98X17, {pixels(98, 17, 147, 26, 196, 34), pixels(98, 17, 147, 26, 196, 34)}},
}};

}  // namespace skins

inline constexpr std::array<PageGroup, 2> PAGES = {{
    {"fx", FX_PAGES, {448, 460, 456, 104}},     // dynamics, phaser, delay, reverb
    {"osc", OSC_PAGES, {772, 54, 342, 290}},  // oscillator 1, oscillator 2
}};

extern const std::array<Control, CONTROL_COUNT> CONTROLS;
extern const Layout LAYOUT;

// One binding per control, one field per control in ControlId order.
struct Controls {
  using Owned = std::unique_ptr<quillframe_model::binding::Binding>;
  Owned program;
  Owned browse;
  Owned save;
  Owned save_as;
  Owned random;
  Owned seed;
  Owned new_seed;
  Owned osc_0;
  Owned osc_1;
  Owned edit_a;
  Owned edit_b;
  Owned points_down;
  Owned points;
  Owned points_up;
  Owned closed;
  Owned shape_0;
  Owned shape_1;
  Owned shape_2;
  Owned shape_3;
  Owned shape_4;
  Owned editor;
  Owned morphs;
  Owned amp_attack;
  Owned amp_decay;
  Owned amp_sustain;
  Owned amp_release;
  Owned amp_shape_0;
  Owned amp_shape_1;
  Owned velocity;
  Owned velocity_curve_0;
  Owned velocity_curve_1;
  Owned mod_env_attack;
  Owned mod_env_decay;
  Owned mod_env_sustain;
  Owned mod_env_release;
  Owned mod_env_pitch;
  Owned mod_env_shape_0;
  Owned mod_env_shape_1;
  Owned lfo_1_shape;
  Owned lfo_1_rate;
  Owned lfo_1_delay;
  Owned lfo_1_fade;
  Owned lfo_1_pitch;
  Owned wheel_vibrato;
  Owned lfo_1_sync;
  Owned lfo_1_free;
  Owned lfo_2_shape;
  Owned lfo_2_rate;
  Owned lfo_2_sync;
  Owned mode_0;
  Owned mode_1;
  Owned legato;
  Owned width;
  Owned stack_detune;
  Owned stack_phase;
  Owned stack_pan;
  Owned drift;
  Owned fx_0;
  Owned fx_1;
  Owned fx_2;
  Owned fx_3;
  Owned scope;
  Owned volume;
  Owned hp_cutoff;
  Owned limiter;
  Owned output;
  Owned gain_reduction;
  Owned dyn_threshold;
  Owned dyn_ratio;
  Owned dyn_drive;
  Owned dyn_attack;
  Owned dyn_release;
  Owned dyn_makeup;
  Owned dyn_on;
  Owned dyn_mix;
  Owned phaser_rate;
  Owned phaser_depth;
  Owned phaser_feedback;
  Owned phaser_spread;
  Owned phaser_on;
  Owned phaser_mix;
  Owned delay_time;
  Owned delay_feedback;
  Owned delay_colour;
  Owned delay_sync;
  Owned delay_ping_pong;
  Owned delay_on;
  Owned delay_mix;
  Owned reverb_size;
  Owned reverb_decay;
  Owned reverb_damp;
  Owned reverb_on;
  Owned reverb_mix;
  Owned osc_1_octave;
  Owned osc_1_semi;
  Owned osc_1_fine;
  Owned osc_1_level;
  Owned osc_1_pan;
  Owned osc_1_walk_rate;
  Owned osc_1_morph;
  Owned osc_1_morph_env;
  Owned osc_1_morph_lfo_1;
  Owned osc_1_morph_lfo_2;
  Owned osc_1_morph_spread;
  Owned osc_2_octave;
  Owned osc_2_semi;
  Owned osc_2_fine;
  Owned osc_2_level;
  Owned osc_2_pan;
  Owned osc_2_walk_rate;
  Owned osc_2_morph;
  Owned osc_2_morph_env;
  Owned osc_2_morph_lfo_1;
  Owned osc_2_morph_lfo_2;
  Owned osc_2_morph_spread;

  // The bindings in declaration order: element i belongs to control i.
  std::vector<Owned> into_array() &&;
};

}  // namespace brontalune::faceplate
