// A panel that shows parameters as a scrollable grid: a header of column
// titles over 20-pixel rows of cells, each a label, a toggle, a choice, a
// value to drag or an action button. It redraws only the rows whose
// parameters, flag or dynamic text changed since they were last shown.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/paint.h"
#include "quillframe-model/edit.h"
#include "quillframe-model/model.h"
#include "quillframe-model/param.h"
#include "quillframe-text/text.h"
#include "quillframe/lettering.h"
#include "quillframe/list.h"
#include "quillframe/panel.h"
#include "quillframe/theme.h"

namespace quillframe::table {

using quillframe_core::geom::Rect;
using quillframe_core::geom::Size;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;
using quillframe_model::model::Edit;
using quillframe_model::model::Model;
using quillframe_model::model::ParamIndex;
using quillframe_model::param::ParamSpec;

// Applies a picked menu row through the edit handle.
using EditFn = std::shared_ptr<const std::function<void(Edit& edit, std::size_t row)>>;
using ActionFn = std::function<panel::Reply(editor::EditorState& state)>;

struct Column {
  Column(std::string title, float width) : title(std::move(title)), width(width) {}
  std::string title;
  float width;  // logical pixels
};

namespace cell {
struct Label {
  std::string text;
};
struct Toggle {
  ParamIndex param;
};
struct Choice {
  ParamIndex param;
};
// A choice whose pick is applied by its own edit function.
struct EditedChoice {
  EditFn edit;
  ParamIndex param;
};
// A choice with the glyph of the current choice in the cell and a glyph
// beside every menu row.
struct GlyphChoice {
  list::SharedGlyph glyph;
  ParamIndex param;
};
struct Value {
  ParamIndex param;
};
struct Action {
  std::string label;
  ActionFn action;
};
// The row's dynamic text, if any; takes no input.
struct Flag {};
}  // namespace cell

using Cell = std::variant<cell::Label, cell::Toggle, cell::Choice, cell::EditedChoice, cell::GlyphChoice,
                          cell::Value, cell::Action, cell::Flag>;

// The parameter a cell refers to, if any.
std::optional<ParamIndex> param_of(const Cell& cell);

struct Row {
  std::vector<Cell> cells;  // one per column
  std::function<bool(const Model&)> flag;
  std::function<std::optional<std::string>(const Model&)> text;
  // Whether label `label` of a choice's parameter is dimmed in its menu.
  std::function<bool(const Model&, ParamIndex param, std::size_t label)> dimmed;
};

// "Label(..)", "Toggle(..)", "Choice(..)", "GlyphChoice(..)", "Value(..)",
// "Action(..)", "Flag"; a row as "Row { cells: [..] }".
std::ostream& operator<<(std::ostream& os, const Cell& cell);
std::ostream& operator<<(std::ostream& os, const Row& row);

class Table final : public panel::Panel {
 public:
  static constexpr float kRowHeight = 20;
  static constexpr float kDragPixels = 300;  // pointer travel over the whole range

  Table(Rect rect, std::vector<Column> columns, std::vector<Row> rows, const editor::EditorState& state);
  // With a close box in the header's right end.
  Table with_closable(bool closable) &&;

  // The normalized value of the parameter as last shown.
  float normalized(ParamIndex param) const;
  // Takes the watched values, flags and texts from the model; the rows to redraw.
  std::vector<std::size_t> refresh(const Model& model);

  // Fills a rectangle, anti-aliased; nothing for an empty one.
  static void fill(Pixmap& target, const Rect& rect, theme::Colour colour, const Transform& transform);
  // One line at size 11 starting at x, its baseline at the rectangle's middle
  // plus (ascent + descent) / 2, clipped to the rectangle and `clip`.
  void text(Pixmap& target, std::string_view line, const Rect& rect, float x, theme::Colour colour,
            const quillframe_text::ClipBox& clip, const Transform& transform) const;
  // The menu of a choice's parameter anchored at a cell, inside a frame.
  list::List menu(const editor::EditorState& state, ParamIndex param, const Rect& anchor, Size frame, EditFn edit,
                  list::SharedGlyph glyph, std::vector<bool> dimmed) const;

  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const Transform& transform) override;
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  panel::Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  panel::Refresh update(const editor::EditorState& state) override;

  // --- Geometry ---------------------------------------------------------
  // From x + 1 to x + w - 1 and from y + 21 to y + h - 1.
  Rect body() const;
  Rect close_box() const;
  // The cell under a point of the body: (row, column).
  std::optional<std::pair<std::size_t, std::size_t>> cell_at(float px, float py) const;
  Rect cell_rect(std::size_t row, std::size_t column) const;
  Rect row_rect(std::size_t row) const;
  float max_scroll() const;

  float scroll() const { return scroll_; }
  bool dragging() const { return drag_.has_value(); }
  std::optional<std::pair<std::size_t, std::size_t>> hovered() const { return hovered_; }
  bool close_hover() const { return close_hover_; }
  const std::vector<ParamIndex>& watched() const { return watched_; }

 private:
  panel::Reply press(const quillframe_core::input::raw::Press& p, editor::EditorState& state);
  panel::Reply move(const quillframe_core::input::raw::Move& m, editor::EditorState& state);
  panel::Reply wheel(const quillframe_core::input::raw::Wheel& w, editor::EditorState& state);
  std::optional<Rect> limited_to_body(const Rect& r) const;
  void draw_cell(Pixmap& target, const Transform& transform, const Cell& cell, std::size_t row, const Rect& box,
                 theme::Colour colour) const;

  Rect rect_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::span<const ParamSpec> specs_;
  std::vector<float> seen_;
  std::vector<ParamIndex> watched_;
  std::vector<bool> flags_;
  std::vector<std::optional<std::string>> texts_;
  float scroll_ = 0;
  bool closable_ = false;
  bool close_hover_ = false;
  struct Drag {
    ParamIndex param;
    float start;     // normalized value at the press
    float pointer_x;  // at the press
  };
  std::optional<Drag> drag_;
  std::optional<std::pair<std::size_t, std::size_t>> hovered_;
  tooltip::Lettering lettering_;

  friend std::ostream& operator<<(std::ostream& os, const Table& table);
};

// "Table { rect: .., rows: n, scroll: .. }".
std::ostream& operator<<(std::ostream& os, const Table& table);

}  // namespace quillframe::table
