// Lets the compositor draw an editor widget: a core widget over the shared
// cell the editor view also holds to update it.
#pragma once

#include <memory>

#include "quillframe-base/cell.h"
#include "quillframe-core/widget.h"
#include "quillframe/widget.h"

namespace quillframe::widget {

using SharedWidget = quillframe_base::Shared<std::unique_ptr<EditorWidget>>;

class Drawn final : public quillframe_core::widget::Widget {
 public:
  explicit Drawn(SharedWidget widget) : widget_(std::move(widget)) {}

  // The widget's own draw, holding the cell for reading; nothing while the
  // cell is being updated.
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

 private:
  SharedWidget widget_;
};

}  // namespace quillframe::widget
