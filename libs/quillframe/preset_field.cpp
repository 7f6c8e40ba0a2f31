/*
 * Draws the faceplate's preset control from its own copy of the preset name, status and changed
 * flag, which update refreshes from the editor state and reports as changed only when one of the
 * three differs. Draw fills and outlines a rounded box, centres a chevron in each arrow zone, then
 * sets the status, the name or "Init" between the zones, keeping a slot for the changed mark.
 * arrow_zone is shared by draw and name_fits, so the drawn zones and the width test agree.
 */
#include "quillframe/preset_field.h"

#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/widget.h"
#include "quillframe/editor_state.h"
#include "quillframe/panel_paint.h"
#include "quillframe/theme.h"

namespace quillframe::presets {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
using quillframe_core::geom::Rect;

namespace {

constexpr float kRadius = 3;
constexpr float kMaxZone = 16;
constexpr float kTextStart = 2;  // right of the left arrow zone
constexpr float kMarkSlot = 8;   // the changed mark, left of the right arrow zone
constexpr float kArrowHalfW = 1.5f, kArrowHalfH = 3;
constexpr float kArrowStroke = 1.2f;

// Packs R into the lowest byte up to A in the highest, the layout arrow unpacks.
std::uint32_t packed(theme::Colour c) {
  return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

}  // namespace

// E.g. w = 40 gives 10; w = 100 gives 25, capped to 16.
float arrow_zone(float w) { return num::min(0.25f * w, kMaxZone); }

PresetField::PresetField() : lettering_(tooltip::Lettering::shared()) {}

bool PresetField::update(const editor::EditorState& state) {
  const auto& s = state.presets();
  if (s.name == name_ && s.status == status_ && s.modified == modified_) return false;
  name_ = s.name;
  status_ = s.status;
  modified_ = s.modified;
  return true;
}

void arrow(paint::Pixmap& target, std::uint32_t rgba, const paint::Transform& transform, float cx, float cy,
           float direction) {
  paint::PathBuilder b;
  // direction flips the x offsets: for +1 the tip is at cx + 1.5 and the open ends at cx - 1.5, 3
  // above and below.
  b.move_to(cx - kArrowHalfW * direction, cy - kArrowHalfH);
  b.line_to(cx + kArrowHalfW * direction, cy);
  b.line_to(cx - kArrowHalfW * direction, cy + kArrowHalfH);
  auto path = std::move(b).finish();
  if (!path) return;
  paint::Stroke stroke;
  stroke.width = kArrowStroke;
  stroke.cap = paint::LineCap::Round;
  stroke.join = paint::LineJoin::Miter;
  stroke.miter_limit = 4;
  const auto c = paint::Color::from_u8(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24);
  paint::stroke_path(target, *path, paint::Paint::solid(c), stroke, transform);
}

void PresetField::draw(paint::Pixmap& target, const Rect& rect, const paint::Transform& transform,
                       const quillframe_core::widget::WidgetState& state) {
  const theme::Theme t = theme::current();
  if (auto box = quillframe_core::widget::rounded_rect(rect, kRadius)) {
    paint::fill_path(target, *box, paint::Paint::solid(paint_colour(t[theme::kFill])), paint::FillRule::Winding,
                     transform);
    if (state.hovered)
      paint::fill_path(target, *box, paint::Paint::solid(paint_colour(t[theme::kHover])), paint::FillRule::Winding,
                       transform);
    paint::Stroke stroke;
    // One device pixel wide horizontally, whatever the transform's x scale.
    stroke.width = 1 / transform.sx;
    stroke.miter_limit = 4;
    paint::stroke_path(target, *box, paint::Paint::solid(paint_colour(t[theme::kOutline])), stroke, transform);
  }

  const float z = arrow_zone(rect.w);
  const float cy = rect.y + rect.h / 2;
  arrow(target, packed(t[theme::kText]), transform, rect.x + z / 2, cy, -1);
  arrow(target, packed(t[theme::kText]), transform, rect.x + rect.w - z / 2, cy, +1);

  // A status hides both the name and the changed mark; no name falls back to "Init".
  const std::string_view text = status_ ? std::string_view(*status_) : name_ ? std::string_view(*name_) : "Init";
  const auto& face = *lettering_.face;
  const auto m = face.line_metrics(kTextSize);
  const float baseline = cy + (m.ascent + m.descent) / 2;
  const quillframe_text::TextStyle style{face, paint_colour(t[theme::kText]), kTextSize};
  auto renderer = lettering_.text->borrow_mut();
  float right = rect.x + rect.w - z;
  // The mark sits in the 8-pixel slot just left of the right arrow zone, and the text's clip box
  // then ends where that slot begins.
  if (modified_ && !status_) {
    renderer->draw_clipped(target, "*", style, transform, right - 7, baseline,
                           quillframe_text::ClipBox{right - kMarkSlot, rect.y, right, rect.y + rect.h});
    right -= kMarkSlot;
  }
  renderer->draw_clipped(target, text, style, transform, rect.x + z + kTextStart, baseline,
                         quillframe_text::ClipBox{rect.x + z, rect.y, right, rect.y + rect.h});
}

bool name_fits(const Rect& rect, std::string_view name, float scale) {
  const auto lettering = tooltip::Lettering::shared();
  const float w = lettering.text->borrow_mut()->width(*lettering.face, name, kTextSize, scale);
  // E.g. rect.w = 120: zones of 16 leave 120 - 32 - 2 - 8 = 78 for the name.
  return w <= rect.w - 2 * arrow_zone(rect.w) - kTextStart - kMarkSlot;
}

}  // namespace quillframe::presets
