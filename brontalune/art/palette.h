// The faceplate's one palette: warm graphite panels, cream print, amber
// section titles, and the display colours the product's widgets draw with.
#pragma once

#include "brontalune/art/canvas.h"

namespace brontalune::art::palette {

inline constexpr Rgb BG_TOP = Rgb::u8(43, 41, 38);
inline constexpr Rgb BG_BOTTOM = Rgb::u8(33, 31, 29);
inline constexpr Rgb HEADER_TOP = Rgb::u8(25, 24, 23);
inline constexpr Rgb HEADER_BOTTOM = Rgb::u8(30, 29, 27);
inline constexpr Rgb PANEL_TOP = Rgb::u8(52, 50, 47);
inline constexpr Rgb PANEL_BOTTOM = Rgb::u8(45, 43, 40);
inline constexpr Rgb PANEL_EDGE = Rgb::u8(19, 18, 17);
inline constexpr Rgb HIGHLIGHT = Rgb::u8(255, 246, 228, 0.07);
inline constexpr Rgb SHADOW = Rgb::u8(0, 0, 0, 0.35);

inline constexpr Rgb TITLE = Rgb::u8(232, 162, 60);  // the meters' amber
inline constexpr Rgb LABEL = Rgb::u8(208, 198, 178);
inline constexpr Rgb LABEL_DIM = Rgb::u8(154, 146, 132);
inline constexpr Rgb RULE = Rgb::u8(208, 198, 178, 0.16);
inline constexpr Rgb WORDMARK = Rgb::u8(232, 220, 192);

inline constexpr Rgb KEY_TOP = Rgb::u8(74, 71, 66);
inline constexpr Rgb KEY_BOTTOM = Rgb::u8(57, 55, 51);
inline constexpr Rgb KEY_EDGE = Rgb::u8(16, 15, 14);
inline constexpr Rgb KEY_LABEL = Rgb::u8(228, 218, 196);
inline constexpr Rgb LAMP_WELL = Rgb::u8(13, 12, 11);

inline constexpr Rgb CURVE_A = Rgb::u8(232, 220, 192);
inline constexpr Rgb CURVE_B = Rgb::u8(183, 166, 224);
inline constexpr Rgb LAMP_ON = Rgb::u8(127, 224, 176);
inline constexpr Rgb LAMP_OFF = Rgb::u8(29, 28, 26);
inline constexpr Rgb POINTER = Rgb::u8(242, 234, 216);
inline constexpr Rgb INDICATOR = Rgb::u8(240, 168, 64);

// Windows: darker than anything the displays draw on them.
inline constexpr Rgb FIELD = Rgb::u8(16, 16, 15);
inline constexpr Rgb READOUT = Rgb::u8(11, 16, 14);
inline constexpr Rgb CURVES = Rgb::u8(19, 22, 27);  // below the selection (36, 44, 54) and grid (42, 48, 56)
inline constexpr Rgb MORPHS = Rgb::u8(18, 20, 19);
inline constexpr Rgb SCOPE = Rgb::u8(15, 17, 16);
inline constexpr Rgb METER = Rgb::u8(20, 18, 19);

}  // namespace brontalune::art::palette
