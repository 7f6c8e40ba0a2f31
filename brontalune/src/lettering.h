// The product's shared text drawer: one face of the editor font and one glyph
// cache for every product widget of the thread (the curve editor's status
// line and strip letters, the readouts, the morph display). The framework's
// tooltips and panels keep a lettering of their own.
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "quillframe-base/cell.h"
#include "quillframe-core/paint.h"
#include "quillframe-text/face.h"
#include "quillframe-text/text.h"

namespace brontalune::lettering {

struct Lettering {
  std::shared_ptr<const quillframe_text::Face> face;
  // Borrowed for the length of one measure or draw call.
  quillframe_base::Shared<quillframe_text::Text> text;

  // New handles on this thread's face (the editor font, id 0) and glyph
  // cache, built on the first call on the thread. Stops when called while
  // the thread's storage is being torn down.
  static Lettering shared();

  // Draws `text` with its baseline at logical y and size `size` (logical
  // pixels). `align` places it by its measured width: 0 puts its left end at
  // x, 0.5 centres it on x, 1 puts its right end at x. Measuring and drawing
  // use the transform's scale, so they agree at every zoom step.
  void draw(quillframe_core::paint::Pixmap& target, std::string_view text, quillframe_core::paint::Color colour,
            const quillframe_core::paint::Transform& transform, float x, float y, float align, float size) const;
};

// "Lettering".
std::ostream& operator<<(std::ostream& os, const Lettering&);

}  // namespace brontalune::lettering
