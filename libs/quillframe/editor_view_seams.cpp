#include "quillframe/editor_view_seams.h"

#include <algorithm>
#include <string>
#include <vector>

#include "quillframe/dialog.h"
#include "quillframe/dropdown.h"
#include "quillframe/store.h"
#include "quillframe/store_shared.h"
#include "quillframe/editor_state.h"

namespace quillframe::editor::seams {

std::unique_ptr<panel::Panel> menu(EditorState& state, quillframe_core::layout::ControlId control,
                                   quillframe_model::model::ParamIndex param, float scale) {
  return std::make_unique<list::List>(dropdown::menu(state, control, param, scale));
}

std::unique_ptr<panel::Panel> browser(EditorState&) { return nullptr; }

namespace {

constexpr float kSaveAsW = 280, kSaveAsH = 130;
constexpr float kConfirmW = 260, kConfirmH = 74;

std::string quoted(std::string_view name) { return "\u201c" + std::string(name) + "\u201d"; }

bool same_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::unique_ptr<panel::Panel> save_as(EditorState& state, const quillframe_core::geom::Rect& rect) {
  auto setup = state.preset_setup();
  if (!setup) return nullptr;
  auto& store = *setup->first;
  const std::string name = state.presets.name.value_or("New Preset");

  std::vector<std::string> folders;
  for (const auto& folder : store.tree())
    if (folder.name) folders.push_back(*folder.name);

  std::optional<std::string> folder;
  const auto* user = state.presets.place ? state.presets.place->user_place() : nullptr;
  if (user) {
    folder = user->folder;
  } else if (state.presets.category) {
    // A random sound is offered the folder named like its flavour.
    const std::string& category = *state.presets.category;
    const auto match = std::ranges::find_if(folders, [&](const std::string& f) { return same_ascii_case(f, category); });
    if (match != folders.end()) {
      folder = *match;
    } else {
      folders.push_back(category);
      quillframe::presets::sort_names(folders);
      folder = category;
    }
  }

  const float fw = state.layout.size.w, fh = state.layout.size.h;
  const auto dialog_rect = dialog::centred_over(kSaveAsW, kSaveAsH, rect, fw, fh);
  const auto confirm_rect = dialog::centred_over(kConfirmW, kConfirmH, rect, fw, fh);
  dialog::OnSave on_save = [confirm_rect](std::string_view text, std::optional<std::string_view> chosen,
                                          EditorState& st) -> quillframe_base::Result<panel::Reply> {
    auto valid = quillframe::presets::valid_name(text);
    if (!valid) return quillframe_base::err(valid.error());
    const std::string preset = *valid;
    const std::optional<std::string> in_folder = chosen ? std::optional<std::string>(*chosen) : std::nullopt;
    auto write = [preset, in_folder](EditorState& s) -> quillframe_base::Status {
      const auto written = s.write_user_preset(preset, in_folder ? std::optional<std::string_view>(*in_folder)
                                                                 : std::nullopt);
      if (written) s.flash_preset("Saved " + quoted(preset));
      return written;
    };
    auto setup_now = st.preset_setup();
    if (setup_now && setup_now->first->exists(quillframe::presets::PresetPath::create(in_folder, preset))) {
      dialog::OnConfirm on_confirm = [write](EditorState& s) mutable {
        if (auto written = write(s); !written) s.flash_preset(written.error());
        return panel::Reply::close();
      };
      return panel::Reply::replace(std::make_unique<dialog::Confirm>(confirm_rect, "Replace " + quoted(preset) + "?",
                                                                     "Replace", std::move(on_confirm)));
    }
    if (auto written = write(st); !written) return quillframe_base::err(written.error());
    return panel::Reply::close();
  };
  return std::make_unique<dialog::SaveAs>(dialog_rect, name, folder, std::move(folders), fw, fh, std::move(on_save));
}

std::unique_ptr<quillframe_core::widget::Widget> dropdown_field(EditorState& state,
                                                                quillframe_model::model::ParamIndex param) {
  if (param >= state.model.size()) return nullptr;
  return std::make_unique<dropdown::DropDownField>(dropdown::labels_of(state.model.spec(param)));
}

std::unique_ptr<widget::EditorWidget> preset_field() { return nullptr; }

}  // namespace quillframe::editor::seams
