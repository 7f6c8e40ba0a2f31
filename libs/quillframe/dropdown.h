// Drop-down fields and their menus. The field shows the current label of a
// stepped or toggle parameter; the menu is a pick list of every label placed
// next to the control, and picking a row sets the parameter to that position.
#pragma once

#include <cstddef>
#include <optional>

#include "quillframe-core/geometry.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/widget.h"
#include "quillframe-model/model.h"
#include "quillframe-model/param.h"
#include "quillframe/lettering.h"
#include "quillframe/list.h"

namespace quillframe::editor {
class EditorState;
}

namespace quillframe::dropdown {

using quillframe_core::geom::Rect;
using quillframe_core::geom::Size;
using quillframe_model::model::ParamIndex;
using quillframe_model::param::Labels;
using quillframe_model::param::ParamSpec;

// The labels of every position: none for a continuous parameter; a toggle
// without its own pair offers "Off" and "On".
Labels labels_of(const ParamSpec& spec);
// The plain value of a menu row: the parameter's minimum plus the row.
float value_of_row(const ParamSpec& spec, std::size_t row);
// The menu row of a plain value, round(value - minimum), when it is a row.
std::optional<std::size_t> row_of_value(const ParamSpec& spec, float value);

class DropDownField final : public quillframe_core::widget::Widget {
 public:
  explicit DropDownField(Labels labels);

  // The field box in the current theme, with the label of the widget state's
  // position left-aligned and clipped before the arrow.
  void draw(quillframe_core::paint::Pixmap& target, const Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

  // The position shown: round(clamp(value) x (steps - 1)), one step when none.
  static std::size_t position(const quillframe_core::widget::WidgetState& state);

  Labels labels;
  tooltip::Lettering lettering;
};

// Where the menu of `count` rows goes for a control in a frame: below the
// control unless there is more room above and fewer than min(count, 4) rows
// fit below; at most 12 rows; as wide as the widest text (+ 26) or the
// control, inside the frame. `text_width` is the widest item's width.
Rect menu_rect(const Rect& control, Size frame, std::size_t count, float text_width);

// The menu of a drop-down control's parameter: every label, the current one
// selected and centred; a pick sets the parameter as one edit and closes.
// `scale` is the device scale the texts are measured at.
list::List menu(const editor::EditorState& state, quillframe_core::layout::ControlId control, ParamIndex param,
                float scale);

}  // namespace quillframe::dropdown
