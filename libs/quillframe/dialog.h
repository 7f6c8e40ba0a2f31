// The drawing routines the editor's panels share (rounded boxes, outlines,
// labels, buttons, a three-dot mark, centring a box over an anchor) and two
// modal dialogs: SaveAs, which asks for a preset name and a folder, and
// Confirm, which asks to confirm an action. Both end in a row of two
// buttons, "Cancel" at the left and the action at the right. Colours are the
// current theme's, read at draw time; text is size 11 in the shared
// lettering.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-base/result.h"
#include "quillframe-text/face.h"
#include "quillframe-text/text.h"
#include "quillframe/lettering.h"
#include "quillframe/panel.h"
#include "quillframe/text_field.h"
#include "quillframe/theme.h"

namespace quillframe::dialog {

using panel::Rect;
using panel::Reply;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

inline constexpr float kRadius = 3;

// --- Shared painters -----------------------------------------------------

// The rounded rectangle of radius 3 on `rect`, filled.
void fill_rounded(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform);
// That rounded rectangle inset by width / 2, stroked with `width` (miter
// limit 4, butt caps), so the line lies inside `rect`.
void outline_in(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform, float width);
// outline_in in the theme's outline colour, one device pixel wide.
void outline(Pixmap& target, const Rect& rect, const Transform& transform);
// Text at size 11 starting at x, its line centred on `rect` vertically,
// clipped to `rect`.
void label(const quillframe_text::Face& face, quillframe_text::Text& renderer, Pixmap& target, std::string_view text,
           float x, const Rect& rect, theme::Colour colour, const Transform& transform);
// A button: the selection colour when primary, the hover colour over it when
// hovered, an inner outline and the label centred.
void button(const quillframe_text::Face& face, quillframe_text::Text& renderer, Pixmap& target, std::string_view text,
            const Rect& rect, bool hovered, bool primary, const Transform& transform);
// Three dots of radius 1.2, 4 apart, centred on (cx, cy).
void dots(Pixmap& target, theme::Colour colour, const Transform& transform, float cx, float cy);
// A width x height box centred over the anchor, kept 2 inside the frame
// (at 2 when it is larger than the frame), at whole coordinates.
Rect centred_over(float width, float height, const Rect& anchor, float frame_w, float frame_h);

// --- The button row --------------------------------------------------------

inline constexpr std::size_t kCancel = 0;
inline constexpr std::size_t kAction = 1;
inline constexpr float kButtonW = 72;
inline constexpr float kButtonH = 22;
inline constexpr float kButtonGap = 6;
inline constexpr float kButtonMargin = 10;  // to the dialog's right and bottom edges

// Button i (kCancel, kAction) of a dialog at `dialog`.
Rect button_rect(const Rect& dialog, std::size_t i);
// The button under a point (half-open boxes), if any.
std::optional<std::size_t> button_at(const Rect& dialog, float x, float y);

// --- SaveAs ----------------------------------------------------------------

// The save action: the name, the chosen folder (none: the root) and the
// editor state. A reply closes or replaces the dialog; an error message is
// shown in the dialog, which stays open.
using OnSave =
    panel::Action<quillframe_base::Result<Reply>(std::string_view, std::optional<std::string_view>, editor::EditorState&)>;

class SaveAs final : public panel::Panel {
 public:
  // The name field's title for a host text prompt, and the root's row.
  static constexpr std::string_view kTitle = "Save Preset As";
  static constexpr std::string_view kRoot = "Uncategorised";
  static constexpr float kRowH = 18;
  static constexpr std::size_t kVisibleRows = 8;

  // The name field holds the whole initial name, selected; `frame_w` and
  // `frame_h` are the editor frame's size, for placing the folder list.
  SaveAs(Rect rect, std::string_view name, std::optional<std::string> folder, std::vector<std::string> folders,
         float frame_w, float frame_h, OnSave on_save);

  // Runs the save action with the name and folder: its reply, or Handled
  // with the error message shown.
  Reply save(editor::EditorState& state);
  // The folder chooser: "Uncategorised", then the folders, the chosen one
  // selected and centred; a pick sets the folder and closes the list.
  std::unique_ptr<panel::Panel> folder_list();
  // Where the folder list of `rows` rows goes: below the folder box, else
  // above it, else at the frame's top.
  Rect folder_list_rect(std::size_t rows) const;

  const textfield::TextField& name() const { return name_; }
  textfield::TextField& name() { return name_; }
  std::optional<std::string> folder() const { return *folder_->borrow(); }
  const std::optional<std::string>& error() const { return error_; }
  std::optional<std::size_t> hover() const { return hover_; }

  // The zones of the dialog, from its rectangle.
  Rect name_rect() const;
  Rect folder_box() const;

  // Panel.
  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const Transform& transform) override;
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  std::optional<Rect> opaque() const override;
  bool takes_text() const override { return !name_.asked(); }
  Reply poll(editor::EditorState& state) override;

 private:
  std::optional<std::size_t> hover_;
  textfield::TextField name_;
  std::vector<std::string> folders_;
  std::optional<std::string> error_;
  // Shared with the folder list's pick action while the list is open.
  quillframe_base::Shared<std::optional<std::string>> folder_;
  OnSave on_save_;
  tooltip::Lettering lettering_;
  Rect rect_;
  float frame_w_, frame_h_;
  bool asked_ = false;
};

// "SaveAs { name: .., folder: .., .. }".
std::ostream& operator<<(std::ostream& os, const SaveAs& dialog);

// --- Confirm ---------------------------------------------------------------

using OnConfirm = panel::Action<Reply(editor::EditorState&)>;

class Confirm final : public panel::Panel {
 public:
  Confirm(Rect rect, std::string message, std::string confirm_label, OnConfirm on_confirm);

  const std::string& message() const { return message_; }
  const std::string& confirm_label() const { return confirm_label_; }
  std::optional<std::size_t> hover() const { return hover_; }

  // Panel.
  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const Transform& transform) override;
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  std::optional<Rect> opaque() const override;

 private:
  std::optional<std::size_t> hover_;
  std::string message_;
  std::string confirm_label_;
  OnConfirm on_confirm_;
  tooltip::Lettering lettering_;
  Rect rect_;
};

// "Confirm { message: .., .. }".
std::ostream& operator<<(std::ostream& os, const Confirm& dialog);

}  // namespace quillframe::dialog
