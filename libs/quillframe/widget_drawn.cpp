#include "quillframe/widget_drawn.h"

namespace quillframe::widget {

void Drawn::draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
                 const quillframe_core::paint::Transform& transform,
                 const quillframe_core::widget::WidgetState& state) {
  auto held = widget_->try_borrow();
  if (!held || !**held) return;
  // The cell holds the widget itself; drawing mutates only the widget's own
  // caches, which nothing else touches during a render.
  (**held)->draw(target, rect, transform, state);
}

}  // namespace quillframe::widget
