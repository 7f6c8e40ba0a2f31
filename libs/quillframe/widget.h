// Widgets a product installs into the editor: they read the editor state
// (live telemetry, presets, values) and draw like the core widgets.
#pragma once

#include "quillframe-core/geometry.h"
#include "quillframe-core/widget_state.h"
#include "quillframe/paint_fwd.h"

namespace quillframe::editor {
class EditorState;
}

namespace quillframe::widget {

class EditorWidget {
 public:
  virtual ~EditorWidget() = default;

  // Takes what the widget shows from the state; true when the control must
  // be redrawn.
  virtual bool update(const editor::EditorState& state) = 0;
  virtual void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
                    const quillframe_core::paint::Transform& transform,
                    const quillframe_core::widget::WidgetState& state) = 0;
};

}  // namespace quillframe::widget
