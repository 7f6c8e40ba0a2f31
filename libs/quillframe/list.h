// The editor's scrollable pick list: one line of text per 18-pixel row, an
// optional selected row, a hover highlight, optionally dimmed rows and a
// glyph at the left of each row, a scroll bar when the rows do not fit, and
// pointer, wheel and keyboard navigation. Picking a row (press and release on
// it, or Enter) runs the pick action, whose reply tells the view what to do;
// the list never closes itself. Its rows and rectangle never change.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/paint.h"
#include "quillframe/lettering.h"
#include "quillframe/panel.h"

namespace quillframe::list {

using quillframe_core::geom::Rect;
using quillframe_core::paint::Color;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

// Paints the glyph of row `row` into `box` in `colour`.
using GlyphPainter = std::function<void(Pixmap& target, const Rect& box, std::size_t row, Color colour,
                                        const Transform& transform)>;
using SharedGlyph = std::shared_ptr<const GlyphPainter>;

// The pick action: any callable (move-only ones too) taking the row index and
// the editor state and answering a Reply.
class OnPick {
 public:
  OnPick() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, OnPick>)
  OnPick(F f) : impl_(std::make_unique<Impl<F>>(std::move(f))) {}  // NOLINT: any callable converts

  panel::Reply operator()(std::size_t row, editor::EditorState& state) const {
    return impl_ ? impl_->call(row, state) : panel::Reply::ignored();
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual panel::Reply call(std::size_t row, editor::EditorState& state) = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : f(std::move(f)) {}
    panel::Reply call(std::size_t row, editor::EditorState& state) override { return f(row, state); }
    F f;
  };
  std::unique_ptr<Base> impl_;
};

// A scroll bar beside a view of rows, 8 from the panel's right edge: a track
// 2 inside the view above and below, and a thumb as long as the share of the
// content in view, at least 16. The thumb's top is left unsnapped: each
// owner puts it on its own grid.
struct ScrollBar {
  static constexpr float kWidth = 5;

  float x = 0;
  float track_top = 0;
  float track = 0;      // the track's height
  float thumb = 0;      // the thumb's length
  float thumb_top = 0;  // at `scroll` of the content's overflow

  // For content taller than the view (nothing else has a bar).
  static ScrollBar beside(float panel_right, const Rect& view, float content, float scroll);
};

// How many rows of a list fit in `room` beside its padding of 6: between 1
// and `rows`.
std::size_t rows_fitting(float room, std::size_t rows);

// How a menu opens against the rectangle it belongs to, its anchor (a point
// is an empty rectangle). Below the anchor when at least as much room is
// there as above, or when `worth_below` of its rows (all, when it has fewer)
// fit there; above otherwise; on either side with the rows that fit there.
// A menu that keeps its rows opens below only when all of them fit, else
// above, never past the frame's top.
struct MenuFit {
  float gap = 0;  // between the anchor and the menu
  std::size_t worth_below = 0;
  bool keeps_rows = false;
};
// A menu of `rows` rows, `width` wide, inside the frame and 2 from its
// edges; left-aligned with the anchor, moved left where it would leave the
// frame.
Rect menu_rect(const Rect& anchor, float width, std::size_t rows, quillframe_core::geom::Size frame, MenuFit fit);

// Where everything of a list lies, for its rectangle, row count and scroll.
struct ListGeometry {
  Rect rows;               // the row area: inside 1 left and right, 3 top and bottom
  float view = 0;          // the row area's height
  float content = 0;       // 18 per row
  float overflow = 0;      // content - view; the list scrolls only when positive
  bool bar = false;        // overflow > 0
  float bar_x = 0;         // scroll bar, 5 wide
  float track_top = 0;
  float track = 0;         // the track's height
  float thumb_top = 0;     // whole pixels
  float thumb_bottom = 0;  // whole pixels
  float row_width = 0;     // w - 10 beside the bar, else w - 2

  float max_scroll() const { return overflow > 0 ? overflow : 0; }
  // Pointer travel of the thumb over the whole overflow, at least 1.
  float travel() const;
};

class List final : public panel::Panel {
 public:
  static constexpr float kRowHeight = 18;

  List(Rect rect, std::vector<std::string> items, OnPick on_pick);

  // Selects the row and centres it in the view; an index past the rows
  // changes nothing.
  List with_selected(std::size_t index) &&;
  List with_dimmed(std::vector<bool> dimmed) &&;
  List with_glyph(SharedGlyph glyph) &&;

  // Fills a plain rectangle; nothing for an empty one.
  static void fill(Pixmap& target, const Rect& rect, Color colour, const Transform& transform);

  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const Transform& transform) override;
  // The pointing hand over a row, else the arrow.
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  panel::Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  std::optional<Rect> opaque() const override;

  ListGeometry geometry() const;
  // The row under a logical point: inside the row area, left of the scroll
  // bar's column when it shows, and an existing row.
  std::optional<std::size_t> row_at(float px, float py) const;
  // The row's box clipped to the row area, `width` wide from x + 1; none
  // when nothing of it shows.
  std::optional<Rect> row_box(std::size_t row, float width) const;

  const std::vector<std::string>& items() const { return items_; }
  std::optional<std::size_t> selected() const { return selected_; }
  std::optional<std::size_t> hover() const { return hover_; }
  std::optional<std::size_t> pressed() const { return pressed_; }
  float scroll() const { return scroll_; }
  bool dragging() const { return drag_.has_value(); }
  bool dimmed(std::size_t row) const { return row < dimmed_.size() && dimmed_[row]; }

 private:
  panel::Reply press(float px, float py);
  panel::Reply release(float px, float py, editor::EditorState& state);
  panel::Reply move(float px, float py);
  panel::Reply key(const quillframe_core::input::Key& key, editor::EditorState& state);
  void scroll_into_view(std::size_t row);
  float clamp_scroll(float s) const;

  std::optional<std::size_t> selected_;
  std::optional<std::size_t> hover_;
  std::optional<std::size_t> pressed_;
  std::vector<std::string> items_;
  std::vector<bool> dimmed_;
  tooltip::Lettering lettering_;
  OnPick on_pick_;
  Rect rect_;
  SharedGlyph glyph_;
  struct Drag {
    float pointer_y;  // at the press
    float scroll;     // at the press
  };
  std::optional<Drag> drag_;
  float scroll_ = 0;

  friend std::ostream& operator<<(std::ostream& os, const List& list);
};

// "List { rect: .., items: n, scroll: .., selected: .., .. }".
std::ostream& operator<<(std::ostream& os, const List& list);

}  // namespace quillframe::list
