// The preset browser's drawing: background, search field, close button, the
// two lists, the row dots, the status line, the footer buttons, the drag
// ghost and drop outline, and the frame, in that order.
#include "quillframe-core/paint.h"
#include "quillframe/browser.h"
#include "quillframe/theme.h"

namespace quillframe::browser {

namespace paint = quillframe_core::paint;

// Borrows the shared text renderer mutably for this one label call and draws `text` starting at
// the given x inside `rect`, so callers choose the alignment by choosing x.
void PresetBrowser::draw_text(Pixmap& target, std::string_view text, const Rect& rect, theme::Colour colour, float x,
                              const Transform& transform) const {
  auto renderer = lettering_.text->borrow_mut();
  dialog::label(*lettering_.face, *renderer, target, text, x, rect, colour, transform);
}

void PresetBrowser::draw(Pixmap& target, const Transform& transform) {
  // The scale is kept on each draw, and the hairline below is one device pixel in logical units:
  // at scale 2 it is 0.5 wide.
  scale_ = transform.scale();
  const theme::Theme t = theme::current();
  const float hairline = 1 / scale_;

  dialog::fill_rounded(target, rect_, t[theme::kFill], transform);

  search_.draw(target, transform);
  // The grey "Search" placeholder shows only while the field is empty, 8 units in from the field's
  // left edge.
  if (search_.text().empty()) {
    const Rect s = search_rect();
    draw_text(target, "Search", s, t[theme::kSecondaryText], s.x + 8, transform);
  }
  theme::draw_close(target, close_rect(), close_hover_, transform);

  places_.draw(target, transform);
  presets_.draw(target, transform);

  // The row dots are left out during a drag; move() repaints the hovered rows when a drag begins
  // so the old dots get cleared.
  if (!drag_) {
    // Dots appear only on rows that can take a menu: presets with a user path and user folder
    // rows, each 19 units in from the row's right edge and 9 down.
    if (user_entry(preset_hover_)) {
      const Rect r = preset_row(*preset_hover_);
      dialog::dots(target, t[theme::kText], transform, r.x + r.w - 19, r.y + 9);
    }
    if (user_folder_row(place_hover_)) {
      const Rect r = place_row(*place_hover_);
      dialog::dots(target, t[theme::kText], transform, r.x + r.w - 19, r.y + 9);
    }
  }

  // The browser's own message wins; the store's standing problem shows only when there is no
  // message.
  std::optional<std::string> status = message();
  if (!status) status = shared_->borrow()->store->problem();
  if (status) {
    const Rect s = status_rect();
    draw_text(target, *status, s, t[theme::kText], s.x + 6, transform);
  }

  const auto labels = footer_labels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Rect b = footer_button(i);
    if (footer_hover_ == i) dialog::fill_rounded(target, b, t[theme::kHover], transform);
    dialog::outline_in(target, b, t[theme::kOutline], transform, hairline);
    const float w = measure(labels[i]);
    // The label is centred in its button: for b.x 10, b.w 80 and a label 40 wide, it starts at 10
    // + 40 − 20 = 30.
    draw_text(target, labels[i], b, t[theme::kText], b.x + b.w / 2 - w / 2, transform);
  }

  if (drag_) {
    // While dragging, the row that would take the drop gets a 2-unit outline, and the ghost is
    // drawn after everything else except the frame so that it sits on top.
    if (const auto target_row = drop_target(*drag_))
      dialog::outline_in(target, place_row(target_row->first), kDropOutline, transform, 2);
    if (const auto ghost = ghost_rect(*drag_)) {
      dialog::fill_rounded(target, *ghost, t[theme::kFill], transform);
      dialog::outline_in(target, *ghost, t[theme::kOutline], transform, hairline);
      draw_text(target, drag_->entry.name, *ghost, t[theme::kText], ghost->x + 6, transform);
    }
  }

  // The frame comes last so that no fill drawn above can cover it.
  dialog::outline_in(target, rect_, t[theme::kOutline], transform, hairline);
}

}  // namespace quillframe::browser
