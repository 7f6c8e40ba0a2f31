/*
 * Lays out a grid of parameter cells, draws it, and turns pointer events into parameter edits. The
 * constructor collects the distinct parameters the cells refer to. refresh copies their model
 * values into seen_, comparing bits, and also stores each row's flag and dynamic text; it returns
 * the rows that changed, which update clips to the body for repaint. Drawing reads only seen_,
 * flags_ and texts_, so the screen shows what refresh last took. Presses toggle, reset, start a
 * drag, run an action or open a menu. Moves drive the drag or track hover, release ends the drag,
 * and the wheel nudges a value or scrolls.
 */
#include "quillframe/table.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/widget.h"
#include "quillframe/dropdown.h"
#include "quillframe/editor_state.h"
#include "quillframe/panel_paint.h"

namespace quillframe::table {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
namespace raw = quillframe_core::input::raw;
using panel::Reply;
using quillframe_core::cursor::CursorShape;
using quillframe_model::param::Taper;

namespace {

constexpr float kBorder = 1;
constexpr float kHeaderHeight = 20;
constexpr float kTextInset = 6;        // cell edge to its text
constexpr float kValueTextInset = 4;   // cell edge to a value's text
constexpr float kGlyphTextInset = 32;  // cell edge to a glyph choice's text
constexpr float kCloseSide = 20;       // hit box; the cross is drawn in 16 x 16
constexpr float kCloseDrawn = 16;
constexpr float kHoverGrow = 2;        // hovered cells repaint this much beyond their edges
constexpr float kFineDrag = 0.1f;      // with shift
constexpr float kWheelStep = 0.01f, kFineWheelStep = 0.001f;
constexpr std::size_t kMenuRows = 10;
constexpr float kMenuWidth = 100, kGlyphMenuWidth = 130;
constexpr float kMenuGap = 1;          // menu to the anchor cell
constexpr float kCornerRadius = 3;

// Header titles: a fixed grey, quieter than the secondary text colour.
constexpr theme::Colour kTitleColour{141, 141, 146, 255};
// The track of a value cell's bar.
constexpr theme::Colour kValueTrack{255, 255, 255, 22};

// Rounds to the device pixel grid for scale s: with s = 2, 10.3 becomes round(20.6) / 2 = 10.5.
float snap(float v, float s) { return num::round(v * s) / s; }

const char* cell_name(const Cell& c) {
  // Entries follow the order of the Cell variant's alternatives, because index() picks the entry.
  // Choice and EditedChoice both print as "Choice".
  static constexpr const char* kNames[] = {"Label", "Toggle", "Choice", "Choice", "GlyphChoice", "Value", "Action",
                                           "Flag"};
  return kNames[c.index()];
}

}  // namespace

std::optional<ParamIndex> param_of(const Cell& cell) {
  return std::visit(
      [](const auto& c) -> std::optional<ParamIndex> {
        // Any alternative with a param member yields it; Label, Action and Flag give nullopt.
        if constexpr (requires { c.param; })
          return c.param;
        else
          return std::nullopt;
      },
      cell);
}

std::ostream& operator<<(std::ostream& os, const Cell& cell) {
  os << cell_name(cell);
  if (const auto* l = std::get_if<cell::Label>(&cell)) return os << "(\"" << l->text << "\")";
  if (const auto* a = std::get_if<cell::Action>(&cell)) return os << "(\"" << a->label << "\")";
  if (const auto p = param_of(cell)) return os << "(" << *p << ")";
  return os;
}

std::ostream& operator<<(std::ostream& os, const Row& row) {
  os << "Row { cells: [";
  for (std::size_t i = 0; i < row.cells.size(); ++i) os << (i ? ", " : "") << row.cells[i];
  return os << "] }";
}

Table::Table(Rect rect, std::vector<Column> columns, std::vector<Row> rows, const editor::EditorState& state)
    : rect_(rect),
      columns_(std::move(columns)),
      rows_(std::move(rows)),
      specs_(state.model().specs()),
      lettering_(tooltip::Lettering::shared()) {
  // seen_ starts as NaN, whose bits match no ordinary float, so the first refresh marks every
  // watched parameter as changed.
  seen_.assign(specs_.size(), NAN);
  for (const Row& row : rows_)
    for (const Cell& c : row.cells)
      if (const auto p = param_of(c)) {
        // Parameter indexes from cells are later used without checks in seen_ and specs_, so an
        // index out of range stops here.
        quillframe_base::check(*p < specs_.size(), "a table cell refers to a parameter past the parameter table");
        // Duplicates are skipped by a linear search, and watched_ keeps the order in which
        // parameters are first seen.
        if (std::find(watched_.begin(), watched_.end(), *p) == watched_.end()) watched_.push_back(*p);
      }
  // Fills seen_, flags_ and texts_ before the first draw.
  refresh(state.model());
}

// Rvalue-qualified so it chains on a temporary, as in Table(...).with_closable(true).
Table Table::with_closable(bool closable) && {
  closable_ = closable;
  return std::move(*this);
}

// Normalizes the value last taken by refresh, not the model's current value.
float Table::normalized(ParamIndex param) const { return specs_[param].normalize(seen_[param]); }

std::vector<std::size_t> Table::refresh(const Model& model) {
  // rows_ does not change after construction, so these resizes only grow the vectors on the first
  // call, with flags false and texts empty.
  flags_.resize(rows_.size(), false);
  texts_.resize(rows_.size());
  std::vector<bool> changed(specs_.size(), false);
  for (const ParamIndex p : watched_) {
    const float v = model.value(p);
    // Compares bits, not floats: 0.0 against -0.0 counts as a change, while a NaN that is
    // unchanged does not mark the row again on every refresh.
    if (num::bits(v) != num::bits(seen_[p])) {
      changed[p] = true;
      seen_[p] = v;
    }
  }
  std::vector<std::size_t> redraw;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const Row& row = rows_[r];
    const bool flag = row.flag ? row.flag(model) : false;
    std::optional<std::string> text = row.text ? row.text(model) : std::nullopt;
    // A row is dirty when its flag or text differs from last time or when any parameter in its
    // cells changed. A row whose only Value cell watches parameter 3 redraws only when changed[3]
    // is set.
    bool dirty = flag != flags_[r] || text != texts_[r];
    for (const Cell& c : row.cells)
      if (const auto p = param_of(c)) dirty |= changed[*p];
    flags_[r] = flag;
    texts_[r] = std::move(text);
    if (dirty) redraw.push_back(r);
  }
  return redraw;
}

panel::Refresh Table::update(const editor::EditorState& state) {
  const std::vector<std::size_t> rows = refresh(state.model());
  // With no rows to redraw, update asks for no repaint at all.
  if (rows.empty()) return {panel::Refresh::Nothing{}};
  std::vector<Rect> rects;
  for (const std::size_t r : rows)
    if (auto box = limited_to_body(row_rect(r))) rects.push_back(*box);
  return {panel::Refresh::Rects{std::move(rects)}};
}

// --- Geometry --------------------------------------------------------------

Rect Table::body() const {
  return {rect_.x + kBorder, rect_.y + kBorder + kHeaderHeight, rect_.w - 2 * kBorder,
          rect_.h - 2 * kBorder - kHeaderHeight};
}

Rect Table::close_box() const {
  // A 20 by 20 square at the header's right end, inside the border.
  return {rect_.x + rect_.w - kBorder - kCloseSide, rect_.y + kBorder, kCloseSide, kCloseSide};
}

float Table::max_scroll() const {
  // For example, 12 rows make 240 pixels of content; in a body 179 tall, scrolling stops at 61.
  // When the rows fit, the limit is 0.
  return num::max(0.0f, kRowHeight * static_cast<float>(rows_.size()) - body().h);
}

Rect Table::row_rect(std::size_t row) const {
  const Rect b = body();
  // Scrolling moves rows up, so a row may start above the body; callers clip with limited_to_body.
  return {b.x, b.y + kRowHeight * static_cast<float>(row) - scroll_, b.w, kRowHeight};
}

Rect Table::cell_rect(std::size_t row, std::size_t column) const {
  float cx = rect_.x + kBorder;
  // x is the sum of the widths of the earlier columns. A column past the end gets width 0 at the
  // right edge of the last column.
  for (std::size_t c = 0; c < column && c < columns_.size(); ++c) cx += columns_[c].width;
  const float cw = column < columns_.size() ? columns_[column].width : 0;
  return {cx, row_rect(row).y, cw, kRowHeight};
}

std::optional<std::pair<std::size_t, std::size_t>> Table::cell_at(float px, float py) const {
  const Rect b = body();
  if (!b.contains(px, py)) return std::nullopt;
  // Rows count from the body's top plus the scroll. With the body at y 21, scroll 30 and py 45,
  // (45 - 21 + 30) / 20 = 2.7 gives row 2.
  const float r = std::floor((py - b.y + scroll_) / kRowHeight);
  const auto row = num::sat_cast<std::size_t>(r);
  // The negated test also rejects NaN, and the sat_cast result is used only once r is known to be
  // non-negative.
  if (!(r >= 0) || row >= rows_.size()) return std::nullopt;
  float cx = rect_.x + kBorder;
  // The loop is also limited by the row's own cell count, so a short row has no hit area past its
  // last cell.
  for (std::size_t c = 0; c < columns_.size() && c < rows_[row].cells.size(); ++c) {
    if (px >= cx && px < cx + columns_[c].width) return std::pair{row, c};
    cx += columns_[c].width;
  }
  return std::nullopt;
}

std::optional<Rect> Table::limited_to_body(const Rect& r) const {
  const Rect b = body();
  const float top = num::max(r.y, b.y);
  const float bottom = num::min(r.y + r.h, b.y + b.h);
  // Only the vertical span is clipped, and x and w pass through. The negated tests also reject
  // NaN.
  if (!(bottom > top) || !(r.w > 0)) return std::nullopt;
  return Rect{r.x, top, r.w, bottom - top};
}

// --- Drawing ---------------------------------------------------------------

void Table::fill(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform) {
  // The negated comparisons skip NaN sizes as well as empty ones.
  if (!(rect.w > 0) || !(rect.h > 0)) return;
  paint::fill_rect(target, rect, paint::Paint::solid(paint_colour(colour)), transform);
}

void Table::text(Pixmap& target, std::string_view line, const Rect& rect, float x, theme::Colour colour,
                 const quillframe_text::ClipBox& clip, const Transform& transform) const {
  const quillframe_text::LineMetrics m = lettering_.face->line_metrics(kTextSize);
  // The drawn area is the rectangle intersected with the clip box. If the intersection is empty,
  // nothing is drawn.
  const quillframe_text::ClipBox box{num::max(rect.x, clip.left), num::max(rect.y, clip.top),
                                     num::min(rect.x + rect.w, clip.right), num::min(rect.y + rect.h, clip.bottom)};
  if (!(box.right > box.left) || !(box.bottom > box.top)) return;
  // Takes a mutable borrow of the shared text renderer for the length of the draw call.
  lettering_.text->borrow_mut()->draw_clipped(target, line, {*lettering_.face, paint_colour(colour), kTextSize},
                                              transform, x, rect.y + rect.h / 2 + (m.ascent + m.descent) / 2, box);
}

// Draws in this order: background, header titles, header rule, close cross, visible rows, scroll
// bar, then the outline stroke last so it sits on top.
void Table::draw(Pixmap& target, const Transform& transform) {
  const float s = transform.scale();
  // d is one device pixel in logical units: at scale 2 it is 0.5.
  const float d = 1.0f / s;
  const theme::Theme t = theme::current();
  const auto [x, y, w, h] = rect_;
  const Rect b = body();
  const float body_bottom = b.y + b.h;

  // The outline is inset by half a device pixel so that its stroke, d wide, lands on whole device
  // pixels.
  const auto outline = quillframe_core::widget::rounded_rect({x + d / 2, y + d / 2, w - d, h - d}, kCornerRadius);
  if (outline)
    paint::fill_path(target, *outline, paint::Paint::solid(paint_colour(t[theme::kFill])), paint::FillRule::Winding,
                     transform);

  // Header.
  const quillframe_text::ClipBox header_clip{x + kBorder, y + kBorder, x + w - kBorder, y + kBorder + kHeaderHeight};
  float cx = x + kBorder;
  for (const Column& c : columns_) {
    text(target, c.title, {cx, y + kBorder, c.width, kHeaderHeight}, cx + kTextInset, kTitleColour, header_clip,
         transform);
    cx += c.width;
  }
  // A rule one device pixel tall just above the body separates the header from the rows.
  fill(target, {x + kBorder, b.y - d, w - 2 * kBorder, d}, t[theme::kOutline], transform);
  if (closable_)
    theme::draw_close(target, {x + w - 3 - kCloseDrawn, y + 3, kCloseDrawn, kCloseDrawn}, close_hover_, transform);

  // Rows.
  for (auto r = num::sat_cast<std::size_t>(std::floor(scroll_ / kRowHeight)); r < rows_.size(); ++r) {
    const float top = row_rect(r).y;
    if (!(top < body_bottom)) break;
    // Dynamic text takes precedence over the flag when choosing the row's colour.
    const theme::Colour colour = texts_[r]          ? t[theme::kDynamicText]
                                 : flags_[r]        ? t[theme::kSecondaryText]
                                                    : t[theme::kText];
    for (std::size_t c = 0; c < rows_[r].cells.size() && c < columns_.size(); ++c) {
      const Cell& cell = rows_[r].cells[c];
      const Rect box = cell_rect(r, c);
      // Labels and flags take no input, so they never show the hover fill.
      const bool inert = std::holds_alternative<cell::Label>(cell) || std::holds_alternative<cell::Flag>(cell);
      if (!inert && hovered_ == std::pair{r, c})
        if (auto lit = limited_to_body(box)) fill(target, *lit, t[theme::kHover], transform);
      draw_cell(target, transform, cell, r, box, colour);
    }
  }

  // Scroll bar, its thumb on the device pixel grid.
  const float content = kRowHeight * static_cast<float>(rows_.size());
  // A scroll bar appears only when the rows are taller than the body.
  if (content > b.h) {
    const list::ScrollBar bar = list::ScrollBar::beside(x + w, b, content, scroll_);
    const float width = list::ScrollBar::kWidth;
    fill(target, {bar.x, bar.track_top, width, bar.track}, t[theme::kScrollTrack], transform);
    // The thumb's two ends are snapped separately so that both edges land on device pixels.
    const float thumb_top = snap(bar.thumb_top, s);
    const float thumb_bottom = snap(bar.thumb_top + bar.thumb, s);
    fill(target, {bar.x, thumb_top, width, thumb_bottom - thumb_top}, t[theme::kScrollThumb], transform);
  }

  if (outline) {
    paint::Stroke stroke;
    stroke.width = d;
    stroke.miter_limit = 4;
    paint::stroke_path(target, *outline, paint::Paint::solid(paint_colour(t[theme::kOutline])), stroke, transform);
  }
}

void Table::draw_cell(Pixmap& target, const Transform& transform, const Cell& cell, std::size_t row,
                      const Rect& box, theme::Colour colour) const {
  const float s = transform.scale();
  const theme::Theme t = theme::current();
  const Rect b = body();
  const float body_bottom = b.y + b.h;
  const quillframe_text::ClipBox clip{b.x, b.y, b.x + b.w, body_bottom};
  const float top = box.y;
  // within requires the whole vertical span inside the body. Pieces that are partly outside, such
  // as the toggle box, glyph and chevron, are skipped, while bars and text are clipped instead.
  const auto within = [&](float from, float to) { return from >= b.y && to <= body_bottom; };

  if (const auto* l = std::get_if<cell::Label>(&cell)) {
    text(target, l->text, box, box.x + kTextInset, colour, clip, transform);
  } else if (const auto* tg = std::get_if<cell::Toggle>(&cell)) {
    const Rect square{box.x + box.w / 2 - 5, top + 5, 10, 10};
    if (!within(square.y, square.y + square.h)) return;
    if (auto path = quillframe_core::widget::rounded_rect(square, 2)) {
      // Filled when the shown value is at least 0.5, the same threshold press uses to decide which
      // way to flip.
      if (seen_[tg->param] >= 0.5f)
        paint::fill_path(target, *path, paint::Paint::solid(paint_colour(t[theme::kSelection])),
                         paint::FillRule::Winding, transform);
      paint::Stroke stroke;
      stroke.width = 1;
      stroke.miter_limit = 4;
      paint::stroke_path(target, *path, paint::Paint::solid(paint_colour(colour)), stroke, transform);
    }
  } else if (const auto* v = std::get_if<cell::Value>(&cell)) {
    const ParamSpec& spec = specs_[v->param];
    const Rect bar{box.x + kTextInset, top + 4, box.w - 2 * kTextInset, 12};
    if (auto area = limited_to_body(bar)) {
      fill(target, *area, kValueTrack, transform);
      // Bipolar bars fill from the middle. With base 0.5, a value of 0.8 fills from 0.5 to 0.8 of
      // the width, and 0.2 fills from 0.2 to 0.5.
      const float base =
          spec.taper.kind == Taper::Kind::Bipolar || spec.taper.kind == Taper::Kind::BipolarExp ? 0.5f : 0.0f;
      const float value = normalized(v->param);
      const float left = snap(bar.x + num::min(base, value) * bar.w, s);
      const float right = snap(bar.x + num::max(base, value) * bar.w, s);
      // left and right come from the unclipped bar, while y and h come from the clipped area.
      fill(target, {left, area->y, right - left, area->h}, t[theme::kSelection], transform);
    }
    text(target, spec.format(seen_[v->param]), box, box.x + kValueTextInset, colour, clip, transform);
  } else if (const auto* a = std::get_if<cell::Action>(&cell)) {
    // The label's measured width centres it in the cell.
    const float width = lettering_.text->borrow_mut()->width(*lettering_.face, a->label, kTextSize, s);
    text(target, a->label, box, box.x + box.w / 2 - width / 2, colour, clip, transform);
  } else if (std::holds_alternative<cell::Flag>(cell)) {
    if (texts_[row]) text(target, *texts_[row], box, box.x + kTextInset, colour, clip, transform);
  } else if (const auto p = param_of(cell)) {  // the choice forms
    const ParamSpec& spec = specs_[*p];
    float text_x = box.x + kTextInset;
    if (const auto* g = std::get_if<cell::GlyphChoice>(&cell)) {
      const Rect glyph_box{box.x + kTextInset, top + 3, 21, 14};
      if (g->glyph && within(glyph_box.y, glyph_box.y + glyph_box.h)) {
        // The glyph of the current choice is the one its menu row shows.
        const std::size_t index = num::sat_cast<std::size_t>(num::max(num::round(seen_[*p] - spec.min), 0.0f));
        (*g->glyph)(target, glyph_box, index, paint_colour(colour), transform);
      }
      // The text moves past the glyph area even when no glyph is drawn.
      text_x = box.x + kGlyphTextInset;
    }
    text(target, spec.format(seen_[*p]), box, text_x, colour, clip, transform);
    // The chevron sits 8 pixels from the cell's right edge and is drawn only when its whole height
    // is inside the body.
    if (within(top + 7.5f, top + 12.5f)) {
      const float m = box.x + box.w - 8;
      paint::PathBuilder chevron;
      chevron.move_to(m - 2.5f, top + 8.75f);
      chevron.line_to(m, top + 11.25f);
      chevron.line_to(m + 2.5f, top + 8.75f);
      if (auto path = std::move(chevron).finish()) {
        paint::Stroke stroke;
        stroke.width = 1.2f;
        stroke.cap = paint::LineCap::Round;
        stroke.join = paint::LineJoin::Miter;
        stroke.miter_limit = 4;
        paint::stroke_path(target, *path, paint::Paint::solid(paint_colour(colour)), stroke, transform);
      }
    }
  }
}

// --- Input -----------------------------------------------------------------

CursorShape Table::cursor(float x, float y) const {
  // Matches what press does: a hand over the close box and clickable cells, a horizontal resize
  // cursor over values, and an arrow elsewhere.
  if (closable_ && close_box().contains(x, y)) return CursorShape::PointingHand;
  const auto at = cell_at(x, y);
  if (!at) return CursorShape::Arrow;
  const Cell& c = rows_[at->first].cells[at->second];
  if (std::holds_alternative<cell::Label>(c) || std::holds_alternative<cell::Flag>(c))
    return CursorShape::Arrow;
  if (std::holds_alternative<cell::Value>(c)) return CursorShape::ResizeHorizontal;
  return CursorShape::PointingHand;
}

Reply Table::input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) {
  if (const auto* p = std::get_if<raw::Press>(&event.kind)) return press(*p, state);
  if (const auto* m = std::get_if<raw::Move>(&event.kind)) return move(*m, state);
  if (std::holds_alternative<raw::Release>(event.kind)) {
    if (!drag_) return Reply::ignored();
    // The parameter is read before drag_ is reset, and edit_end closes the edit_begin made by
    // press.
    const ParamIndex p = drag_->param;
    drag_.reset();
    state.edit_end(p);
    return Reply::handled();
  }
  if (const auto* w = std::get_if<raw::Wheel>(&event.kind)) return wheel(*w, state);
  return Reply::ignored();
}

Reply Table::press(const raw::Press& p, editor::EditorState& state) {
  if (closable_ && close_box().contains(p.pos.x, p.pos.y)) return Reply::close();
  const auto at = cell_at(p.pos.x, p.pos.y);
  if (!at) return Reply::ignored();
  const Row& row = rows_[at->first];
  const Cell& c = row.cells[at->second];
  if (const auto* tg = std::get_if<cell::Toggle>(&c)) {
    // The flip reads the model's current value, not seen_, so it acts on the latest value even
    // before a refresh.
    state.edit_once_plain(tg->param, state.model().value(tg->param) >= 0.5f ? 0.0f : 1.0f);
    return Reply::handled();
  }
  if (const auto* v = std::get_if<cell::Value>(&c)) {
    // A press with command resets through edit_reset and starts no drag.
    if (p.mods.command) {
      state.edit_reset(v->param);
    } else {
      state.edit_begin(v->param);
      // Stores the normalized value and pointer x at the press; move measures every step from
      // these.
      drag_ = Drag{v->param, state.model().get_normalized(v->param), p.pos.x};
    }
    return Reply::handled();
  }
  // An Action without a function ignores the press.
  if (const auto* a = std::get_if<cell::Action>(&c)) return a->action ? a->action(state) : Reply::ignored();
  if (std::holds_alternative<cell::Label>(c) || std::holds_alternative<cell::Flag>(c)) return Reply::ignored();

  // The choice forms.
  const ParamIndex param = *param_of(c);
  EditFn edit;
  list::SharedGlyph glyph;
  if (const auto* e = std::get_if<cell::EditedChoice>(&c)) edit = e->edit;
  if (const auto* g = std::get_if<cell::GlyphChoice>(&c)) glyph = g->glyph;
  std::vector<bool> dimmed;
  // dimmed gets one entry per menu label, or stays empty when the row has no dimmed function.
  if (row.dimmed) {
    const std::size_t labels = dropdown::labels_of(specs_[param]).size();
    for (std::size_t i = 0; i < labels; ++i) dimmed.push_back(row.dimmed(state.model(), param, i));
  }
  // The menu is anchored at the pressed cell and placed inside the layout's size.
  return Reply::open(std::make_unique<list::List>(
      menu(state, param, cell_rect(at->first, at->second), state.layout().size, edit, glyph, std::move(dimmed))));
}

Reply Table::move(const raw::Move& m, editor::EditorState& state) {
  if (drag_) {
    const float k = m.mods.shift ? kFineDrag : 1.0f;
    // With 300 pixels for the full range, starting at 0.4 and moving 60 pixels right gives 0.6, or
    // 0.42 with shift. The result is clamped to the range 0 to 1.
    const float v = num::clamp(drag_->start + (m.pos.x - drag_->pointer_x) / kDragPixels * k, 0.0f, 1.0f);
    if (!std::isnan(v)) state.edit_set_normalized(drag_->param, v);
    return Reply::ignored();  // the next sync repaints the row
  }
  std::vector<Rect> rects;
  // The grown rectangles cover the hover fill's reach beyond the cell's edges.
  const auto grown = [](const Rect& r) {
    return Rect{r.x - kHoverGrow, r.y - kHoverGrow, r.w + 2 * kHoverGrow, r.h + 2 * kHoverGrow};
  };
  const bool over_close = closable_ && close_box().contains(m.pos.x, m.pos.y);
  // The close box is repainted only when its hover state flips.
  if (over_close != close_hover_) {
    close_hover_ = over_close;
    rects.push_back(close_box());
  }
  const auto next = cell_at(m.pos.x, m.pos.y);
  // Both the cell that lost hover and the one that gained it are repainted. The list of rectangles
  // may be empty.
  if (next != hovered_) {
    if (hovered_) rects.push_back(grown(cell_rect(hovered_->first, hovered_->second)));
    if (next) rects.push_back(grown(cell_rect(next->first, next->second)));
    hovered_ = next;
  }
  return Reply::repaint(std::move(rects));
}

Reply Table::wheel(const raw::Wheel& w, editor::EditorState& state) {
  if (const auto at = cell_at(w.pos.x, w.pos.y)) {
    if (const auto* v = std::get_if<cell::Value>(&rows_[at->first].cells[at->second])) {
      if (!(w.delta.y != 0)) return Reply::ignored();  // no direction (or NaN)
      // Only the sign of delta.y is used: each event steps 0.01, or 0.001 with shift.
      const float step = (w.mods.shift ? kFineWheelStep : kWheelStep) * (w.delta.y > 0 ? 1.0f : -1.0f);
      state.edit_once_normalized(v->param, num::clamp(state.model().get_normalized(v->param) + step, 0.0f, 1.0f));
      return Reply::handled();
    }
  }
  // Anywhere other than a value cell, the wheel scrolls, and a NaN delta is ignored.
  if (std::isnan(w.delta.y)) return Reply::ignored();
  // Each unit of delta scrolls one row: 1.0 moves the view up by 20 pixels, clamped between 0 and
  // max_scroll.
  const float next = num::min(max_scroll(), num::max(0.0f, scroll_ - kRowHeight * w.delta.y));
  // At either end of the scroll range the event is reported as ignored.
  if (next == scroll_) return Reply::ignored();
  scroll_ = next;
  return Reply::handled();
}

list::List Table::menu(const editor::EditorState& state, ParamIndex param, const Rect& anchor, Size frame,
                       EditFn edit, list::SharedGlyph glyph, std::vector<bool> dimmed) const {
  const ParamSpec& spec = specs_[param];
  const quillframe_model::param::Labels labels = dropdown::labels_of(spec);
  // Between 1 and 10 rows are shown: 0 labels give 1 row, and 25 labels give 10.
  const std::size_t rows = std::clamp<std::size_t>(labels.size(), 1, kMenuRows);
  // Below unless there is more room above and not all rows fit below.
  const Rect at = list::menu_rect(anchor, num::max(anchor.w, glyph ? kGlyphMenuWidth : kMenuWidth), rows, frame,
                                  {.gap = kMenuGap, .worth_below = rows});

  list::List out(at, std::vector<std::string>(labels.begin(), labels.end()),
                 [param, edit](std::size_t row, editor::EditorState& s) {
                   s.edit([&](Edit& e) {
                     e.group([&](Edit& g) {
                       if (edit && *edit) {
                         (*edit)(g, row);
                       } else {
                         g.begin(param);
                         g.set(param, dropdown::value_of_row(g.model.spec(param), row));
                         g.end(param);
                       }
                     });
                   });
                   return Reply::close();
                 });
  out = std::move(out).with_dimmed(std::move(dimmed));
  if (glyph) out = std::move(out).with_glyph(std::move(glyph));
  // A row is marked selected only when the model's current value maps to one.
  if (const auto row = dropdown::row_of_value(spec, state.model().value(param))) out = std::move(out).with_selected(*row);
  return out;
}

std::ostream& operator<<(std::ostream& os, const Table& table) {
  const Rect& r = table.rect_;
  return os << "Table { rect: Rect { x: " << r.x << ", y: " << r.y << ", w: " << r.w << ", h: " << r.h
            << " }, rows: " << table.rows_.size() << ", scroll: " << table.scroll_ << " }";
}

}  // namespace quillframe::table
