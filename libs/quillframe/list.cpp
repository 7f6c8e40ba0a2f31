/*
 * Implements the pick list panel and two placement helpers. geometry() derives the row area,
 * content height and scroll bar from the rectangle, the row count and scroll_, and is recomputed
 * on every call, so hit tests, painting and input always agree with the current scroll. A press on
 * a row selects it and remembers it in pressed_, and the release picks only on that same row. A
 * press on the thumb starts a drag that move() turns into scroll.
 */
#include "quillframe/list.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/widget.h"
#include "quillframe/panel_paint.h"
#include "quillframe/theme.h"

namespace quillframe::list {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
namespace raw = quillframe_core::input::raw;
using panel::Reply;
using quillframe_core::cursor::CursorShape;
using quillframe_core::input::Key;

namespace {

constexpr float kInsetX = 1;        // row area to the list's left and right edges
constexpr float kInsetY = 3;        // row area to the top and bottom edges
constexpr float kBarFromRight = 8;  // bar x = right edge - 8
constexpr float kBarWidth = ScrollBar::kWidth;
constexpr float kTrackInset = 2;    // track to the view, above and below
constexpr float kMinThumb = 16;
constexpr float kPadding = 6;       // a list's height beyond its rows
constexpr float kFrameEdge = 2;     // a menu to the frame's edges
constexpr float kGlyphGap = 8;      // row area's left edge to the glyph or text
constexpr float kGlyphWidth = 18, kGlyphHeight = 12, kGlyphTop = 3;
constexpr float kTextAfterGlyph = 32;  // text offset from x + 1 with a glyph painter
constexpr float kCornerRadius = 3;
constexpr float kOpaqueInset = 3;


}  // namespace

// Thumb length is the view's share of the track, clamped to [16, track], and its top moves over
// the rest of the track in proportion to scroll / overflow. Example: view 100 and content 200 give
// track 96 and thumb 48, and scroll 50 of overflow 100 puts the top 24 below track_top. content
// must exceed view.h, as the last line divides by their difference.
ScrollBar ScrollBar::beside(float panel_right, const Rect& view, float content, float scroll) {
  ScrollBar b;
  b.x = panel_right - kBarFromRight;
  b.track_top = view.y + kTrackInset;
  b.track = view.h - 2 * kTrackInset;
  b.thumb = num::min(num::max(view.h * b.track / content, kMinThumb), b.track);
  b.thumb_top = b.track_top + (b.track - b.thumb) * scroll / (content - view.h);
  return b;
}

// Floors the rows that fit after the padding, at least 1, then caps the result at `rows`. Room 100
// gives floor(94 / 18) = 5, room 20 still gives 1, and rows 0 gives 0.
std::size_t rows_fitting(float room, std::size_t rows) {
  const float fit = num::max(std::floor((room - kPadding) / List::kRowHeight), 1.0f);
  return std::min(rows, num::sat_cast<std::size_t>(fit));
}

// x is clamped first against the frame's right (frame.w 400, width 100 and anchor.x 350 give 298),
// then against the left edge 2, which wins when the menu is wider than the frame.
Rect menu_rect(const Rect& anchor, float width, std::size_t rows, quillframe_core::geom::Size frame, MenuFit fit) {
  const auto height = [](std::size_t n) { return static_cast<float>(n) * List::kRowHeight + kPadding; };
  // NaN-ignoring min and max: a NaN anchor takes the bound.
  const float x = num::max(num::min(anchor.x, frame.w - kFrameEdge - width), kFrameEdge);
  const float below_top = anchor.y + anchor.h + fit.gap;
  if (fit.keeps_rows) {
    const float h = height(rows);
    // Placed above, a kept-rows menu is clamped to the frame's top edge and may then cover the
    // anchor.
    const float y = below_top + h <= frame.h - kFrameEdge ? below_top : num::max(anchor.y - fit.gap - h, kFrameEdge);
    return {x, y, width, h};
  }
  // Example: rows 10, worth_below 4, room_below 80 and room_above 200. Below, (80 − 6) / 18 floors
  // to 4, which reaches min(10, 4), so the menu opens below with height 4 × 18 + 6 = 78 despite
  // the larger room above.
  const float room_below = frame.h - kFrameEdge - below_top;
  const float room_above = anchor.y - fit.gap - kFrameEdge;
  const std::size_t fit_below = rows_fitting(room_below, rows);
  if (room_below >= room_above || fit_below >= std::min(rows, fit.worth_below))
    return {x, below_top, width, height(fit_below)};
  const float h = height(rows_fitting(room_above, rows));
  return {x, anchor.y - fit.gap - h, width, h};
}

// The floor of 1 keeps move()'s division finite when the thumb fills the track.
float ListGeometry::travel() const { return num::max(track - (thumb_bottom - thumb_top), 1.0f); }

List::List(Rect rect, std::vector<std::string> items, OnPick on_pick)
    : items_(std::move(items)),
      lettering_(tooltip::Lettering::shared()),
      on_pick_(std::move(on_pick)),
      rect_(rect) {}

List List::with_selected(std::size_t index) && {
  if (index < items_.size()) {
    selected_ = index;
    const ListGeometry g = geometry();
    // Puts the row's top (view − 18) / 2 below the view's top, clamped to the scroll range: view
    // 90 and index 10 give 180 − 36 = 144. The geometry only supplies view and max_scroll, which
    // do not depend on scroll_.
    scroll_ = num::clamp(kRowHeight * static_cast<float>(index) - (g.view - kRowHeight) / 2, 0.0f, g.max_scroll());
  }
  return std::move(*this);
}

List List::with_dimmed(std::vector<bool> dimmed) && {
  dimmed_ = std::move(dimmed);
  return std::move(*this);
}

List List::with_glyph(SharedGlyph glyph) && {
  glyph_ = std::move(glyph);
  return std::move(*this);
}

void List::fill(Pixmap& target, const Rect& rect, Color colour, const Transform& transform) {
  // The negated comparisons also reject NaN sizes.
  if (!(rect.w > 0) || !(rect.h > 0)) return;
  paint::fill_rect(target, rect, paint::Paint::solid(colour), transform);
}

ListGeometry List::geometry() const {
  const auto [x, y, w, h] = rect_;
  ListGeometry g;
  g.rows = {x + kInsetX, y + kInsetY, w - 2 * kInsetX, h - 2 * kInsetY};
  g.view = g.rows.h;
  g.content = kRowHeight * static_cast<float>(items_.size());
  g.overflow = g.content - g.view;
  g.bar = g.overflow > 0;
  g.row_width = w - 2 * kInsetX;
  if (g.bar) {
    const ScrollBar bar = ScrollBar::beside(x + w, g.rows, g.content, scroll_);
    g.bar_x = bar.x;
    g.track_top = bar.track_top;
    g.track = bar.track;
    // The thumb is rounded to whole pixels here, so press() tests exactly the thumb that draw()
    // paints.
    g.thumb_top = num::round(bar.thumb_top);
    g.thumb_bottom = num::round(g.thumb_top + bar.thumb);
    // Rows then end at x + w − 9, which is bar_x − 1, the same edge where row_at stops taking
    // rows.
    g.row_width = w - 10;
  }
  return g;
}

std::optional<std::size_t> List::row_at(float px, float py) const {
  const ListGeometry g = geometry();
  if (!g.rows.contains(px, py)) return std::nullopt;
  // The bar's press zone starts one pixel left of the bar: rows end there.
  if (g.bar && px >= g.bar_x - 1) return std::nullopt;
  // Example: py 40 below the area's top at scroll 10 gives floor(50 / 18) = 2. The r >= 0 test
  // also rejects NaN.
  const float r = std::floor((py - g.rows.y + scroll_) / kRowHeight);
  const auto row = num::sat_cast<std::size_t>(r);
  if (!(r >= 0) || row >= items_.size()) return std::nullopt;
  return row;
}

std::optional<Rect> List::row_box(std::size_t row, float width) const {
  const ListGeometry g = geometry();
  const float t = g.rows.y + kRowHeight * static_cast<float>(row) - scroll_;
  // Clips the row to the row area: at scroll 28 row 1 starts 10 above the top, so only its lower 8
  // pixels are boxed.
  const float top = num::max(t, g.rows.y);
  const float bottom = num::min(t + kRowHeight, g.rows.y + g.rows.h);
  if (!(bottom > top)) return std::nullopt;
  return Rect{g.rows.x, top, width, bottom - top};
}

// Paint order is the rounded fill, then each visible row's highlight, glyph and text, then the
// bar, and the outline stroke last. The outline is inset by half a device pixel, so a stroke one
// device pixel wide stays within rect_.
void List::draw(Pixmap& target, const Transform& transform) {
  const float s = transform.scale();
  const float d = 1.0f / s;  // one device pixel
  const theme::Theme colours = theme::current();
  const ListGeometry g = geometry();
  const auto [x, y, w, h] = rect_;

  const auto outline = quillframe_core::widget::rounded_rect({x + d / 2, y + d / 2, w - d, h - d}, kCornerRadius);
  if (outline)
    paint::fill_path(target, *outline, paint::Paint::solid(paint_colour(colours, theme::kFill)),
                     paint::FillRule::Winding, transform);

  const quillframe_text::LineMetrics m = lettering_.face->line_metrics(kTextSize);
  const float rows_bottom = g.rows.y + g.rows.h;
  const quillframe_text::ClipBox clip{g.rows.x, g.rows.y, g.rows.x + g.row_width, rows_bottom};
  const float text_x = x + kInsetX + (glyph_ ? kTextAfterGlyph : kGlyphGap);

  // Starts at the row holding the view's top (scroll 40 starts at row 2) and stops at the first
  // row whose top is not above the area's bottom. Partly visible rows are kept inside by the text
  // clip and row_box.
  for (auto i = num::sat_cast<std::size_t>(std::floor(scroll_ / kRowHeight)); i < items_.size(); ++i) {
    const float t = g.rows.y + kRowHeight * static_cast<float>(i) - scroll_;
    if (!(t < rows_bottom)) break;
    if (selected_ == i || hover_ == i) {
      if (auto box = row_box(i, g.row_width))
        fill(target, *box, paint_colour(colours, selected_ == i ? theme::kSelection : theme::kHover), transform);
    }
    const Color colour = paint_colour(colours, dimmed(i) ? theme::kSecondaryText : theme::kText);
    // A glyph is painted only when its whole 12-pixel height lies inside the row area.
    if (glyph_ && t + kGlyphTop >= g.rows.y && t + kGlyphTop + kGlyphHeight <= rows_bottom)
      (*glyph_)(target, {x + kInsetX + kGlyphGap, t + kGlyphTop, kGlyphWidth, kGlyphHeight}, i, colour, transform);
    // Borrowed per row: a glyph painter may draw text with the same lettering.
    lettering_.text->borrow_mut()->draw_clipped(target, items_[i], {*lettering_.face, colour, kTextSize}, transform,
                                                text_x, t + (kRowHeight + m.ascent + m.descent) / 2, clip);
  }

  if (g.bar) {
    fill(target, {g.bar_x, g.track_top, kBarWidth, g.track}, paint_colour(colours, theme::kScrollTrack), transform);
    fill(target, {g.bar_x, g.thumb_top, kBarWidth, g.thumb_bottom - g.thumb_top},
         paint_colour(colours, theme::kScrollThumb), transform);
  }

  if (outline) {
    paint::Stroke stroke;
    stroke.width = d;
    stroke.miter_limit = 4;
    paint::stroke_path(target, *outline, paint::Paint::solid(paint_colour(colours, theme::kOutline)), stroke,
                       transform);
  }
}

CursorShape List::cursor(float x, float y) const {
  return row_at(x, y) ? CursorShape::PointingHand : CursorShape::Arrow;
}

std::optional<Rect> List::opaque() const {
  // The 3 inset equals the corner radius, which keeps the rounded corners out of the opaque area;
  // a list too small for it has none.
  if (!(rect_.w > 2 * kOpaqueInset) || !(rect_.h > 2 * kOpaqueInset)) return std::nullopt;
  return Rect{rect_.x + kOpaqueInset, rect_.y + kOpaqueInset, rect_.w - 2 * kOpaqueInset,
              rect_.h - 2 * kOpaqueInset};
}

float List::clamp_scroll(float s) const {
  if (std::isnan(s)) return scroll_;
  return num::clamp(s, 0.0f, geometry().max_scroll());
}

Reply List::input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) {
  if (const auto* p = std::get_if<raw::Press>(&event.kind)) return press(p->pos.x, p->pos.y);
  if (const auto* r = std::get_if<raw::Release>(&event.kind)) return release(r->pos.x, r->pos.y, state);
  if (const auto* m = std::get_if<raw::Move>(&event.kind)) return move(m->pos.x, m->pos.y);
  if (const auto* w = std::get_if<raw::Wheel>(&event.kind)) {
    // One wheel unit scrolls one row, and a positive delta.y scrolls up. When the scroll is
    // already at that end nothing changes and the event is ignored.
    const float next = clamp_scroll(scroll_ - kRowHeight * w->delta.y);
    if (next == scroll_) return Reply::ignored();
    scroll_ = next;
    return Reply::handled();
  }
  if (const auto* k = std::get_if<raw::Key>(&event.kind)) {
    // An empty list ignores keys, which keeps n − 1 in key() from wrapping.
    if (!k->pressed || items_.empty()) return Reply::ignored();
    return key(k->key, state);
  }
  return Reply::ignored();
}

Reply List::press(float px, float py) {
  const ListGeometry g = geometry();
  if (g.bar) {
    const bool on_thumb = px >= g.bar_x && px < g.bar_x + kBarWidth && py >= g.thumb_top && py < g.thumb_bottom;
    // The zone runs from one pixel left of the bar to the panel's right edge (bar_x + 8), over the
    // row area's height.
    const bool in_bar_zone = px >= g.bar_x - 1 && px < g.bar_x + kBarFromRight && py >= g.rows.y &&
                             py < g.rows.y + g.rows.h;
    if (on_thumb || in_bar_zone) {
      // The bar never acts on a row: a row pressed before (by another
      // button still held) cannot be picked by a later release.
      pressed_.reset();
      if (on_thumb) {
        drag_ = Drag{py, scroll_};
      } else {
        // A track press pages towards the pointer by the view less one row: view 90 pages 72.
        const float page = g.view - kRowHeight;
        scroll_ = clamp_scroll(py < g.thumb_top ? scroll_ - page : scroll_ + page);
      }
      return Reply::handled();
    }
  }
  if (const auto row = row_at(px, py)) {
    pressed_ = *row;
    selected_ = *row;
    return Reply::handled();
  }
  pressed_.reset();
  return Reply::ignored();
}

// A release always ends a drag without picking. Otherwise pressed_ is cleared whatever happens,
// and the pick runs only when the release lands on the pressed row, so leaving the row before
// releasing cancels it.
Reply List::release(float px, float py, editor::EditorState& state) {
  if (drag_) {
    drag_.reset();
    return Reply::handled();
  }
  const auto p = std::exchange(pressed_, std::nullopt);
  if (p && row_at(px, py) == p) return on_pick_(*p, state);
  return Reply::ignored();
}

Reply List::move(float px, float py) {
  if (drag_) {
    const ListGeometry g = geometry();
    quillframe_base::check(g.bar, "dragging implies a bar");
    // Example: overflow 200, track 96 and thumb 40 give travel 56, so dragging 28 pixels down
    // scrolls by 100.
    scroll_ = clamp_scroll(drag_->scroll + (py - drag_->pointer_y) * g.overflow / g.travel());
    return Reply::handled();
  }
  const auto next = row_at(px, py);
  if (next == hover_) return Reply::ignored();
  const auto old = std::exchange(hover_, next);
  // Only the old and new hover rows are repainted, each across the row area's full width.
  std::vector<Rect> boxes;
  const float width = rect_.w - 2 * kInsetX;
  for (const auto& row : {old, next})
    if (row)
      if (auto box = row_box(*row, width)) boxes.push_back(*box);
  return Reply::repaint(std::move(boxes));
}

Reply List::key(const Key& key, editor::EditorState& state) {
  const std::size_t n = items_.size();
  const ListGeometry g = geometry();
  // A page is the number of rows wholly in view, at least 1: view 90 gives 5.
  const auto page = num::max(std::floor(g.view / kRowHeight), 1.0f);
  const auto page_rows = num::sat_cast<std::size_t>(page);
  const auto s = selected_;
  std::size_t next = 0;
  switch (key.code) {
    case Key::Enter:
      if (!s) return Reply::ignored();
      return on_pick_(*s, state);
    // Without a selection every move key selects row 0. With one, moves stop at the first and last
    // rows, so PageUp by 5 from row 2 gives 0.
    case Key::ArrowUp: next = s ? (*s > 0 ? *s - 1 : 0) : 0; break;
    case Key::ArrowDown: next = s ? std::min(*s + 1, n - 1) : 0; break;
    case Key::Home: next = 0; break;
    case Key::End: next = n - 1; break;
    case Key::PageUp: next = s ? (*s > page_rows ? *s - page_rows : 0) : 0; break;
    case Key::PageDown: next = s ? std::min(*s + page_rows, n - 1) : 0; break;
    default: return Reply::ignored();
  }
  selected_ = next;
  scroll_into_view(next);
  return Reply::handled();
}

void List::scroll_into_view(std::size_t row) {
  const ListGeometry g = geometry();
  const float top = kRowHeight * static_cast<float>(row);
  // A row above the view becomes the top row, and a row below it is brought up to the bottom edge.
  // Example: view 90 and row 10 (top 180) at scroll 0 scroll to 180 + 18 − 90 = 108.
  if (scroll_ > top)
    scroll_ = num::min(top, g.max_scroll());
  else if (top + kRowHeight > scroll_ + g.view)
    scroll_ = num::clamp(top + kRowHeight - g.view, 0.0f, g.max_scroll());
}

std::ostream& operator<<(std::ostream& os, const List& list) {
  const Rect& r = list.rect_;
  os << "List { rect: Rect { x: " << r.x << ", y: " << r.y << ", w: " << r.w << ", h: " << r.h
     << " }, items: " << list.items_.size() << ", scroll: " << list.scroll_ << ", selected: ";
  if (list.selected_)
    os << *list.selected_;
  else
    os << "none";
  return os << ", .. }";
}

}  // namespace quillframe::list
