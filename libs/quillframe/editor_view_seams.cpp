/*
 * Builds the editor view's drop-down menu, preset browser, save-as dialog, drop-down field and
 * preset name field by forwarding to the drop-down, preset and browser code, wrapping each result
 * in the owning pointer type the view stores.
 */
#include "quillframe/editor_view_seams.h"

#include "quillframe/browser.h"
#include "quillframe/dropdown.h"
#include "quillframe/editor_state.h"
#include "quillframe/preset_field.h"
#include "quillframe/presets.h"

namespace quillframe::editor::seams {

std::unique_ptr<panel::Panel> menu(EditorState& state, quillframe_core::layout::ControlId control,
                                   quillframe_model::model::ParamIndex param, float scale) {
  return std::make_unique<list::List>(dropdown::menu(state, control, param, scale));
}

std::unique_ptr<panel::Panel> browser(EditorState& state) { return presets::browser_for(state); }

std::unique_ptr<panel::Panel> save_as(EditorState& state, const quillframe_core::geom::Rect& rect) {
  return quillframe::browser::save_as_dialog(state, rect, std::nullopt);
}

std::unique_ptr<quillframe_core::widget::Widget> dropdown_field(EditorState& state,
                                                                quillframe_model::model::ParamIndex param) {
  // An index past the model's parameters gives null instead of reading a spec that isn't there:
  // with 4 parameters, param 4 returns null.
  if (param >= state.model().size()) return nullptr;
  return std::make_unique<dropdown::DropDownField>(dropdown::labels_of(state.model().spec(param)));
}

std::unique_ptr<widget::EditorWidget> preset_field() { return std::make_unique<quillframe::presets::PresetField>(); }

}  // namespace quillframe::editor::seams
