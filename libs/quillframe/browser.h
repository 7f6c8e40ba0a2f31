// The preset browser: a modal panel over the faceplate with a column of
// places (factory folders, the user's folders, a row that makes a new
// folder), a column of the presets in the selected place, a search field
// across the top, a close button, a status line and a row of footer buttons.
// A click loads a preset; user presets drag onto user folders; context menus
// rename, move and delete. The browser never writes the store itself: the
// menus, fields and dialogs it opens do, and report back through the Shared
// record, which the browser reads at its next update.
//
// The record and its geometry live in browser.cpp, input and refresh in
// browser_input.cpp, drawing in browser_draw.cpp, and the menus, dialogs and
// operations in browser_ops.cpp.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-core/geometry.h"
#include "quillframe-model/preset.h"
#include "quillframe/dialog.h"
#include "quillframe/lettering.h"
#include "quillframe/list.h"
#include "quillframe/panel.h"
#include "quillframe/place.h"
#include "quillframe/preset_io.h"
#include "quillframe/store.h"
#include "quillframe/text_field.h"
#include "quillframe/theme.h"

namespace quillframe::browser {

using panel::Rect;
using panel::Reply;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;
using quillframe_model::preset::FactoryPreset;

inline constexpr float kRowHeight = 18;
inline constexpr float kMenuWidth = 150;
inline constexpr float kConfirmW = 260, kConfirmH = 74;
inline constexpr float kSaveAsW = 280, kSaveAsH = 130;
// A press must travel further than this before a preset row drags.
inline constexpr float kDragThreshold = 4;
// The outline of the folder a dragged preset would drop into.
inline constexpr theme::Colour kDropOutline{226, 38, 46, 255};
// The root folder's name wherever the browser shows it.
inline constexpr std::string_view kRootName = "Uncategorised";

// One row of the places column.
struct PlaceRow {
  struct Heading { std::string_view text; };  // "FACTORY" or "USER"; dimmed, never a place
  struct NewFolder {};                         // "+ New Folder"
  std::variant<Heading, Place, NewFolder> row;

  const Place* place() const { return std::get_if<Place>(&row); }
  bool is_heading() const { return std::holds_alternative<Heading>(row); }
  // A named user folder: the rows that have a folder menu and take drops.
  const std::string* user_folder() const;
};

// One row of the presets column.
struct Entry {
  std::string name;
  Place place;

  // The store path of a user preset, when its folder and name make one.
  std::optional<presets::PresetPath> user_path() const;
};

// What the browser and the callbacks of the panels it opens share: the
// callbacks report here after the browser has handed control to them.
struct Shared {
  std::optional<std::string> message;  // the status message
  std::optional<Place> select;         // a place to switch to at the next refresh
  std::unique_ptr<presets::PresetStore> store;
  std::span<const FactoryPreset> factory;
  bool dirty = false;                  // the store or the message changed

  // The rows of the places column: "FACTORY" and its folders when there are
  // factory presets, "USER", the store's folders (root first), "+ New Folder".
  std::vector<PlaceRow> place_rows() const;
  // Sets the message, the place to select when one is given, and dirty.
  void done(std::optional<std::string> text, std::optional<Place> place);
};

using SharedCell = quillframe_base::Shared<Shared>;
using PickCell = quillframe_base::Shared<std::optional<std::size_t>>;

// "   {folder}" for a place, "   Uncategorised" for the user root, the
// heading as it is, "   + New Folder".
std::string place_label(const PlaceRow& row);
// The state's current place equals `place` and its current name `name`.
bool is_current(const editor::EditorState& state, const Place& place, std::string_view name);

// The editor state's current name, place and status, as the refresh last saw them.
struct Seen {
  std::optional<std::string> name;
  std::optional<Place> place;
  std::optional<std::string> status;
  friend bool operator==(const Seen&, const Seen&) = default;
};
Seen seen(const editor::EditorState& state);

// A menu of `rows` rows, 150 wide, at an anchor point inside the frame:
// left of the anchor's x within the frame, below the anchor unless that
// leaves the frame, then above it.
Rect menu_rect(float ax, float ay, std::size_t rows, float frame_w, float frame_h);

// A press that may become a drag, and a drag under way. Both keep the entry
// that was pressed, not its row: the lists may be rebuilt meanwhile (another
// writer, a refresh), and the drop moves the preset that was picked.
struct Press {
  Entry entry;
  quillframe_core::geom::Point at;
};
struct Drag {
  Entry entry;
  quillframe_core::geom::Point pointer;
};

class PresetBrowser final : public panel::Panel {
 public:
  // Over `store` (a SharedStore over the state's) and the factory list; the
  // initial place is the state's current one, else where its current name is
  // found, else the first factory folder, else the user root.
  PresetBrowser(Rect rect, std::unique_ptr<presets::PresetStore> store, std::span<const FactoryPreset> factory,
                const editor::EditorState& state);

  void rebuild_places();
  void rebuild_presets(const editor::EditorState& state);
  // Sets (none: clears) the status message.
  void say(std::optional<std::string> text);

  std::string entry_label(const Entry& entry) const;
  std::vector<std::string> place_labels() const;
  std::vector<std::string> preset_labels() const;

  // --- Geometry --------------------------------------------------------
  Rect places_rect() const;
  Rect presets_rect() const;
  Rect place_row(std::size_t i) const;
  Rect preset_row(std::size_t i) const;
  Rect search_rect() const;
  Rect close_rect() const;  // where the cross is drawn
  Rect close_zone() const;  // where it is hit
  Rect status_rect() const;
  std::vector<std::string> footer_labels() const;
  // Button i of footer_labels, measured at the last drawn scale.
  Rect footer_button(std::size_t i) const;
  Rect export_menu_rect() const;
  Rect confirm_rect() const;
  // The menu dots' zone of a row rectangle.
  static Rect dots_zone(const Rect& row);
  // The row of `places` or `presets` under a point, inside its row area.
  std::optional<std::size_t> place_at(float px, float py) const;
  std::optional<std::size_t> preset_at(float px, float py) const;
  std::optional<std::size_t> footer_at(float px, float py) const;

  // --- Drag and drop ---------------------------------------------------
  // The places row under the drag holding a user place other than the
  // entry's own: the row and the folder (none: the root).
  std::optional<std::pair<std::size_t, std::optional<std::string>>> drop_target(const Drag& drag) const;
  std::optional<Rect> ghost_rect(const Drag& drag) const;
  std::vector<Rect> drag_rects(const Drag& drag) const;

  // --- Input -----------------------------------------------------------
  Reply forward(const quillframe_core::input::RawEvent& event, editor::EditorState& state);
  Reply load(std::size_t index, editor::EditorState& state);

  // --- Menus and operations --------------------------------------------
  Reply save_as(editor::EditorState& state);
  std::unique_ptr<list::List> export_menu() const;
  std::unique_ptr<list::List> folder_menu(const std::string& folder, std::size_t row, float ax, float ay) const;
  std::unique_ptr<list::List> preset_menu(const Entry& entry, std::size_t row, float ax, float ay) const;
  // Runs footer button i.
  Reply footer(std::size_t i, editor::EditorState& state);

  // --- Drawing ---------------------------------------------------------
  // Size 11 text from x, centred vertically on `rect` and clipped to it.
  void draw_text(Pixmap& target, std::string_view text, const Rect& rect, theme::Colour colour, float x,
                 const Transform& transform) const;

  // --- Panel -----------------------------------------------------------
  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const Transform& transform) override;
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  std::optional<Rect> opaque() const override;
  bool takes_text() const override { return true; }
  panel::Refresh update(const editor::EditorState& state) override;

  // --- Reading ---------------------------------------------------------
  const Place& place() const { return place_; }
  const std::string& query() const { return query_; }
  const std::vector<PlaceRow>& rows() const { return rows_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const list::List& places() const { return places_; }
  const list::List& presets() const { return presets_; }
  const textfield::TextField& search() const { return search_; }
  const SharedCell& shared() const { return shared_; }
  std::optional<std::string> message() const;
  const std::optional<Drag>& drag() const { return drag_; }
  bool close_hover() const { return close_hover_; }
  std::optional<std::size_t> place_hover() const { return place_hover_; }
  std::optional<std::size_t> preset_hover() const { return preset_hover_; }
  std::optional<std::size_t> footer_hover() const { return footer_hover_; }

 private:
  textfield::TextField new_search() const;
  float measure(std::string_view text) const;
  Reply press(const quillframe_core::input::raw::Press& p, const quillframe_core::input::RawEvent& event,
              editor::EditorState& state);
  Reply release(const quillframe_core::input::RawEvent& event, editor::EditorState& state);
  Reply move(const quillframe_core::input::raw::Move& m, const quillframe_core::input::RawEvent& event,
             editor::EditorState& state);
  Reply key(const quillframe_core::input::raw::Key& k, const quillframe_core::input::RawEvent& event,
            editor::EditorState& state);
  // A user preset row with a valid path, or a named user folder row.
  const Entry* user_entry(std::optional<std::size_t> row) const;
  const std::string* user_folder_row(std::optional<std::size_t> row) const;
  // The visible part of a row for repainting.
  std::optional<Rect> visible(const list::List& list, const Rect& row) const;

  list::List places_;
  list::List presets_;
  std::optional<std::size_t> place_hover_;
  std::optional<std::size_t> preset_hover_;
  std::optional<std::size_t> footer_hover_;
  std::optional<Press> press_;
  std::optional<Drag> drag_;
  textfield::TextField search_;
  std::string query_;
  std::vector<PlaceRow> rows_;
  std::vector<Entry> entries_;
  Seen seen_;
  Place place_;
  SharedCell shared_;
  PickCell place_pick_;
  PickCell preset_pick_;
  tooltip::Lettering lettering_;
  Rect rect_;
  float frame_w_, frame_h_;
  std::shared_ptr<presets::PresetIo> io_;
  bool close_hover_ = false;
  bool can_share_ = false;
  float scale_ = 1;  // the device scale of the last draw, which text is measured at

  friend std::ostream& operator<<(std::ostream& os, const PresetBrowser& browser);
};

// "PresetBrowser { rect: .., place: .., query: .., entries: n, .. }".
std::ostream& operator<<(std::ostream& os, const PresetBrowser& browser);

// --- Panels the browser opens (browser_ops.cpp) ------------------------------

// An inline field over a folder row renaming the folder; `select` makes the
// browser select the renamed folder.
std::unique_ptr<textfield::TextField> folder_rename(SharedCell shared, const Rect& rect, const std::string& folder,
                                                    bool select);
std::unique_ptr<textfield::TextField> preset_rename(SharedCell shared, const Rect& rect, const Entry& entry);
std::unique_ptr<dialog::Confirm> folder_delete(SharedCell shared, const Rect& rect, const std::string& folder);
std::unique_ptr<dialog::Confirm> preset_delete(SharedCell shared, const Rect& rect, const Entry& entry);
// The folders a preset can move to: the root, then the named folders, less its own.
std::unique_ptr<list::List> move_menu(SharedCell shared, float ax, float ay, const Entry& entry, float frame_w,
                                      float frame_h);
// The save-as dialog centred over `rect`, proposing the current name and the
// current user folder, the random sound's flavour folder, or `folder`; none
// without a user store.
std::unique_ptr<dialog::SaveAs> save_as_dialog(editor::EditorState& state, const Rect& rect,
                                               std::optional<std::string> folder);

}  // namespace quillframe::browser
