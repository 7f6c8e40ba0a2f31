/*
 * Implements the drawing helpers that panels share and the two modal dialogs built on them. SaveAs
 * and Confirm place their two buttons with button_rect, hit-test them with button_at, and record
 * the button under the pointer in hover_ through track_hover. Each dialog reads the current theme
 * when it draws. SaveAs shares its folder choice with the folder list it opens through a shared
 * cell, so a pick in the list is seen by the dialog's next draw or save. Replies tell the host
 * whether to repaint, close, or open another panel.
 */
#include "quillframe/dialog.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "quillframe-base/numeric.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/widget.h"
#include "quillframe/editor_state.h"
#include "quillframe/list.h"
#include "quillframe/panel_paint.h"

namespace quillframe::dialog {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
namespace input = quillframe_core::input;
using quillframe_core::cursor::CursorShape;

namespace {

// Indexes the current theme by one of the slot constants, such as theme::kOutline.
theme::Colour themed(std::size_t i) { return theme::current()[i]; }

// Repaint of the buttons the hover left and entered; Ignored when it stayed.
Reply track_hover(std::optional<std::size_t>& hover, const Rect& dialog, float x, float y) {
  const std::optional<std::size_t> now = button_at(dialog, x, y);
  // Comparing the optionals means that moving inside one button, or outside both, asks for no
  // repaint at all.
  if (now == hover) return Reply::ignored();
  std::vector<Rect> rects;
  // At most two rects are returned: the button left, so its hover fill is cleared, and the button
  // entered; moving straight from Cancel onto the action button gives both.
  if (hover) rects.push_back(button_rect(dialog, *hover));
  if (now) rects.push_back(button_rect(dialog, *now));
  hover = now;
  return Reply::repaint(std::move(rects));
}

CursorShape button_cursor(const Rect& dialog, float x, float y) {
  // Only the two buttons show a pointing hand; the rest of the dialog keeps the arrow.
  return button_at(dialog, x, y) ? CursorShape::PointingHand : CursorShape::Arrow;
}

std::optional<Rect> inset_opaque(const Rect& r) {
  // The inset of 3 equals kRadius, which leaves the corner arcs out of the opaque region; a rect 6
  // or less across has no opaque part.
  if (!(r.w > 6 && r.h > 6)) return std::nullopt;
  return Rect{r.x + 3, r.y + 3, r.w - 6, r.h - 6};
}

// Only the key-down of Enter counts, so its release does not act a second time.
bool pressed_enter(const input::raw::Key& k) { return k.pressed && k.key.code == input::Key::Enter; }

}  // namespace

// --- Painters --------------------------------------------------------------

void fill_rounded(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform) {
  // Nothing is drawn when rounded_rect yields no path.
  if (auto path = quillframe_core::widget::rounded_rect(rect, kRadius))
    paint::fill_path(target, *path, paint::Paint::solid(paint_colour(colour)), paint::FillRule::Winding, transform);
}

void outline_in(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform, float width) {
  const float h = width / 2;
  // The stroke is centred on an inset path, so it stays inside rect: with width 1 the path starts
  // 0.5 in and is 1 smaller each way.
  auto path = quillframe_core::widget::rounded_rect({rect.x + h, rect.y + h, rect.w - width, rect.h - width}, kRadius);
  if (!path) return;
  paint::Stroke stroke;
  stroke.width = width;
  stroke.miter_limit = 4;
  stroke.cap = paint::LineCap::Butt;
  paint::stroke_path(target, *path, paint::Paint::solid(paint_colour(colour)), stroke, transform);
}

void outline(Pixmap& target, const Rect& rect, const Transform& transform) {
  // Dividing by the scale makes the line one device pixel wide at any zoom.
  outline_in(target, rect, themed(theme::kOutline), transform, 1 / transform.scale());
}

void label(const quillframe_text::Face& face, quillframe_text::Text& renderer, Pixmap& target, std::string_view text,
           float x, const Rect& rect, theme::Colour colour, const Transform& transform) {
  const quillframe_text::LineMetrics m = face.line_metrics(kTextSize);
  // The line is centred on rect by adding half of ascent plus descent to the rect's middle; the
  // sum is taken in double and narrowed to float only when it is passed on.
  const double baseline = double{rect.y} + double{rect.h} / 2 + (double{m.ascent} + double{m.descent}) / 2;
  renderer.draw_clipped(target, text, {face, paint_colour(colour), kTextSize}, transform, x, static_cast<float>(baseline),
                        quillframe_text::ClipBox{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h});
}

void button(const quillframe_text::Face& face, quillframe_text::Text& renderer, Pixmap& target, std::string_view text,
            const Rect& rect, bool hovered, bool primary, const Transform& transform) {
  const theme::Theme t = theme::current();
  const float s = transform.scale();
  // The primary fill goes first so that the hover fill, when present, is painted over it.
  if (primary) fill_rounded(target, rect, t[theme::kSelection], transform);
  if (hovered) fill_rounded(target, rect, t[theme::kHover], transform);
  outline_in(target, rect, t[theme::kOutline], transform, 1 / s);
  const float w = renderer.width(face, text, kTextSize, s);
  // The text is centred by its measured width: in a button at x 140 and 72 wide, a 30-wide label
  // starts at 140 + 36 - 15 = 161.
  label(face, renderer, target, text, rect.x + rect.w / 2 - w / 2, rect, t[theme::kText], transform);
}

void dots(Pixmap& target, theme::Colour colour, const Transform& transform, float cx, float cy) {
  paint::PathBuilder b;
  // The dot centres sit at cx - 4, cx and cx + 4, and all three go into one path that is filled
  // once.
  for (const float dx : {-4.0f, 0.0f, 4.0f}) b.push_circle(cx + dx, cy, 1.2f);
  if (auto path = std::move(b).finish())
    paint::fill_path(target, *path, paint::Paint::solid(paint_colour(colour)), paint::FillRule::Winding, transform);
}

Rect centred_over(float width, float height, const Rect& anchor, float frame_w, float frame_h) {
  // With an anchor at x 100 and 40 wide, a 200-wide box gives 120 - 100 = 20, which is kept within
  // [2, frame_w - 202]; when frame_w is 150 the upper bound falls below 2, max lifts it to 2, and
  // the box sits at x 2.
  const float x = num::clamp(anchor.x + anchor.w / 2 - width / 2, 2.0f, num::max(frame_w - 2 - width, 2.0f));
  const float y = num::clamp(anchor.y + anchor.h / 2 - height / 2, 2.0f, num::max(frame_h - 2 - height, 2.0f));
  // Only the position is rounded; the width and height are left as given.
  return {num::round(x), num::round(y), width, height};
}

Rect button_rect(const Rect& dialog, std::size_t i) {
  const float k = static_cast<float>(i);
  // For a dialog at x 0 and 300 wide, Cancel (i 0) lies at 300 - 10 - 144 - 6 = 140 and the action
  // (i 1) at 300 - 10 - 72 = 218, leaving a 6 gap between them and a 10 margin at the right; both
  // lie at y = h - 32.
  return {dialog.x + dialog.w - kButtonMargin - (2 - k) * kButtonW - (1 - k) * kButtonGap,
          dialog.y + dialog.h - kButtonMargin - kButtonH, kButtonW, kButtonH};
}

std::optional<std::size_t> button_at(const Rect& dialog, float x, float y) {
  // Because the boxes are half-open, the 6-wide gap between the buttons hits neither of them.
  for (const std::size_t i : {kCancel, kAction})
    if (button_rect(dialog, i).contains(x, y)) return i;
  return std::nullopt;
}

// --- SaveAs ----------------------------------------------------------------

SaveAs::SaveAs(Rect rect, std::string_view name, std::optional<std::string> folder, std::vector<std::string> folders,
               float frame_w, float frame_h, OnSave on_save)
    : name_(textfield::TextField({rect.x + 62, rect.y + 10, rect.w - 72, 20}, name,
                                 [](std::string_view, editor::EditorState&) { return Reply::ignored(); })
                .with_title(std::string(kTitle))),
      folders_(std::move(folders)),
      folder_(quillframe_base::make_shared_cell<std::optional<std::string>>(std::move(folder))),
      on_save_(std::move(on_save)),
      lettering_(tooltip::Lettering::shared()),
      rect_(rect),
      frame_w_(frame_w),
      frame_h_(frame_h) {}

Rect SaveAs::name_rect() const { return name_.rect(); }

// The box lines up with the name field, from x + 62 to 10 short of the right edge, one 28-pixel
// row below it.
Rect SaveAs::folder_box() const { return {rect_.x + 62, rect_.y + 38, rect_.w - 72, 20}; }

Reply SaveAs::save(editor::EditorState& state) {
  // The folder is copied locally, so the string_view passed to on_save_ points into storage that
  // lives through the call.
  const std::string name = name_.text();
  const std::optional<std::string> folder = this->folder();
  quillframe_base::Result<Reply> result =
      on_save_(name, folder ? std::optional<std::string_view>(*folder) : std::nullopt, state);
  if (result) return std::move(result).value();
  // On failure the message is kept for draw to show, and the dialog stays open.
  error_ = result.error();
  return Reply::handled();
}

Rect SaveAs::folder_list_rect(std::size_t rows) const {
  // The list shows at most 8 rows plus 6 of padding: 20 folders give 8 x 18 + 6 = 150.
  const float h = static_cast<float>(std::min(rows, kVisibleRows)) * kRowH + 6;
  float y = 2;
  // The list goes below the folder box when it fits 2 above the frame's bottom, else above the box
  // when it ends over y 2, else it is pinned at y 2.
  if (rect_.y + 59 + h <= frame_h_ - 2) {
    y = rect_.y + 59;
  } else if (rect_.y + 37 - h > 2) {
    y = rect_.y + 37 - h;
  }
  return {rect_.x + 62, y, rect_.w - 72, h};
}

std::optional<Rect> SaveAs::opaque() const { return inset_opaque(rect_); }

CursorShape SaveAs::cursor(float x, float y) const { return button_cursor(rect_, x, y); }

void SaveAs::draw(Pixmap& target, const Transform& transform) {
  const theme::Theme t = theme::current();
  // Outlines use 1 / scale, which is one device pixel.
  const float d = 1 / transform.scale();
  const Rect& r = rect_;
  fill_rounded(target, r, t[theme::kFill], transform);
  outline_in(target, r, t[theme::kOutline], transform, d);

  const quillframe_text::Face& face = *lettering_.face;
  label(face, *lettering_.text->borrow_mut(), target, "Name", r.x + 10, {r.x + 10, r.y + 10, 52, 20},
        t[theme::kSecondaryText], transform);
  // The field borrows the shared renderer itself.
  name_.draw(target, transform);

  // This borrow is taken only after the name field has drawn, so it never overlaps the borrow the
  // field takes itself.
  auto renderer = lettering_.text->borrow_mut();
  label(face, *renderer, target, "Folder", r.x + 10, {r.x + 10, r.y + 38, 52, 20}, t[theme::kSecondaryText],
        transform);
  const Rect box = folder_box();
  outline_in(target, box, t[theme::kOutline], transform, d);
  const std::optional<std::string> chosen = folder();
  // With no folder chosen, the root's text kRoot is shown.
  label(face, *renderer, target, chosen ? std::string_view(*chosen) : kRoot, box.x + 6, box, t[theme::kText],
        transform);

  // The chevron sits 10 in from the box's right edge and halfway down its 20 height.
  const float cx = box.x + box.w - 10, cy = box.y + 10;
  paint::PathBuilder chevron;
  chevron.move_to(cx - 3, cy - 1.5f);
  chevron.line_to(cx, cy + 1.5f);
  chevron.line_to(cx + 3, cy - 1.5f);
  if (auto path = std::move(chevron).finish()) {
    paint::Stroke stroke;
    stroke.width = 1.2f;
    stroke.cap = paint::LineCap::Round;
    stroke.join = paint::LineJoin::Miter;
    stroke.miter_limit = 4;
    paint::stroke_path(target, *path, paint::Paint::solid(paint_colour(t[theme::kSecondaryText])), stroke, transform);
  }

  // The error's width stops short of the button row: it ends at r.x + w - 164, 4 before Cancel at
  // r.x + w - 160.
  if (error_)
    label(face, *renderer, target, *error_, r.x + 10, {r.x + 10, r.y + r.h - 32, r.w - 174, 22}, t[theme::kText],
          transform);
  button(face, *renderer, target, "Cancel", button_rect(r, kCancel), hover_ == kCancel, false, transform);
  button(face, *renderer, target, "Save", button_rect(r, kAction), hover_ == kAction, true, transform);
}

Reply SaveAs::input(const input::RawEvent& event, editor::EditorState& state) {
  const Rect& r = rect_;
  if (const auto* p = std::get_if<input::raw::Press>(&event.kind)) {
    const float px = p->pos.x, py = p->pos.y;
    // This x band is the one shared by the name field and the folder box, from x + 62 to 10 short
    // of the right edge.
    if (r.x + 62 <= px && px < r.x + r.w - 10) {
      if (r.y + 10 <= py && py < r.y + 30) {
        // When the field has not been asked, the press goes to it as a normal text edit; otherwise
        // the press calls ask on the field and is consumed.
        if (!name_.asked()) return name_.input(event, state);
        name_.ask(state);
        return Reply::handled();
      }
      // The folder box opens the folder list as its own panel over the dialog.
      if (r.y + 38 <= py && py < r.y + 58) return Reply::open(folder_list());
    }
    // A press anywhere else in the dialog is consumed, so it does not reach the panels underneath.
    if (const auto b = button_at(r, px, py)) return *b == kCancel ? Reply::close() : save(state);
    return Reply::handled();
  }
  if (const auto* m = std::get_if<input::raw::Move>(&event.kind)) {
    Reply hover = track_hover(hover_, r, m->pos.x, m->pos.y);
    // The hover repaint is chained with the field's own reply, so the field still sees every move.
    return std::move(hover).and_then(name_.input(event, state));
  }
  if (const auto* k = std::get_if<input::raw::Key>(&event.kind)) {
    // Enter saves from wherever the focus is, without going through the field.
    if (pressed_enter(*k)) return save(state);
    return name_.input(event, state);
  }
  if (std::holds_alternative<input::raw::Release>(event.kind)) return name_.input(event, state);
  return Reply::ignored();
}

Reply SaveAs::poll(editor::EditorState& state) {
  // asked_ is set only once ask succeeds, so an ask that fails is tried again on the next poll.
  if (!asked_) {
    if (!name_.ask(state)) return Reply::ignored();
    asked_ = true;
  }
  if (!name_.has_prompt()) return Reply::ignored();
  const std::optional<prompt::Answer> answer = name_.answered();
  // A dismissal leaves the dialog open, edited in place.
  if (!answer || std::holds_alternative<prompt::Dismissed>(*answer)) return Reply::ignored();
  return save(state);
}

std::unique_ptr<panel::Panel> SaveAs::folder_list() {
  std::vector<std::string> rows;
  rows.reserve(folders_.size() + 1);
  // The root row comes first, so folders_[i] appears at row i + 1.
  rows.emplace_back(kRoot);
  rows.insert(rows.end(), folders_.begin(), folders_.end());
  const Rect at = folder_list_rect(rows.size());

  std::size_t selected = 0;
  if (const std::optional<std::string> chosen = folder()) {
    const auto found = std::find(folders_.begin(), folders_.end(), *chosen);
    // A chosen folder that is not in folders_ leaves the root row selected.
    if (found != folders_.end()) selected = 1 + static_cast<std::size_t>(found - folders_.begin());
  }
  // The lambda holds the shared cell and its own copy of the folders, so it does not depend on the
  // dialog's storage; when the cell is already borrowed, try_borrow_mut fails and the pick is not
  // stored.
  auto pick = [cell = folder_, folders = folders_](std::size_t row, editor::EditorState&) {
    std::optional<std::string> picked;
    // Row 0, or any row past the folders, clears the folder back to the root.
    if (row > 0 && row <= folders.size()) picked = folders[row - 1];
    if (auto slot = cell->try_borrow_mut()) **slot = std::move(picked);
    return Reply::close();
  };
  return std::make_unique<list::List>(list::List(at, std::move(rows), std::move(pick)).with_selected(selected));
}

std::ostream& operator<<(std::ostream& os, const SaveAs& dialog) {
  // A missing folder prints as None and a chosen one as Some("name").
  os << "SaveAs { name: \"" << dialog.name().text() << "\", folder: ";
  if (const auto f = dialog.folder()) {
    os << "Some(\"" << *f << "\")";
  } else {
    os << "None";
  }
  return os << ", .. }";
}

// --- Confirm ---------------------------------------------------------------

Confirm::Confirm(Rect rect, std::string message, std::string confirm_label, OnConfirm on_confirm)
    : message_(std::move(message)),
      confirm_label_(std::move(confirm_label)),
      on_confirm_(std::move(on_confirm)),
      lettering_(tooltip::Lettering::shared()),
      rect_(rect) {}

std::optional<Rect> Confirm::opaque() const { return inset_opaque(rect_); }

CursorShape Confirm::cursor(float x, float y) const { return button_cursor(rect_, x, y); }

void Confirm::draw(Pixmap& target, const Transform& transform) {
  const theme::Theme t = theme::current();
  const Rect& r = rect_;
  fill_rounded(target, r, t[theme::kFill], transform);
  outline_in(target, r, t[theme::kOutline], transform, 1 / transform.scale());
  auto renderer = lettering_.text->borrow_mut();
  const quillframe_text::Face& face = *lettering_.face;
  label(face, *renderer, target, message_, r.x + 10, {r.x + 10, r.y + 10, r.w - 20, 18}, t[theme::kText], transform);
  button(face, *renderer, target, "Cancel", button_rect(r, kCancel), hover_ == kCancel, false, transform);
  button(face, *renderer, target, confirm_label_, button_rect(r, kAction), hover_ == kAction, true, transform);
}

Reply Confirm::input(const input::RawEvent& event, editor::EditorState& state) {
  if (const auto* p = std::get_if<input::raw::Press>(&event.kind)) {
    const auto b = button_at(rect_, p->pos.x, p->pos.y);
    if (!b) return Reply::handled();
    // The confirm action's reply is returned as it is, so the action decides whether the dialog
    // closes.
    return *b == kCancel ? Reply::close() : on_confirm_(state);
  }
  if (const auto* m = std::get_if<input::raw::Move>(&event.kind)) return track_hover(hover_, rect_, m->pos.x, m->pos.y);
  // Enter runs the action even when the pointer is not over its button.
  if (const auto* k = std::get_if<input::raw::Key>(&event.kind); k && pressed_enter(*k)) return on_confirm_(state);
  return Reply::ignored();
}

std::ostream& operator<<(std::ostream& os, const Confirm& dialog) {
  return os << "Confirm { message: \"" << dialog.message() << "\", .. }";
}

}  // namespace quillframe::dialog
