// What the preset browser does behind its footer buttons, its export menu,
// its folder and preset menus, the inline rename fields, the delete and
// replace confirmations, the "Move to…" menu and the save-as dialog. Each
// panel's callback runs the store operation and reports to the browser's
// Shared record (message, place to select, dirty); the browser picks the
// report up at its next update.
#include <algorithm>
#include <array>
#include <string>

#include "quillframe-base/utf8.h"
#include "quillframe/browser.h"
#include "quillframe/editor_state.h"
#include "quillframe/library.h"
#include "quillframe/store_shared.h"

namespace quillframe::browser {

using quillframe_base::Result;
using quillframe_base::Status;

namespace {

using quillframe::presets::quoted;

Place user_of(const std::optional<std::string>& folder) { return Place::user(folder); }

// A menu of `items` at an anchor point, whose rows run `on_pick`.
std::unique_ptr<list::List> menu(std::vector<std::string> items, float ax, float ay, float fw, float fh,
                                 list::OnPick on_pick) {
  // The menu is sized for at least one row even when there are no items.
  const Rect r = menu_rect(ax, ay, std::max<std::size_t>(items.size(), 1), fw, fh);
  return std::make_unique<list::List>(r, std::move(items), std::move(on_pick));
}

}  // namespace

// --- Footer ------------------------------------------------------------------

Reply PresetBrowser::footer(std::size_t i, editor::EditorState& state) {
  // Buttons are told apart by their label text, so the labels here must match footer_labels
  // exactly.
  const auto labels = footer_labels();
  if (i >= labels.size()) return Reply::ignored();
  const std::string& label = labels[i];
  if (label == "Export") return Reply::open(export_menu());
  if (label == "Import") {
    // Import and Share do nothing when there is no io.
    if (io_) io_->import_file();
    return Reply::handled();
  }
  if (label == "Share") {
    if (io_) {
      const auto [name, text] = state.current_preset_text();
      const Status shared = io_->share(text);
      say(shared ? std::string("Link copied") : shared.error());
    }
    return Reply::handled();
  }
  if (label == "Random") {
    state.randomise_preset();
    say(std::nullopt);
    return Reply::handled();
  }
  if (label == "Init") {
    state.init_preset();
    say(std::nullopt);
    return Reply::handled();
  }
  if (label == "Save") {
    // An empty result means the current sound is not a user preset, so the user is asked for a
    // name instead; otherwise the status says whether the file was written.
    const auto saved = state.save_preset_in_place();
    if (!saved) return save_as(state);  // not a user preset: ask for a name
    if (*saved)
      state.flash_preset("Saved " + quoted(state.presets().name.value_or("")));
    else
      say(saved->error());
    return Reply::handled();
  }
  // Any other label opens save-as.
  return save_as(state);
}

Reply PresetBrowser::save_as(editor::EditorState& state) {
  std::optional<std::string> folder;
  // The folder being browsed is passed as a hint only when it is a named user folder, not the user
  // root or a factory place.
  if (const auto* user = place_.user_place(); user && user->folder) folder = user->folder;
  auto dialog = save_as_dialog(state, rect_, std::move(folder));
  // No dialog is made when the state has no preset setup, and then the press is ignored.
  if (!dialog) return Reply::ignored();
  return Reply::open(std::move(dialog));
}

// --- Menus -------------------------------------------------------------------

std::unique_ptr<list::List> PresetBrowser::export_menu() const {
  auto shared = shared_;
  // The callback reads io and the store from the state at pick time and reports through the
  // captured Shared record.
  auto on_pick = [shared](std::size_t row, editor::EditorState& state) {
    const auto& io = state.presets().io;
    // Row 0 exports the current preset as "<name>.preset"; row 1 exports every user preset as one
    // bank.
    if (row == 0) {
      if (io) {
        const auto [name, text] = state.current_preset_text();
        io->export_file(name + ".preset", text);
      }
    } else {
      std::pair<std::string, std::size_t> library{{}, 0};
      if (state.presets().store) {
        const auto store = state.presets().store->borrow();
        // export_library returns the bank text and the number of presets in it; with no store, the
        // count stays 0.
        library = quillframe::library::export_library(**store, state.presets().app);
      }
      if (library.second > 0 && io)
        io->export_file("User presets.presetbank", library.first);
      else if (library.second == 0)
        shared->borrow_mut()->done("No user presets to export", std::nullopt);
    }
    return Reply::close();
  };
  return std::make_unique<list::List>(export_menu_rect(),
                                      std::vector<std::string>{"This preset\u2026", "All user presets\u2026"},
                                      std::move(on_pick));
}

std::unique_ptr<list::List> PresetBrowser::folder_menu(const std::string& folder, std::size_t row, float ax,
                                                       float ay) const {
  const Place here = Place::user(folder);
  // The row rect, the confirm rect and whether this folder is the one being browsed are captured
  // when the menu opens; a rename of the browsed folder keeps it open afterwards.
  auto on_pick = [shared = shared_, folder, row_rect = place_row(row), confirm = confirm_rect(),
                  selected = place_ == here](std::size_t pick, editor::EditorState&) {
    if (pick == 0) return Reply::replace(folder_rename(shared, row_rect, folder, selected));
    return Reply::replace(folder_delete(shared, confirm, folder));
  };
  return menu({"Rename", "Delete"}, ax, ay, frame_w_, frame_h_, std::move(on_pick));
}

std::unique_ptr<list::List> PresetBrowser::preset_menu(const Entry& entry, std::size_t row, float ax,
                                                       float ay) const {
  // The menu's corner is computed for its three rows so that "Move to…" can open its own menu at
  // the same spot.
  const Rect at = menu_rect(ax, ay, 3, frame_w_, frame_h_);
  auto on_pick = [shared = shared_, entry, row_rect = preset_row(row), corner = std::array<float, 2>{at.x, at.y},
                  fw = frame_w_, fh = frame_h_, confirm = confirm_rect()](std::size_t pick, editor::EditorState&) {
    if (pick == 0) return Reply::replace(preset_rename(shared, row_rect, entry));
    if (pick == 1) return Reply::replace(move_menu(shared, corner[0], corner[1], entry, fw, fh));
    return Reply::replace(preset_delete(shared, confirm, entry));
  };
  return menu({"Rename", "Move to\u2026", "Delete"}, ax, ay, frame_w_, frame_h_, std::move(on_pick));
}

// --- Rename ------------------------------------------------------------------

std::unique_ptr<textfield::TextField> folder_rename(SharedCell shared, const Rect& rect, const std::string& folder,
                                                    bool select) {
  auto on_enter = [shared, folder, select](std::string_view text, editor::EditorState& state) {
    auto s = shared->borrow_mut();
    // On failure the error is reported and the field stays open for another try.
    const Status renamed = s->store->rename_folder(folder, text);
    if (!renamed) {
      s->done(renamed.error(), std::nullopt);
      return Reply::handled();  // the field stays for another try
    }
    // The store took the trimmed, validated name.
    const std::string now = *quillframe::presets::valid_folder_name(text);
    auto& place = state.presets().place;
    // If the renamed folder was the current preset's place, the session follows it to the new
    // name.
    if (place && *place == Place::user(folder)) place = Place::user(now);
    s->done(std::nullopt, select ? std::optional<Place>(Place::user(now)) : std::nullopt);
    return Reply::close();
  };
  return std::make_unique<textfield::TextField>(
      textfield::TextField(rect, folder, std::move(on_enter)).with_title("Folder Name"));
}

std::unique_ptr<textfield::TextField> preset_rename(SharedCell shared, const Rect& rect, const Entry& entry) {
  auto on_enter = [shared, entry](std::string_view text, editor::EditorState& state) {
    auto s = shared->borrow_mut();
    const Status renamed = s->store->rename(*entry.user_path(), text);
    if (!renamed) {
      s->done(renamed.error(), std::nullopt);
      return Reply::handled();
    }
    // Only the current preset's name changes; other entries pick up the new name when the browser
    // rebuilds its lists.
    if (is_current(state, entry.place, entry.name)) state.presets().name = *quillframe::presets::valid_name(text);
    s->done(std::nullopt, std::nullopt);
    return Reply::close();
  };
  return std::make_unique<textfield::TextField>(
      textfield::TextField(rect, entry.name, std::move(on_enter)).with_title("Preset Name"));
}

// --- Delete ------------------------------------------------------------------

std::unique_ptr<dialog::Confirm> folder_delete(SharedCell shared, const Rect& rect, const std::string& folder) {
  // Counts the folder's presets for the question: with 3 it reads "Delete "X" and its 3 presets?",
  // with 0 just "Delete "X"?".
  std::size_t n = 0;
  for (const auto& f : shared->borrow()->store->tree())
    if (f.name && *f.name == folder) {
      n = f.presets.size();
      break;
    }
  std::string question = n == 0   ? "Delete " + quoted(folder) + "?"
                         : n == 1 ? "Delete " + quoted(folder) + " and its preset?"
                                  : "Delete " + quoted(folder) + " and its " + std::to_string(n) + " presets?";
  auto on_confirm = [shared, folder](editor::EditorState& state) {
    auto s = shared->borrow_mut();
    const Status removed = s->store->remove_folder(folder);
    if (!removed) {
      s->done(removed.error(), std::nullopt);
    } else {
      auto& place = state.presets().place;
      // If the current preset lived in the deleted folder, its place is cleared; the confirm
      // closes whether or not the removal worked.
      if (place && *place == Place::user(folder)) place.reset();
      s->done("Deleted " + quoted(folder), std::nullopt);
    }
    return Reply::close();
  };
  return std::make_unique<dialog::Confirm>(rect, std::move(question), "Delete", std::move(on_confirm));
}

std::unique_ptr<dialog::Confirm> preset_delete(SharedCell shared, const Rect& rect, const Entry& entry) {
  auto on_confirm = [shared, entry](editor::EditorState& state) {
    auto s = shared->borrow_mut();
    const Status removed = s->store->remove(*entry.user_path());
    if (!removed) {
      s->done(removed.error(), std::nullopt);
    } else {
      // The sound stays as it is; only its file went.
      if (is_current(state, entry.place, entry.name)) state.presets().place.reset();
      s->done("Deleted " + quoted(entry.name), std::nullopt);
    }
    return Reply::close();
  };
  return std::make_unique<dialog::Confirm>(rect, "Delete " + quoted(entry.name) + "?", "Delete",
                                           std::move(on_confirm));
}

// --- Move --------------------------------------------------------------------

std::unique_ptr<list::List> move_menu(SharedCell shared, float ax, float ay, const Entry& entry, float frame_w,
                                      float frame_h) {
  // Every folder except the preset's current one is a destination, the user root included; the
  // root is shown as kRootName.
  std::vector<std::optional<std::string>> destinations;
  for (auto& f : shared->borrow()->store->tree())
    if (Place::user(f.name) != entry.place) destinations.push_back(std::move(f.name));
  std::vector<std::string> rows;
  rows.reserve(destinations.size());
  for (const auto& d : destinations) rows.push_back(d.value_or(std::string(kRootName)));
  auto on_pick = [shared, entry, destinations](std::size_t row, editor::EditorState& state) {
    // A row past the destinations just closes the menu.
    if (row >= destinations.size()) return Reply::close();
    const auto& to = destinations[row];
    auto s = shared->borrow_mut();
    const Status moved = s->store->move_to(*entry.user_path(), to);
    if (!moved) {
      s->done(moved.error(), std::nullopt);
    } else {
      // The current preset's place follows the move, and the browser is asked to open the
      // destination.
      if (is_current(state, entry.place, entry.name)) state.presets().place = user_of(to);
      s->done(std::nullopt, user_of(to));  // the browser follows the preset
    }
    return Reply::close();
  };
  return menu(std::move(rows), ax, ay, frame_w, frame_h, std::move(on_pick));
}

// --- Save as -----------------------------------------------------------------

std::unique_ptr<dialog::SaveAs> save_as_dialog(editor::EditorState& state, const Rect& rect,
                                               std::optional<std::string> folder) {
  auto setup = state.preset_setup();
  // Without a preset setup there is no store to save into, so no dialog is made.
  if (!setup) return nullptr;
  const std::string name = state.presets().name.value_or("New Preset");

  std::vector<std::string> folders;
  // Only named folders are listed; the root has no name here.
  for (auto& f : setup->first->tree())
    if (f.name) folders.push_back(std::move(*f.name));

  const auto& session = state.presets();
  std::optional<std::string> proposed;
  // The proposed folder comes first from the current preset's user place (which may be the root),
  // then from its category, then from the browsed-folder hint.
  if (const auto* user = session.place ? session.place->user_place() : nullptr) {
    proposed = user->folder;
  } else if (session.category) {
    // A random sound is offered the folder named like its flavour.
    const std::string& category = *session.category;
    // The category is matched to a folder by ASCII case-insensitive comparison; with no match it
    // is added as a new choice and the list is sorted again.
    const auto match = std::ranges::find_if(
        folders, [&](const std::string& f) { return quillframe_base::utf8::ascii_iequal(f, category); });
    if (match != folders.end()) {
      proposed = *match;
    } else {
      folders.push_back(category);
      quillframe::presets::sort_names(folders);
      proposed = category;
    }
  } else {
    proposed = std::move(folder);
  }

  const float fw = state.layout().size.w, fh = state.layout().size.h;
  const Rect dialog_rect = dialog::centred_over(kSaveAsW, kSaveAsH, rect, fw, fh);
  const Rect confirm_rect = dialog::centred_over(kConfirmW, kConfirmH, rect, fw, fh);
  dialog::OnSave on_save = [confirm_rect](std::string_view text, std::optional<std::string_view> chosen,
                                          editor::EditorState& st) -> Result<Reply> {
    // An invalid name is returned as an error, which leaves the dialog open with the message.
    auto valid = quillframe::presets::valid_name(text);
    if (!valid) return quillframe_base::err(valid.error());
    const std::string preset = std::move(*valid);
    const std::optional<std::string> in = chosen ? std::optional<std::string>(*chosen) : std::nullopt;
    // One write step serves both the direct save and the replace confirmation; it flashes "Saved"
    // only when the write worked.
    auto write = [preset, in](editor::EditorState& s) -> Status {
      Status written = s.write_user_preset(preset, in ? std::optional<std::string_view>(*in) : std::nullopt);
      if (written) s.flash_preset("Saved " + quoted(preset));
      return written;
    };
    auto now = st.preset_setup();
    // An existing preset with the same name and folder asks for confirmation first, and the dialog
    // is swapped for the confirm box.
    if (now && now->first->exists(quillframe::presets::PresetPath::create(in, preset))) {
      dialog::OnConfirm on_confirm = [write](editor::EditorState& s) mutable {
        if (Status written = write(s); !written) s.flash_preset(written.error());
        return Reply::close();
      };
      return Reply::replace(std::make_unique<dialog::Confirm>(confirm_rect, "Replace " + quoted(preset) + "?",
                                                              "Replace", std::move(on_confirm)));
    }
    // A failed direct write is returned as an error so the dialog stays open.
    if (Status written = write(st); !written) return quillframe_base::err(written.error());
    return Reply::close();
  };
  return std::make_unique<dialog::SaveAs>(dialog_rect, name, std::move(proposed), std::move(folders), fw, fh,
                                          std::move(on_save));
}

}  // namespace quillframe::browser
