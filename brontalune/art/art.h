// The faceplate images as embedded PNG bytes, one per scale 1, 1.5 and 2,
// drawn at build time by brontalune-art (this folder) and compiled in, so
// the plug-in needs no image file at run time.
#pragma once

#include <array>

#include "quillframe-core/raster.h"

namespace brontalune::art {

using Pngs = std::array<quillframe_core::raster::EmbeddedSource, 3>;  // scales 1, 1.5, 2

extern const Pngs FACEPLATE_PNGS;
extern const Pngs FX_PAGE_0_PNGS, FX_PAGE_1_PNGS, FX_PAGE_2_PNGS, FX_PAGE_3_PNGS;
extern const Pngs OSC_PAGE_0_PNGS, OSC_PAGE_1_PNGS;

// The fader's track and fill are this one image.
extern const Pngs FADER_TRACK_PNGS, FADER_CAP_PNGS;
// The 32 knob's PNGs at 1.5 are the 24 knob's at 2.
extern const Pngs KNOB_24_POINTER_PNGS, KNOB_24_BODY_PNGS;
extern const Pngs KNOB_32_POINTER_PNGS, KNOB_32_BODY_PNGS;
extern const Pngs KNOB_52_POINTER_PNGS, KNOB_52_BODY_PNGS;

extern const Pngs KEY_30X15_OFF_PNGS, KEY_30X15_ON_PNGS;
extern const Pngs KEY_44X17_OFF_PNGS, KEY_44X17_ON_PNGS;
extern const Pngs KEY_50X17_OFF_PNGS, KEY_50X17_ON_PNGS;
extern const Pngs KEY_52X17_OFF_PNGS, KEY_52X17_ON_PNGS;
extern const Pngs KEY_54X19_OFF_PNGS, KEY_54X19_ON_PNGS;
extern const Pngs KEY_56X17_OFF_PNGS, KEY_56X17_ON_PNGS;
extern const Pngs KEY_62X17_OFF_PNGS, KEY_62X17_ON_PNGS;
extern const Pngs KEY_64X15_OFF_PNGS, KEY_64X15_ON_PNGS;
extern const Pngs KEY_68X22_OFF_PNGS, KEY_68X22_ON_PNGS;
extern const Pngs KEY_98X17_OFF_PNGS, KEY_98X17_ON_PNGS;

}  // namespace brontalune::art
