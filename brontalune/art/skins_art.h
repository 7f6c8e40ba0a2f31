// The control skins, drawn at a canvas's scale on a transparent background.
// They carry no label: the faceplate prints labels under them.
#pragma once

#include "brontalune/art/canvas.h"

namespace brontalune::art {

// A knob of diameter d: the static body with its 270-degree scale, or the
// pointer alone, pointing straight up (the widget turns it).
void draw_knob_body(Canvas& c, double d);
void draw_knob_pointer(Canvas& c, double d);
// A key or tab of w x h: its lamp 6 px from the left edge, off or lit.
void draw_key(Canvas& c, double w, double h, bool lit);
// The fader's slot (18 x 62), one image for its track and its fill, and its cap (18 x 10.8).
void draw_fader_track(Canvas& c);
void draw_fader_cap(Canvas& c);

}  // namespace brontalune::art
