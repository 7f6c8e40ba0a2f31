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
#include <string_view>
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

// Must equal the number of entries in CONTROLS and the number of fields in Controls. The array
// type of CONTROLS uses it, so a missing or extra entry fails the build, but the Controls struct
// is not checked against it.
inline constexpr std::size_t CONTROL_COUNT = 115;
// Index of the fx group in PAGES. The fx-page controls write this as the literal 0 in PageRef{0,
// n}, so it has to stay in step with the order of PAGES.
inline constexpr std::uint16_t FX_GROUP = 0;
// Index of the osc group in PAGES. The osc-page controls use the literal 1 in PageRef{1, n}, so
// reordering PAGES would move those controls onto the wrong group.
inline constexpr std::uint16_t OSC_GROUP = 1;

// An image of logical size w x h over its PNGs at the scales 1, 1.5 and 2.
constexpr EmbeddedPngs image(const art::Pngs& pngs, float w, float h) {
  // The span views the art array and does not copy it. The art::Pngs passed in therefore has to
  // outlive the result, as the namespace-scope art constants used here do. Its PNGs are taken to
  // be in scale order 1, 1.5, 2.
  return EmbeddedPngs{std::span<const EmbeddedSource>(pngs), {w, h}};
}

// The pixel size one PNG of an image must have at one scale.
struct PngSize {
  // One of 1.0, 1.5 or 2.0, matching the slot order of the PNGs in art::Pngs.
  float scale;
  // Whole pixels, so logical sizes that do not scale to an integer are rounded. For example, a
  // 17-high key gives 17, 26 and 34.
  std::uint16_t w, h;
};
using Pixels = std::array<PngSize, 3>;  // at 1, 1.5 and 2

// The argument pairs are width then height at 1, 1.5 and 2. For an 18 x 62 fader track the call is
// pixels(18, 62, 27, 93, 36, 124).
constexpr Pixels pixels(std::uint16_t w1, std::uint16_t h1, std::uint16_t w15, std::uint16_t h15, std::uint16_t w2,
                        std::uint16_t h2) {
  // The outer braces initialize the std::array aggregate and the inner ones its three PngSize
  // elements. Each scale is written here, so callers cannot put the sizes in the wrong slot.
  return {{{1.0f, w1, h1}, {1.5f, w15, h15}, {2.0f, w2, h2}}};
}

// These are the sizes for the 1120 x 570 logical faceplate and for every page image, which share
// that size. At 1.5 the PNG is 1120 * 1.5 = 1680 by 570 * 1.5 = 855, and at 2 it is 2240 by 1140.
inline constexpr Pixels FULL_PIXELS = pixels(1120, 570, 1680, 855, 2240, 1140);

// The whole faceplate, and each page image (the same size; the compositor
// shows only the group's region of the shown page).
inline constexpr EmbeddedPngs FACEPLATE = image(art::FACEPLATE_PNGS, 1120, 570);
// Page n here is shown when tab fx_n (controls 57 to 60) is chosen, and it holds the controls
// tagged PageRef{0, n}. Adding a page means adding a tab control and tagging that page's controls.
inline constexpr std::array<EmbeddedPngs, 4> FX_PAGES = {
    image(art::FX_PAGE_0_PNGS, 1120, 570), image(art::FX_PAGE_1_PNGS, 1120, 570),
    image(art::FX_PAGE_2_PNGS, 1120, 570), image(art::FX_PAGE_3_PNGS, 1120, 570)};
// Page n is selected by tab osc_n (controls 7 and 8) and holds the controls tagged PageRef{1, n}.
inline constexpr std::array<EmbeddedPngs, 2> OSC_PAGES = {image(art::OSC_PAGE_0_PNGS, 1120, 570),
                                                          image(art::OSC_PAGE_1_PNGS, 1120, 570)};

namespace skins {

// Every one of the fourteen skins gets this value, keys and the fader as well as knobs.
inline constexpr float SWEEP = 270.0f;
// Only the three knob skins get this value. The fader and all key skins pass 0 in its place.
inline constexpr float KNOB_PERIOD = 360.0f;

// Track, fill (the same image as the track) and cap; the cap is 10.8 high.
inline constexpr std::array<EmbeddedPngs, 3> FADER_FRAMES = {
    image(art::FADER_TRACK_PNGS, 18, 62), image(art::FADER_TRACK_PNGS, 18, 62), image(art::FADER_CAP_PNGS, 18, 10.8f)};
// Rotating pointer, then static body.
constexpr std::array<EmbeddedPngs, 2> knob(const art::Pngs& pointer, const art::Pngs& body, float d) {
  // The pointer comes before the body, and each knob SkinArt entry in ART lists its pixel sizes in
  // that same order. Both images are square, d by d.
  return {image(pointer, d, d), image(body, d, d)};
}
// Each knob size is one diameter. The pixel sizes are 24, 36 and 48 for knob_24, and 32, 48 and 64
// for knob_32.
inline constexpr auto KNOB_24_FRAMES = knob(art::KNOB_24_POINTER_PNGS, art::KNOB_24_BODY_PNGS, 24);
inline constexpr auto KNOB_32_FRAMES = knob(art::KNOB_32_POINTER_PNGS, art::KNOB_32_BODY_PNGS, 32);
// This is the only 52 knob skin, used by osc_1_morph and osc_2_morph.
inline constexpr auto KNOB_52_FRAMES = knob(art::KNOB_52_POINTER_PNGS, art::KNOB_52_BODY_PNGS, 52);
// Off, then on.
constexpr std::array<EmbeddedPngs, 2> key(const art::Pngs& off, const art::Pngs& on, float w, float h) {
  // Frame 0 is off and frame 1 is on, and ART lists each key's pixel sizes in that order.
  return {image(off, w, h), image(on, w, h)};
}
// The suffix gives the logical width and height passed to key(). A new size needs its own frames,
// its own Skin, and an entry in both ALL and ART.
inline constexpr auto KEY_30X15_FRAMES = key(art::KEY_30X15_OFF_PNGS, art::KEY_30X15_ON_PNGS, 30, 15);
inline constexpr auto KEY_44X17_FRAMES = key(art::KEY_44X17_OFF_PNGS, art::KEY_44X17_ON_PNGS, 44, 17);
inline constexpr auto KEY_50X17_FRAMES = key(art::KEY_50X17_OFF_PNGS, art::KEY_50X17_ON_PNGS, 50, 17);
inline constexpr auto KEY_52X17_FRAMES = key(art::KEY_52X17_OFF_PNGS, art::KEY_52X17_ON_PNGS, 52, 17);
inline constexpr auto KEY_54X19_FRAMES = key(art::KEY_54X19_OFF_PNGS, art::KEY_54X19_ON_PNGS, 54, 19);
inline constexpr auto KEY_56X17_FRAMES = key(art::KEY_56X17_OFF_PNGS, art::KEY_56X17_ON_PNGS, 56, 17);
inline constexpr auto KEY_62X17_FRAMES = key(art::KEY_62X17_OFF_PNGS, art::KEY_62X17_ON_PNGS, 62, 17);
inline constexpr auto KEY_64X15_FRAMES = key(art::KEY_64X15_OFF_PNGS, art::KEY_64X15_ON_PNGS, 64, 15);
// This skin is used only by the two osc tabs.
inline constexpr auto KEY_68X22_FRAMES = key(art::KEY_68X22_OFF_PNGS, art::KEY_68X22_ON_PNGS, 68, 22);
// This skin is used only by limiter.
inline constexpr auto KEY_98X17_FRAMES = key(art::KEY_98X17_OFF_PNGS, art::KEY_98X17_ON_PNGS, 98, 17);

// The fader passes FADER_FRAMES as its three frames (track, fill, cap) and 0 as the period.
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

// This list has the same fourteen skins in the same order as ART. Adding a skin means updating
// both arrays and their sizes, and nothing here checks that the two match.
inline constexpr std::array<const Skin*, 14> ALL = {
    &FADER_18X62, &KNOB_24,   &KNOB_32,   &KNOB_52,   &KEY_30X15, &KEY_44X17, &KEY_50X17,
    &KEY_52X17,   &KEY_54X19, &KEY_56X17, &KEY_62X17, &KEY_64X15, &KEY_68X22, &KEY_98X17,
};

// The PNG pixel sizes of every skin's frames, in frame order. The knob_32
// images at 1.5 are the knob_24 images at 2 (48 x 48); the fader's track and
// fill are one PNG.
struct SkinArt {
  // Points at the Skin whose frames these sizes describe, so each entry can be matched to its skin
  // without relying on its position.
  const Skin* skin;
  // Knobs and keys have two frames, so only the fader uses the third slot. Slots past the skin's
  // frame count are left value-initialized.
  std::array<Pixels, 3> frames;  // the first `skin->frames.size()` are used
};
// Heights of 15, 17 and 19 scale by 1.5 to 22.5, 25.5 and 28.5, which are written as 23, 26 and
// 29. The fader cap is 10.8 logical, giving 16.2 and 21.6, stored as 11, 16 and 22.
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

// Group order matters because FX_GROUP and OSC_GROUP index this array. Read as x, y, width and
// height like the control rectangles, the fx region spans x 448 to 904 and y 460 to 564. Controls
// on different pages of a group reuse the same rectangles, such as 526, 487 for dyn_threshold,
// phaser_rate, delay_time and reverb_size, because only one page is shown at a time.
inline constexpr std::array<PageGroup, 2> PAGES = {{
    {"fx", FX_PAGES, {448, 460, 456, 104}},     // dynamics, phaser, delay, reverb
    {"osc", OSC_PAGES, {772, 54, 342, 290}},  // oscillator 1, oscillator 2
}};

// The 115 controls; a control's id is its position.
inline constexpr std::array<Control, CONTROL_COUNT> CONTROLS = {{
    {{302, 19, 246, 18}, "program", nullptr, ControlKind::Preset, 0, std::nullopt},
    {{562, 16, 58, 24}, "browse", nullptr, ControlKind::Action, 1, std::nullopt},
    {{624, 16, 44, 24}, "save", nullptr, ControlKind::Action, 2, std::nullopt},
    {{672, 16, 58, 24}, "save_as", nullptr, ControlKind::Action, 3, std::nullopt},
    {{746, 16, 66, 24}, "random", nullptr, ControlKind::Action, 4, std::nullopt},
    {{940, 15, 88, 26}, "seed", nullptr, ControlKind::Canvas, 5, std::nullopt},
    {{1040, 16, 64, 24}, "new_seed", nullptr, ControlKind::Action, 6, std::nullopt},
    {{16, 64, 68, 22}, "osc_0", &skins::KEY_68X22, ControlKind::tab("osc", 0), 7, std::nullopt},
    {{90, 64, 68, 22}, "osc_1", &skins::KEY_68X22, ControlKind::tab("osc", 1), 8, std::nullopt},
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
    {{23, 372, 18, 62}, "amp_attack", &skins::FADER_18X62, ControlKind::Fader, 22, std::nullopt},
    {{53, 372, 18, 62}, "amp_decay", &skins::FADER_18X62, ControlKind::Fader, 23, std::nullopt},
    {{83, 372, 18, 62}, "amp_sustain", &skins::FADER_18X62, ControlKind::Fader, 24, std::nullopt},
    {{113, 372, 18, 62}, "amp_release", &skins::FADER_18X62, ControlKind::Fader, 25, std::nullopt},
    {{142, 378, 44, 17}, "amp_shape_0", &skins::KEY_44X17, ControlKind::radio("amp_shape", 0),
     26, std::nullopt},
    {{142, 400, 44, 17}, "amp_shape_1", &skins::KEY_44X17, ControlKind::radio("amp_shape", 1),
     27, std::nullopt},
    {{216, 376, 32, 32}, "velocity", &skins::KNOB_32, ControlKind::Knob, 28, std::nullopt},
    {{200, 430, 30, 15}, "velocity_curve_0", &skins::KEY_30X15, ControlKind::radio("velocity_curve", 0),
     29, std::nullopt},
    {{234, 430, 30, 15}, "velocity_curve_1", &skins::KEY_30X15, ControlKind::radio("velocity_curve", 1),
     30, std::nullopt},
    {{299, 372, 18, 62}, "mod_env_attack", &skins::FADER_18X62, ControlKind::Fader, 31, std::nullopt},
    {{329, 372, 18, 62}, "mod_env_decay", &skins::FADER_18X62, ControlKind::Fader, 32, std::nullopt},
    {{359, 372, 18, 62}, "mod_env_sustain", &skins::FADER_18X62, ControlKind::Fader, 33, std::nullopt},
    {{389, 372, 18, 62}, "mod_env_release", &skins::FADER_18X62, ControlKind::Fader, 34, std::nullopt},
    {{420, 380, 32, 32}, "mod_env_pitch", &skins::KNOB_32, ControlKind::Knob, 35, std::nullopt},
    {{470, 378, 44, 17}, "mod_env_shape_0", &skins::KEY_44X17, ControlKind::radio("mod_env_shape", 0),
     36, std::nullopt},
    {{470, 400, 44, 17}, "mod_env_shape_1", &skins::KEY_44X17, ControlKind::radio("mod_env_shape", 1),
     37, std::nullopt},
    {{542, 384, 32, 32}, "lfo_1_shape", &skins::KNOB_32, ControlKind::Knob, 38, std::nullopt},
    {{590, 384, 32, 32}, "lfo_1_rate", &skins::KNOB_32, ControlKind::Knob, 39, std::nullopt},
    {{638, 384, 32, 32}, "lfo_1_delay", &skins::KNOB_32, ControlKind::Knob, 40, std::nullopt},
    {{686, 384, 32, 32}, "lfo_1_fade", &skins::KNOB_32, ControlKind::Knob, 41, std::nullopt},
    {{734, 384, 32, 32}, "lfo_1_pitch", &skins::KNOB_32, ControlKind::Knob, 42, std::nullopt},
    {{782, 384, 32, 32}, "wheel_vibrato", &skins::KNOB_32, ControlKind::Knob, 43, std::nullopt},
    {{832, 378, 62, 17}, "lfo_1_sync", &skins::KEY_62X17, ControlKind::Button, 44, std::nullopt},
    {{832, 400, 62, 17}, "lfo_1_free", &skins::KEY_62X17, ControlKind::Button, 45, std::nullopt},
    {{32, 494, 32, 32}, "lfo_2_shape", &skins::KNOB_32, ControlKind::Knob, 46, std::nullopt},
    {{96, 494, 32, 32}, "lfo_2_rate", &skins::KNOB_32, ControlKind::Knob, 47, std::nullopt},
    {{150, 502, 52, 17}, "lfo_2_sync", &skins::KEY_52X17, ControlKind::Button, 48, std::nullopt},
    {{232, 484, 64, 15}, "mode_0", &skins::KEY_64X15, ControlKind::radio("mode", 0), 49, std::nullopt},
    {{300, 484, 64, 15}, "mode_1", &skins::KEY_64X15, ControlKind::radio("mode", 1), 50, std::nullopt},
    {{368, 484, 64, 15}, "legato", &skins::KEY_64X15, ControlKind::Button, 51, std::nullopt},
    {{232, 508, 32, 32}, "width", &skins::KNOB_32, ControlKind::Knob, 52, std::nullopt},
    {{274, 508, 32, 32}, "stack_detune", &skins::KNOB_32, ControlKind::Knob, 53, std::nullopt},
    {{316, 508, 32, 32}, "stack_phase", &skins::KNOB_32, ControlKind::Knob, 54, std::nullopt},
    {{358, 508, 32, 32}, "stack_pan", &skins::KNOB_32, ControlKind::Knob, 55, std::nullopt},
    {{400, 508, 32, 32}, "drift", &skins::KNOB_32, ControlKind::Knob, 56, std::nullopt},
    {{456, 468, 54, 19}, "fx_0", &skins::KEY_54X19, ControlKind::tab("fx", 0), 57, std::nullopt},
    {{456, 490, 54, 19}, "fx_1", &skins::KEY_54X19, ControlKind::tab("fx", 1), 58, std::nullopt},
    {{456, 512, 54, 19}, "fx_2", &skins::KEY_54X19, ControlKind::tab("fx", 2), 59, std::nullopt},
    {{456, 534, 54, 19}, "fx_3", &skins::KEY_54X19, ControlKind::tab("fx", 3), 60, std::nullopt},
    {{924, 376, 176, 70}, "scope", nullptr, ControlKind::Scope, 61, std::nullopt},
    {{928, 462, 32, 32}, "volume", &skins::KNOB_32, ControlKind::Knob, 62, std::nullopt},
    {{982, 462, 32, 32}, "hp_cutoff", &skins::KNOB_32, ControlKind::Knob, 63, std::nullopt},
    {{922, 514, 98, 17}, "limiter", &skins::KEY_98X17, ControlKind::Button, 64, std::nullopt},
    {{1047, 459, 20, 88}, "output", nullptr, ControlKind::Meter, 65, std::nullopt},
    {{1079, 459, 6, 88}, "gain_reduction", nullptr, ControlKind::Meter, 66, std::nullopt},
    {{526, 487, 24, 24}, "dyn_threshold", &skins::KNOB_24, ControlKind::Knob, 67, PageRef{0, 0}},
    {{622, 487, 24, 24}, "dyn_ratio", &skins::KNOB_24, ControlKind::Knob, 68, PageRef{0, 0}},
    {{718, 487, 24, 24}, "dyn_drive", &skins::KNOB_24, ControlKind::Knob, 69, PageRef{0, 0}},
    {{526, 527, 24, 24}, "dyn_attack", &skins::KNOB_24, ControlKind::Knob, 70, PageRef{0, 0}},
    {{622, 527, 24, 24}, "dyn_release", &skins::KNOB_24, ControlKind::Knob, 71, PageRef{0, 0}},
    {{718, 527, 24, 24}, "dyn_makeup", &skins::KNOB_24, ControlKind::Knob, 72, PageRef{0, 0}},
    {{838, 484, 56, 17}, "dyn_on", &skins::KEY_56X17, ControlKind::Button, 73, PageRef{0, 0}},
    {{854, 513, 24, 24}, "dyn_mix", &skins::KNOB_24, ControlKind::Knob, 74, PageRef{0, 0}},
    {{526, 487, 24, 24}, "phaser_rate", &skins::KNOB_24, ControlKind::Knob, 75, PageRef{0, 1}},
    {{622, 487, 24, 24}, "phaser_depth", &skins::KNOB_24, ControlKind::Knob, 76, PageRef{0, 1}},
    {{526, 527, 24, 24}, "phaser_feedback", &skins::KNOB_24, ControlKind::Knob, 77, PageRef{0, 1}},
    {{622, 527, 24, 24}, "phaser_spread", &skins::KNOB_24, ControlKind::Knob, 78, PageRef{0, 1}},
    {{838, 484, 56, 17}, "phaser_on", &skins::KEY_56X17, ControlKind::Button, 79, PageRef{0, 1}},
    {{854, 513, 24, 24}, "phaser_mix", &skins::KNOB_24, ControlKind::Knob, 80, PageRef{0, 1}},
    {{526, 487, 24, 24}, "delay_time", &skins::KNOB_24, ControlKind::Knob, 81, PageRef{0, 2}},
    {{526, 527, 24, 24}, "delay_feedback", &skins::KNOB_24, ControlKind::Knob, 82, PageRef{0, 2}},
    {{622, 487, 24, 24}, "delay_colour", &skins::KNOB_24, ControlKind::Knob, 83, PageRef{0, 2}},
    {{764, 491, 50, 17}, "delay_sync", &skins::KEY_50X17, ControlKind::Button, 84, PageRef{0, 2}},
    {{764, 531, 50, 17}, "delay_ping_pong", &skins::KEY_50X17, ControlKind::Button, 85, PageRef{0, 2}},
    {{838, 484, 56, 17}, "delay_on", &skins::KEY_56X17, ControlKind::Button, 86, PageRef{0, 2}},
    {{854, 513, 24, 24}, "delay_mix", &skins::KNOB_24, ControlKind::Knob, 87, PageRef{0, 2}},
    {{526, 487, 24, 24}, "reverb_size", &skins::KNOB_24, ControlKind::Knob, 88, PageRef{0, 3}},
    {{622, 487, 24, 24}, "reverb_decay", &skins::KNOB_24, ControlKind::Knob, 89, PageRef{0, 3}},
    {{526, 527, 24, 24}, "reverb_damp", &skins::KNOB_24, ControlKind::Knob, 90, PageRef{0, 3}},
    {{838, 484, 56, 17}, "reverb_on", &skins::KEY_56X17, ControlKind::Button, 91, PageRef{0, 3}},
    {{854, 513, 24, 24}, "reverb_mix", &skins::KNOB_24, ControlKind::Knob, 92, PageRef{0, 3}},
    {{792, 98, 32, 32}, "osc_1_octave", &skins::KNOB_32, ControlKind::Knob, 93, PageRef{1, 0}},
    {{843, 98, 32, 32}, "osc_1_semi", &skins::KNOB_32, ControlKind::Knob, 94, PageRef{1, 0}},
    {{894, 98, 32, 32}, "osc_1_fine", &skins::KNOB_32, ControlKind::Knob, 95, PageRef{1, 0}},
    {{958, 98, 32, 32}, "osc_1_level", &skins::KNOB_32, ControlKind::Knob, 96, PageRef{1, 0}},
    {{1009, 98, 32, 32}, "osc_1_pan", &skins::KNOB_32, ControlKind::Knob, 97, PageRef{1, 0}},
    {{1060, 98, 32, 32}, "osc_1_walk_rate", &skins::KNOB_32, ControlKind::Knob, 98, PageRef{1, 0}},
    {{792, 178, 52, 52}, "osc_1_morph", &skins::KNOB_52, ControlKind::Knob, 99, PageRef{1, 0}},
    {{876, 188, 32, 32}, "osc_1_morph_env", &skins::KNOB_32, ControlKind::Knob, 100, PageRef{1, 0}},
    {{938, 188, 32, 32}, "osc_1_morph_lfo_1", &skins::KNOB_32, ControlKind::Knob, 101, PageRef{1, 0}},
    {{1000, 188, 32, 32}, "osc_1_morph_lfo_2", &skins::KNOB_32, ControlKind::Knob, 102, PageRef{1, 0}},
    {{1060, 188, 32, 32}, "osc_1_morph_spread", &skins::KNOB_32, ControlKind::Knob, 103, PageRef{1, 0}},
    {{792, 98, 32, 32}, "osc_2_octave", &skins::KNOB_32, ControlKind::Knob, 104, PageRef{1, 1}},
    {{843, 98, 32, 32}, "osc_2_semi", &skins::KNOB_32, ControlKind::Knob, 105, PageRef{1, 1}},
    {{894, 98, 32, 32}, "osc_2_fine", &skins::KNOB_32, ControlKind::Knob, 106, PageRef{1, 1}},
    {{958, 98, 32, 32}, "osc_2_level", &skins::KNOB_32, ControlKind::Knob, 107, PageRef{1, 1}},
    {{1009, 98, 32, 32}, "osc_2_pan", &skins::KNOB_32, ControlKind::Knob, 108, PageRef{1, 1}},
    {{1060, 98, 32, 32}, "osc_2_walk_rate", &skins::KNOB_32, ControlKind::Knob, 109, PageRef{1, 1}},
    {{792, 178, 52, 52}, "osc_2_morph", &skins::KNOB_52, ControlKind::Knob, 110, PageRef{1, 1}},
    {{876, 188, 32, 32}, "osc_2_morph_env", &skins::KNOB_32, ControlKind::Knob, 111, PageRef{1, 1}},
    {{938, 188, 32, 32}, "osc_2_morph_lfo_1", &skins::KNOB_32, ControlKind::Knob, 112, PageRef{1, 1}},
    {{1000, 188, 32, 32}, "osc_2_morph_lfo_2", &skins::KNOB_32, ControlKind::Knob, 113, PageRef{1, 1}},
    {{1060, 188, 32, 32}, "osc_2_morph_spread", &skins::KNOB_32, ControlKind::Knob, 114, PageRef{1, 1}},
}};
// The ids are written by hand, so inserting a control shifts every later position without
// renumbering them. For example, an entry added before "save" would leave save's id 2 at index 3,
// and this lambda would return false. The check runs when the header compiles.
static_assert([] {
  // The check compares every entry, not just the first mismatch's neighbourhood, so any gap or
  // duplicate id fails.
  for (std::size_t i = 0; i < CONTROLS.size(); ++i)
    if (CONTROLS[i].id != i) return false;
  // Reached only when all 115 entries match their positions.
  return true;
}(), "every control's id is its position");

// The id of the control of this name; a name the faceplate lacks fails the
// build. Code names controls by these, never by number.
consteval quillframe_core::layout::ControlId control(std::string_view name) {
  // This is a linear scan at compile time. If two controls shared a name, the one with the lower
  // id would win, though the current names are all distinct.
  for (const Control& c : CONTROLS)
    if (c.name == name) return c.id;
  // Throwing inside a consteval function makes the call not a constant expression, so a misspelled
  // name is a compile error. The string is never seen at run time.
  throw "no faceplate control of that name";
}

// Declared extern so that every file including this header refers to one Layout object, which is
// defined in a single translation unit.
extern const Layout LAYOUT;

// One binding per control, one field per control in ControlId order.
struct Controls {
  using Owned = std::unique_ptr<quillframe_model::binding::Binding>;
  // Fields must follow CONTROLS order exactly, because into_array maps element i to control i.
  // Swapping two fields hands each binding to the other control without any error.
  Owned program;
  Owned browse;
  Owned save;
  Owned save_as;
  Owned random;
  Owned seed;
  Owned new_seed;
  // The first of two osc tab controls, ids 7 and 8, which pick the page of OSC_GROUP.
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
  // Amp envelope faders, ids 22 to 25, all with the 18 x 62 fader skin.
  Owned amp_attack;
  Owned amp_decay;
  Owned amp_sustain;
  Owned amp_release;
  // The two fields amp_shape_0 and amp_shape_1 are the two members of the "amp_shape" radio set,
  // ids 26 and 27. The velocity_curve, mod_env_shape and mode sets follow the same pattern.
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
  // lfo_1_sync and lfo_1_free, ids 44 and 45, are separate Button controls and not a radio set.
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
  // The fx tabs, ids 57 to 60. fx_n chooses FX_PAGES[n] and the controls tagged PageRef{0, n}.
  Owned fx_0;
  Owned fx_1;
  Owned fx_2;
  Owned fx_3;
  // The scope and the two meters, ids 61, 65 and 66, have no skin in CONTROLS.
  Owned scope;
  Owned volume;
  Owned hp_cutoff;
  Owned limiter;
  Owned output;
  Owned gain_reduction;
  // The bindings from here to reverb_mix, ids 67 to 92, belong to controls that appear only on
  // their fx page.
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
  // The bindings from here to the end, ids 93 to 114, live on the osc pages: 93 to 103 on page 0
  // and 104 to 114 on page 1.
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
  // This is the 115th field, id 114, matching CONTROL_COUNT. A control added to CONTROLS needs a
  // field at the same position here.
  Owned osc_2_morph_spread;

  // The bindings in declaration order: element i belongs to control i.
  std::vector<Owned> into_array() &&;
};

}  // namespace brontalune::faceplate
