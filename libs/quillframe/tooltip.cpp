/*
 * Places a tooltip box once, when it is constructed, and paints that box on each draw. The
 * constructor measures the text with the shared renderer at the device scale and sizes the box
 * from the face's line metrics plus margins. It then puts the box below or above the anchor and
 * clamps it inside the frame.
 */
#include "quillframe/tooltip.h"

#include <cmath>

#include "quillframe-base/numeric.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/widget.h"
#include "quillframe/panel_paint.h"
#include "quillframe/theme.h"

namespace quillframe::tooltip {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
using quillframe_core::geom::Rect;

namespace {
constexpr float kMarginX = 6;   // text to box, left and right
constexpr float kMarginY = 3;   // text to box, above and below
constexpr float kGap = 4;       // box to anchor
constexpr float kEdge = 2;      // box to frame
}  // namespace

Tip::Tip(std::string text, Rect anchor, const Lettering& lettering, float frame_w, float frame_h, float scale)
    : text_(std::move(text)), face_(lettering.face), text_renderer_(lettering.text) {
  const float tw = text_renderer_->borrow_mut()->width(*face_, text_, kTextSize, scale);
  const quillframe_text::LineMetrics m = face_->line_metrics(kTextSize);
  const float h = m.ascent - m.descent + 2 * kMarginY;
  const float w = tw + 2 * kMarginX;

  const float below = anchor.y + anchor.h + kGap;
  // Goes below when the box fits above the bottom margin, else above the anchor but never higher
  // than kEdge: frame_h 100, anchor y 80 and h 10, box h 18 give below 94, and 112 > 98, so
  // max(58, 2) = 58.
  const float y = below + h <= frame_h - kEdge ? below : num::max(anchor.y - kGap - h, kEdge);

  float x = anchor.x + anchor.w / 2 - w / 2;
  const float right_most = frame_w - kEdge - w;
  // The left clamp runs last, so a box wider than the frame starts at kEdge and overflows to the
  // right; a NaN centre takes the right-most spot.
  if (x > right_most || std::isnan(x)) x = right_most;
  x = num::max(x, kEdge);

  rect_ = {x, y, w, h};
  origin_ = {x + kMarginX, y + kMarginY + m.ascent};
}

void Tip::draw(paint::Pixmap& target, const paint::Transform& transform) {
  const float d = 1.0f / transform.scale();  // one device pixel
  const theme::Theme colours = theme::current();
  // The box is inset by half a device pixel so the outline, d wide and centred on the path, stays
  // within rect_.
  if (auto box = quillframe_core::widget::rounded_rect({rect_.x + d / 2, rect_.y + d / 2, rect_.w - d, rect_.h - d}, 3)) {
    paint::fill_path(target, *box, paint::Paint::solid(paint_colour(colours, theme::kFill)), paint::FillRule::Winding, transform);
    paint::Stroke outline;
    outline.width = d;
    paint::stroke_path(target, *box, paint::Paint::solid(paint_colour(colours, theme::kOutline)), outline, transform);
  }
  text_renderer_->borrow_mut()->draw(target, text_, {*face_, paint_colour(colours, theme::kText), kTextSize}, transform, origin_.x,
                                     origin_.y);
}

}  // namespace quillframe::tooltip
