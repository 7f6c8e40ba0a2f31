// The thread's shared text drawer: one face of the editor font and one glyph
// cache, used by tooltips, menus, lists, dialogs and text fields alike.
#pragma once

#include <memory>

#include "quillframe-base/cell.h"
#include "quillframe-text/face.h"
#include "quillframe-text/text.h"

namespace quillframe::tooltip {

struct Lettering {
  std::shared_ptr<const quillframe_text::Face> face;
  // Borrowed for the length of one measure or draw call.
  quillframe_base::Shared<quillframe_text::Text> text;

  // New handles to this thread's face (the editor font, id 0) and glyph
  // cache, built on the first call on the thread. Stops when called while the
  // thread's storage is being torn down.
  static Lettering shared();
};

}  // namespace quillframe::tooltip
