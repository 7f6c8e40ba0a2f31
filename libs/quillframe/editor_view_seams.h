// The panels and widgets the editor view builds from other parts of the
// framework: the drop-down menu and field, the preset browser, the save-as
// dialog and the preset name field. Each answers null where this build has
// none, and the view then does without (no panel opens; the control gets
// its core widget).
#pragma once

#include <memory>

#include "quillframe-core/control_id.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/widget.h"
#include "quillframe-model/origin.h"
#include "quillframe/panel.h"
#include "quillframe/widget.h"

namespace quillframe::editor {
class EditorState;
}

namespace quillframe::editor::seams {

// The menu of a stepped parameter's positions under a control.
std::unique_ptr<panel::Panel> menu(EditorState& state, quillframe_core::layout::ControlId control,
                                   quillframe_model::model::ParamIndex param, float scale);
// The preset browser; null without a user store.
std::unique_ptr<panel::Panel> browser(EditorState& state);
// The save-as dialog in `rect`, for the user root.
std::unique_ptr<panel::Panel> save_as(EditorState& state, const quillframe_core::geom::Rect& rect);
// The field a drop-down control draws, over its parameter's labels.
std::unique_ptr<quillframe_core::widget::Widget> dropdown_field(EditorState& state,
                                                                quillframe_model::model::ParamIndex param);
// The preset name header.
std::unique_ptr<widget::EditorWidget> preset_field();

}  // namespace quillframe::editor::seams
