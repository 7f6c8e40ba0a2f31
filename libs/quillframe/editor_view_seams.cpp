#include "quillframe/editor_view_seams.h"

#include "quillframe/dropdown.h"
#include "quillframe/editor_state.h"

namespace quillframe::editor::seams {

std::unique_ptr<panel::Panel> menu(EditorState& state, quillframe_core::layout::ControlId control,
                                   quillframe_model::model::ParamIndex param, float scale) {
  return std::make_unique<list::List>(dropdown::menu(state, control, param, scale));
}

std::unique_ptr<panel::Panel> browser(EditorState&) { return nullptr; }

std::unique_ptr<panel::Panel> save_as(EditorState&, const quillframe_core::geom::Rect&) { return nullptr; }

std::unique_ptr<quillframe_core::widget::Widget> dropdown_field(EditorState& state,
                                                                quillframe_model::model::ParamIndex param) {
  if (param >= state.model.size()) return nullptr;
  return std::make_unique<dropdown::DropDownField>(dropdown::labels_of(state.model.spec(param)));
}

std::unique_ptr<widget::EditorWidget> preset_field() { return nullptr; }

}  // namespace quillframe::editor::seams
