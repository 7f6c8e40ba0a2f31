// The faceplate picture and the page pictures, drawn at a canvas's scale.
#pragma once

#include "brontalune/art/canvas.h"

namespace brontalune::art {

// The whole faceplate, 1120 x 570, with page 0 of both page groups.
void draw_faceplate(Canvas& c);
// A full-faceplate picture of which only the page group's region is painted
// (effects 0..3: dynamics, phaser, delay, reverb; oscillators 0..1).
void draw_fx_page(Canvas& c, int page);
void draw_osc_page(Canvas& c, int page);

}  // namespace brontalune::art
