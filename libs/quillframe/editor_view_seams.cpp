#include "quillframe/editor_view_seams.h"

#include "quillframe/editor_state.h"

namespace quillframe::editor::seams {

std::unique_ptr<panel::Panel> menu(EditorState&, quillframe_core::layout::ControlId, quillframe_model::model::ParamIndex,
                                   float) {
  return nullptr;
}

std::unique_ptr<panel::Panel> browser(EditorState&) { return nullptr; }

std::unique_ptr<panel::Panel> save_as(EditorState&, const quillframe_core::geom::Rect&) { return nullptr; }

std::unique_ptr<quillframe_core::widget::Widget> dropdown_field(EditorState&, quillframe_model::model::ParamIndex) {
  return nullptr;
}

std::unique_ptr<widget::EditorWidget> preset_field() { return nullptr; }

}  // namespace quillframe::editor::seams
