/*
 * Maps each preset command kind to one editor request on click, and to a fixed tooltip. The
 * control must be attached as an action before clicks do anything.
 */
#include "quillframe-model/binding_preset_command.h"

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;

void PresetCommand::on_event(const ControlEvent& event, Edit& edit) {
  // Before attach there is no control id, which Browse needs, so every command waits for attach.
  if (!std::holds_alternative<g::Click>(event) || !control) return;
  switch (kind) {
    case PresetCommandKind::Save: edit.request(request::PresetSave{}); break;
    case PresetCommandKind::SaveAs: edit.request(request::PresetSaveAs{}); break;
    case PresetCommandKind::Init: edit.request(request::PresetInit{}); break;
    case PresetCommandKind::Random: edit.request(request::PresetRandomise{}); break;
    case PresetCommandKind::Previous: edit.request(request::PresetStep{false}); break;
    case PresetCommandKind::Next: edit.request(request::PresetStep{true}); break;
    // The browser is anchored at this control.
    case PresetCommandKind::Browse: edit.request(request::Presets{*control}); break;
  }
}

std::optional<std::string> PresetCommand::describe(const Model&) const {
  switch (kind) {
    case PresetCommandKind::Save: return "Save preset";
    // The ellipsis character signals that a dialog follows.
    case PresetCommandKind::SaveAs: return "Save preset as\u2026";
    case PresetCommandKind::Init: return "Init: every control to its default";
    case PresetCommandKind::Random: return "Random: a new sound from scratch";
    case PresetCommandKind::Previous: return "Previous preset";
    case PresetCommandKind::Next: return "Next preset";
    case PresetCommandKind::Browse: return "Browse presets";
  }
  // Reached only if kind holds a value outside the enumerators.
  return std::nullopt;
}

Status PresetCommand::attach(const Control& c, std::span<const ParamSpec>, const Layout&) {
  if (auto ok = control_is("PresetCommand", c, ControlKind::Action); !ok) return ok;
  control = c.id;
  return {};
}

}  // namespace quillframe_model::binding
