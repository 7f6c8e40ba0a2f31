/*
 * Turns a stepped or toggle parameter into a drop-down. labels_of gives the labels, value_of_row
 * and row_of_value map between menu rows and plain values, DropDownField draws the current label
 * inside a themed field, and menu measures the labels, places a list::List next to the control,
 * and makes a pick write the parameter as one gesture.
 */
#include "quillframe/dropdown.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe/editor_state.h"
#include "quillframe/panel_paint.h"
#include "quillframe/theme.h"

namespace quillframe::dropdown {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
using quillframe_core::widget::WidgetState;
using quillframe_model::model::Edit;
using quillframe_model::param::ParamKind;

namespace {

constexpr float kTextInset = 6;      // field edge to the label
constexpr float kMaxArrowRoom = 16;  // the field's arrow takes min(h, 16) at the right
constexpr float kMenuPadding = 26;   // menu width beyond the widest text
constexpr std::size_t kMaxRows = 12;
constexpr float kGap = 2;            // menu to the control and to the frame's edges
// When fewer than this many rows fit below the control, the menu may open above it instead.
constexpr std::size_t kRowsWorthBelow = 4;

// The fill blended toward the hover colour by the hover colour's alpha.
theme::Colour hover_fill(const theme::Theme& t) {
  const theme::Colour f = t[theme::kFill], h = t[theme::kHover];
  const auto mix = [&](std::uint8_t hc, std::uint8_t fc) {
    // An alpha-weighted blend with rounding: with hover alpha 64, hover channel 255 and fill
    // channel 0, (16320 + 127) / 255 gives 64.
    return static_cast<std::uint8_t>((hc * h.a + fc * (255 - h.a) + 127) / 255);
  };
  return {mix(h.r, f.r), mix(h.g, f.g), mix(h.b, f.b), f.a};
}

}  // namespace

Labels labels_of(const ParamSpec& spec) {
  // Continuous parameters have no labels, so they get an empty menu and no field text.
  if (spec.kind.is_continuous()) return {};
  return spec.kind.shown_labels();
}

float value_of_row(const ParamSpec& spec, std::size_t row) { return spec.min + static_cast<float>(row); }

std::optional<std::size_t> row_of_value(const ParamSpec& spec, float value) {
  const float r = num::round(value - spec.min);
  // The negated test also rejects a NaN value.
  if (!(r >= 0)) return std::nullopt;
  const auto row = num::sat_cast<std::size_t>(r);
  // With a minimum of 1, the value 3.4 rounds to row 2, which is kept only while there are more
  // than 2 labels.
  if (row >= labels_of(spec).size()) return std::nullopt;
  return row;
}

DropDownField::DropDownField(Labels labels) : labels(labels), lettering(tooltip::Lettering::shared()) {}

std::size_t DropDownField::position(const WidgetState& state) {
  // Zero steps count as one, so the position is then always 0; with 3 steps, a value of 0.6 rounds
  // 1.2 to position 1.
  const float n = state.steps == 0 ? 1.0f : static_cast<float>(state.steps);
  return num::sat_cast<std::size_t>(num::round(num::clamp(state.value, 0.0f, 1.0f) * (n - 1)));
}

void DropDownField::draw(paint::Pixmap& target, const Rect& rect, const paint::Transform& transform,
                         const WidgetState& state) {
  const theme::Theme t = theme::current();
  quillframe_core::widget::Field field;
  field.fill = paint_colour(t[theme::kFill]);
  field.fill_active = paint_colour(hover_fill(t));
  field.outline = paint_colour(t[theme::kOutline]);
  field.arrow = paint_colour(t[theme::kText]);
  field.draw(target, rect, transform, state);

  const std::size_t i = position(state);
  // A position past the labels draws the bare field with no text.
  if (i >= labels.size()) return;
  const quillframe_text::LineMetrics m = lettering.face->line_metrics(kTextSize);
  // The clip ends before the arrow, which takes min(h, 16) at the right.
  const quillframe_text::ClipBox clip{rect.x, rect.y, rect.x + rect.w - num::min(rect.h, kMaxArrowRoom),
                                      rect.y + rect.h};
  lettering.text->borrow_mut()->draw_clipped(target, labels[i], {*lettering.face, field.arrow, kTextSize}, transform,
                                             rect.x + kTextInset, rect.y + rect.h / 2 + (m.ascent + m.descent) / 2,
                                             clip);
}

Rect menu_rect(const Rect& control, Size frame, std::size_t count, float text_width) {
  // The width is the widest text plus 26 or the control's width, whichever is larger, capped to
  // the frame less 2 at each side: text 80 in a 60-wide control gives 106.
  const float w = num::min(frame.w - 2 * kGap, num::max(text_width + kMenuPadding, control.w));
  return list::menu_rect(control, w, std::clamp<std::size_t>(count, 1, kMaxRows), frame,
                         {.gap = kGap, .worth_below = kRowsWorthBelow});
}

list::List menu(const editor::EditorState& state, quillframe_core::layout::ControlId control, ParamIndex param,
                float scale) {
  const ParamSpec& spec = state.model().spec(param);
  const Labels labels = labels_of(spec);
  std::vector<std::string> items(labels.begin(), labels.end());

  const tooltip::Lettering lettering = tooltip::Lettering::shared();
  float widest = 0;
  {
    // The borrow is scoped to the measuring, so it ends before the list is built.
    auto text = lettering.text->borrow_mut();
    for (const std::string& item : items) widest = num::max(widest, text->width(*lettering.face, item, kTextSize, scale));
  }
  const Rect r = menu_rect(state.layout().control(control).rect, state.layout().size, items.size(), widest);

  // The pick reads the spec from the state it is handed at pick time, and the begin, set and end
  // pair makes one gesture that is undone as one edit.
  list::List out(r, std::move(items), [param](std::size_t row, editor::EditorState& s) {
    const float value = value_of_row(s.model().spec(param), row);
    s.edit([&](Edit& e) {
      e.begin(param);
      e.set(param, value);
      e.end(param);
    });
    return panel::Reply::close();
  });
  // A value that is not a row leaves the menu with nothing selected.
  if (const auto row = row_of_value(spec, state.model().value(param))) return std::move(out).with_selected(*row);
  return out;
}

}  // namespace quillframe::dropdown
