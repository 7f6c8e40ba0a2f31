// The product's one palette: the faceplate artwork prints with it at build
// time and the editor's own widgets draw with it, so a colour both show is one
// constant. Warm graphite panels, cream print, amber titles, and the display
// colours. Channels are 8-bit; `a` is the colour's own opacity.
#pragma once

#include <cstdint>

namespace brontalune::palette {

struct Colour {
  std::uint8_t r, g, b;
  double a = 1.0;
  constexpr Colour alpha(double x) const { return {r, g, b, x}; }
};

// --- The faceplate ------------------------------------------------------

inline constexpr Colour BG_TOP{43, 41, 38};
inline constexpr Colour BG_BOTTOM{33, 31, 29};
inline constexpr Colour HEADER_TOP{25, 24, 23};
inline constexpr Colour HEADER_BOTTOM{30, 29, 27};
inline constexpr Colour PANEL_TOP{52, 50, 47};
inline constexpr Colour PANEL_BOTTOM{45, 43, 40};
inline constexpr Colour PANEL_EDGE{19, 18, 17};
inline constexpr Colour HIGHLIGHT{255, 246, 228, 0.07};
inline constexpr Colour SHADOW{0, 0, 0, 0.35};

inline constexpr Colour AMBER{232, 162, 60};  // section titles, the meters' and the envelope's amber
inline constexpr Colour TITLE = AMBER;
inline constexpr Colour LABEL{208, 198, 178};
inline constexpr Colour LABEL_DIM{154, 146, 132};
inline constexpr Colour RULE{208, 198, 178, 0.16};

inline constexpr Colour KEY_TOP{74, 71, 66};
inline constexpr Colour KEY_BOTTOM{57, 55, 51};
inline constexpr Colour KEY_EDGE{16, 15, 14};
inline constexpr Colour KEY_LABEL{228, 218, 196};
inline constexpr Colour KEY_LIT{255, 240, 214, 0.055};  // the face of a lit key
inline constexpr Colour LAMP_WELL{13, 12, 11};
inline constexpr Colour LAMP_ON{127, 224, 176};
inline constexpr Colour LAMP_OFF{29, 28, 26};
inline constexpr Colour LAMP_GLINT{236, 255, 244, 0.8};
// A lamp, 6 pixels from its key's left edge: when lit, six LAMP_ON discs of
// growing opacity from the outside in, then the core in LAMP_ON or LAMP_OFF.
struct Disc {
  double radius, alpha;
};
inline constexpr Disc LAMP_GLOW[6] = {{5.5, 0.03 * 1}, {4.9, 0.03 * 2}, {4.3, 0.03 * 3},
                                      {3.7, 0.03 * 4}, {3.1, 0.03 * 5}, {2.5, 0.03 * 6}};
inline constexpr double LAMP_CORE = 1.9;
inline constexpr double LAMP_INSET = 6;

inline constexpr Colour POINTER{242, 234, 216};
inline constexpr Colour INDICATOR{240, 168, 64};
// A knob's skirt, cap and dished top, each a gradient from top to bottom.
inline constexpr Colour KNOB_SKIRT_TOP{40, 38, 36};
inline constexpr Colour KNOB_SKIRT_BOTTOM{20, 19, 18};
inline constexpr Colour KNOB_CAP_TOP{96, 92, 86};
inline constexpr Colour KNOB_CAP_BOTTOM{46, 44, 41};
inline constexpr Colour KNOB_DISH_TOP{62, 59, 55};
inline constexpr Colour KNOB_DISH_BOTTOM{78, 75, 70};
// A fader's cap.
inline constexpr Colour CAP_TOP{118, 113, 105};
inline constexpr Colour CAP_BOTTOM{64, 61, 57};
inline constexpr Colour CAP_EDGE{10, 10, 9, 0.9};

// --- Curves and displays ------------------------------------------------

inline constexpr Colour CURVE_A{232, 220, 192};
inline constexpr Colour CURVE_B{183, 166, 224};
inline constexpr Colour WORDMARK = CURVE_A;
inline constexpr Colour LIVE{111, 224, 196};  // what the engine plays: live curves, the scope, the live morph
inline constexpr Colour GRID{42, 48, 56};
inline constexpr Colour SELECTION{36, 44, 54};
inline constexpr Colour INK{201, 206, 214};  // the curve editor's status text, morph tick and morph paths
inline constexpr Colour LFO_1{76, 200, 224};
inline constexpr Colour LFO_2{224, 108, 154};
inline constexpr Colour GLASS_TEXT{216, 242, 228};
inline constexpr Colour TRACK{58, 64, 62};  // the morph display's tracks and the scope's centre line
inline constexpr Colour METER_LOW{106, 72, 28};
inline constexpr Colour METER_HOT{255, 106, 58};

// Windows: darker than anything the displays draw on them.
inline constexpr Colour FIELD{16, 16, 15};
inline constexpr Colour READOUT{11, 16, 14};
inline constexpr Colour CURVES{19, 22, 27};  // below SELECTION and GRID
inline constexpr Colour MORPHS{18, 20, 19};
inline constexpr Colour SCOPE{15, 17, 16};
inline constexpr Colour METER{20, 18, 19};  // also the output meter's own background

}  // namespace brontalune::palette
