/*
 * Turns pointer gestures on the curve editor into edits of the shown oscillator's curve
 * parameters. Geometry helpers map a curve's weights to x boundaries and handle positions inside
 * an inset area. target_at hit-tests a pointer against handles first, then walk halos, then
 * segments. EditorBinding keeps the shared view's hover, drag and selection current. A drag runs a
 * left press, drag_start, any number of drag_step calls, then drag_end: drag_start opens every
 * parameter the target can move, drag_step sets them from the accumulated movement, and drag_end
 * closes them as one undo group. Curves are read through close_curves, so on a closed curve the
 * end mirrors the start.
 */
#include "brontalune/src/curve_editor.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace brontalune::editor {

namespace num = quillframe_base::num;
using brontalune_engine::curve::Curve;
using brontalune_engine::params::Param;
using brontalune_engine::params::PARAM_COUNT;
using brontalune_engine::walk::WalkDepths;
using quillframe_base::check;
using quillframe_core::cursor::CursorShape;
using quillframe_core::gesture::ControlEvent;
using quillframe_model::binding::Edit;
using quillframe_model::binding::Model;

namespace {

// Caps the editable inner points at six, so at most seven segments and weights are used and the
// end y sits at index 7.
constexpr std::uint64_t kMaxInner = 6;
constexpr float kHandleReach = 5;  // pixels, each way
constexpr float kHaloMin = 8;      // pixels, each way
constexpr float kHaloSlack = 3;    // pixels beyond the halo that still hit it
constexpr float kFine = 0.1f;      // drag factor with shift

// Example: 9 points clamp to 6 and 2 points stay 2.
std::uint64_t inner(std::uint64_t points) { return points < kMaxInner ? points : kMaxInner; }

const Curve& curve_of(const OscPatch& osc, Side side) { return side == Side::B ? osc.b : osc.a; }
const WalkDepths& walks_of(const OscPatch& osc, Side side) { return side == Side::B ? osc.walk_b : osc.walk_a; }

// The point whose height handle h moves: the end handle moves Y 7, or the
// start point's Y 0 on a closed curve.
std::uint64_t y_point(std::uint64_t h, std::uint64_t m, bool closed) {
  // Handles 0..m map to their own Y. The end handle (h = m + 1) maps to Y 7, or to Y 0 when the
  // curve is closed. Example: with m = 3, h = 4 moves Y 7.
  if (h <= m) return h;
  return closed ? 0 : 7;
}

std::string handle_name(std::uint64_t h, std::uint64_t m) {
  if (h == 0) return "start";
  if (h > m) return "end";
  return "point " + std::to_string(h);
}

template <class... Args>
std::string printf_text(const char* format, Args... args) {
  // snprintf returns the length it wanted, so taking the minimum clips n to what actually fits in
  // buf.
  char buf[160];  // the longest status text is under 80 characters
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  if (n < 0) return {};
  return std::string(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

}  // namespace

// Any nonzero value means oscillator 1. The selection is cleared because a segment index refers to
// the other oscillator's curve.
void View::set_osc(std::uint32_t o) {
  osc = o != 0 ? 1 : 0;
  selection.reset();
}

View View::following(std::uint16_t page) const {
  View v = *this;
  // Switching only when the page differs keeps the selection while the same page stays shown.
  if (page != osc) v.set_osc(page);
  return v;
}

// Insets 14 px on the left and right, 42 px at the top and 12 px at the bottom. Example: a rect of
// 0,0,300,200 gives 14,42,272,146.
Rect curve_area(const Rect& c) { return {c.x + 14, c.y + 42, c.w - 28, c.h - 54}; }

float area_x(const Rect& area, float u) { return area.x + u * area.w; }
// v runs from 1 at the top edge through 0 in the middle to -1 at the bottom edge.
float area_y(const Rect& area, float v) { return area.y + (1.0f - v) / 2.0f * area.h; }

std::uint64_t used(std::uint64_t points) { return inner(points) + 1; }

// Builds n + 1 boundaries from the running sum of the first n weights, with negative weights
// counted as 0, and ends with 1. Example: weights 1,1,2 over 3 segments give 0, .25, .5, 1. A zero
// or NaN total fails the test and splits evenly, so 4 segments give 0, .25, .5, .75, 1.
std::vector<float> bounds(std::span<const float, 7> weights, std::uint64_t points) {
  const std::uint64_t n = used(points);
  float total = 0;
  for (std::uint64_t i = 0; i < n; ++i) total += num::max(weights[i], 0.0f);
  std::vector<float> b;
  b.reserve(n + 1);
  if (total > 0) {
    float run = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
      b.push_back(run / total);
      run += num::max(weights[i], 0.0f);
    }
  } else {
    for (std::uint64_t i = 0; i < n; ++i) b.push_back(static_cast<float>(i) / static_cast<float>(n));
  }
  b.push_back(1.0f);
  return b;
}

// Yields one handle per used segment start plus the end handle. The end handle always sits at x 1
// and takes ys[7], whatever the point count.
std::vector<std::pair<float, float>> handles(const Curve& curve, std::uint64_t points) {
  const std::vector<float> b = bounds(curve.weights, points);
  const std::uint64_t n = used(points);
  std::vector<std::pair<float, float>> out;
  out.reserve(n + 1);
  for (std::uint64_t i = 0; i < n; ++i) out.emplace_back(b[i], curve.ys[i]);
  out.emplace_back(1.0f, curve.ys[7]);
  return out;
}

// An inner handle's half-width is the pixel width of the segment to its left times that segment's
// walk. Start and end handles have width 0 and get kHaloMin. The half-height is half the area
// height times the y walk, because y spans -1..1 over the full height. The raw walks are returned
// as well for drag_start.
HaloSize halo(const Rect& area, const OscPatch& osc, Side side, std::uint64_t h) {
  const std::uint64_t m = inner(osc.points);
  const WalkDepths& walks = walks_of(osc, side);
  float seg_walk = 0, width = 0;
  if (h >= 1 && h <= m) {
    const std::vector<float> b = bounds(curve_of(osc, side).weights, osc.points);
    seg_walk = walks.segments[h - 1];
    width = (b[h] - b[h - 1]) * area.w;
  }
  const float y_walk = walks.points[h <= m ? h : 7];
  // num::max drops a NaN operand, so a NaN size counts as the minimum.
  return {num::max(kHaloMin, width * seg_walk), num::max(kHaloMin, 0.5f * area.h * y_walk), seg_walk, y_walk};
}

// Gives the pixel width of the segment left of handle h. Start and end handles get 0, which
// drag_step uses to skip the segment walk.
float x_scale(const OscPatch& osc, Side side, std::uint64_t h, float width) {
  const std::uint64_t m = inner(osc.points);
  if (h < 1 || h > m) return 0;
  const std::vector<float> b = bounds(curve_of(osc, side).weights, osc.points);
  return width * (b[h] - b[h - 1]);
}

std::optional<Target> target_at(const Rect& area, const OscPatch& osc, Side side, float px, float py) {
  const Curve& curve = curve_of(osc, side);
  const std::uint64_t m = inner(osc.points);
  const auto hs = handles(curve, osc.points);
  std::vector<Point> pix;
  pix.reserve(hs.size());
  for (const auto& [u, v] : hs) pix.push_back({area_x(area, u), area_y(area, v)});

  // Nearest handle by the larger axis distance; the lowest index wins ties.
  std::optional<std::uint64_t> nearest;
  // The first handle always sets nearest. After that the strict < keeps the lower index on ties.
  float best = 0;
  for (std::uint64_t i = 0; i < pix.size(); ++i) {
    const float d = num::max(std::fabs(pix[i].x - px), std::fabs(pix[i].y - py));
    if (!nearest || d < best) {
      nearest = i;
      best = d;
    }
  }
  if (nearest && best <= kHandleReach) return Target::handle(*nearest);

  std::optional<Target> found;
  float best_score = 0;
  for (std::uint64_t i = 0; i < pix.size(); ++i) {
    const HaloSize size = halo(area, osc, side, i);
    const float dx = std::fabs(px - pix[i].x);
    const float dy = std::fabs(py - pix[i].y);
    // Halos are matched within kHaloSlack beyond their edge, and scored by distance relative to
    // their own size, so the proportionally closest halo wins.
    if (dx > size.hw + kHaloSlack || dy > size.hh + kHaloSlack) continue;
    const float rx = dx / size.hw;
    const float ry = dy / size.hh;
    const float score = num::max(rx, ry);
    // Start and end halos only move y. An inner halo moves both axes in its corners, where both
    // ratios exceed one half, and otherwise moves the axis with the larger ratio.
    bool x = false, y = true;
    if (i >= 1 && i <= m) {
      if (rx > 0.5f && ry > 0.5f) {
        x = y = true;
      } else {
        x = rx >= ry;
        y = !x;
      }
    }
    // True when the pointer is right of and above the handle, or left of and below it.
    const bool rising = (px >= pix[i].x) != (py >= pix[i].y);
    if (!found || score < best_score) {
      found = Target::halo(i, x, y, rising);
      best_score = score;
    }
  }
  if (found) return found;

  // The segment is the last i with b[i] <= u. Example: bounds 0, .25, .5, 1 and u = .3 give
  // segment 1. Among zero-width segments, the later index wins.
  const float u = (px - area.x) / area.w;
  if (!(u >= 0.0f && u < 1.0f)) return std::nullopt;  // NaN fails both tests
  const std::vector<float> b = bounds(curve.weights, osc.points);
  std::uint64_t seg = 0;
  for (std::uint64_t i = 0; i <= m; ++i)
    if (u >= b[i]) seg = i;
  return Target::segment(seg);
}

// The size check must come first, because the fixed-extent span assumes at least PARAM_COUNT
// values.
Patch patch(std::span<const float> values) {
  check(values.size() >= PARAM_COUNT, "curve editor: fewer parameter values than the table has");
  return Patch::from_values(std::span<const float, PARAM_COUNT>(values.data(), PARAM_COUNT));
}

// Copies the start Y and its walk depth into index 7 on both sides, so the end handle reads the
// same as the start.
OscPatch close_curves(OscPatch osc) {
  if (osc.closed) {
    osc.a.ys[7] = osc.a.ys[0];
    osc.walk_a.points[7] = osc.walk_a.points[0];
    osc.b.ys[7] = osc.b.ys[0];
    osc.walk_b.points[7] = osc.walk_b.points[0];
  }
  return osc;
}

OscPatch shown_osc(std::span<const float> values, std::uint32_t osc) {
  check(osc < 2, "curve editor: oscillator index out of range");
  return close_curves(patch(values).osc[osc]);
}

std::string say(const Target& t, Side side, const OscPatch& osc, std::optional<std::uint64_t> selection) {
  const char* letter = side == Side::B ? "B" : "A";
  const Curve& curve = curve_of(osc, side);
  const WalkDepths& walks = walks_of(osc, side);
  const std::uint64_t m = inner(osc.points);
  switch (t.kind) {
    case Target::Kind::Handle: {
      const std::vector<float> b = bounds(curve.weights, osc.points);
      // An index past the boundaries reads as x 1.
      const float x = t.index < b.size() ? b[t.index] : 1.0f;
      const float y = curve.ys[t.index <= m ? t.index : 7];
      return printf_text("%s %s   x %.3f   y %+.2f", letter, handle_name(t.index, m).c_str(), double(x), double(y));
    }
    case Target::Kind::Halo: {
      const std::string name = handle_name(t.index, m);
      // Inner handles report their segment walk and their point walk; start and end report only
      // the y walk.
      if (t.index >= 1 && t.index <= m)
        return printf_text("%s %s walks   weight %.2f   y %.3f", letter, name.c_str(),
                           double(walks.segments[t.index - 1]), double(walks.points[t.index]));
      return printf_text("%s %s walk   y %.3f", letter, name.c_str(), double(walks.points[t.index <= m ? t.index : 7]));
    }
    case Target::Kind::Segment: {
      check(t.index < curve.shapes.size(), "curve editor: segment index out of range");
      const char* shape = brontalune_engine::curve::shape_label(curve.shapes[t.index]);
      // Tells whether a click would cycle this segment's shape, because it is already selected, or
      // select it.
      const char* click = selection == t.index ? "for the next shape" : "to select";
      return printf_text("%s segment %u   %s   weight %.2f   click %s", letter, unsigned(t.index + 1), shape,
                         double(curve.weights[t.index]), click);
    }
  }
  return {};
}

// --- EditorBinding ---------------------------------------------------------

EditorBinding::EditorBinding(SharedView v, std::vector<ParamIndex> params)
    : view(std::move(v)), params_(std::move(params)) {}

// A drag takes precedence over hover, so the text and cursor follow the dragged target even after
// the pointer leaves it.
std::optional<Target> EditorBinding::active() const {
  const auto v = view->borrow();
  return v->drag ? v->drag : v->hover;
}

// The id is built from the view's current oscillator and edited side, so it changes when either of
// them changes.
ParamIndex EditorBinding::param(CurveField kind, std::uint64_t index) const {
  const auto v = view->borrow();
  check(v->osc < 2, "curve editor: oscillator index out of range");
  const std::uint32_t len = brontalune_engine::params::field_len(kind);
  check(index < len, "curve editor: curve parameter index out of range");
  return Param(Param::Curve{static_cast<std::uint8_t>(v->osc), v->edited_side(), kind,
                            static_cast<std::uint8_t>(index)})
      .index();
}

// A handle moves its Y and, for inner handles, every weight 0..m, since drag_step may rescale all
// of them. Example: m = 3, h = 2 gives Y 2 and weights 0..3. A halo moves the segment walk on x
// and the Y walk on y. A segment moves nothing.
std::vector<ParamIndex> EditorBinding::moves(const std::optional<Target>& target, std::uint64_t points,
                                             bool closed) const {
  std::vector<ParamIndex> out;
  if (!target) return out;
  const std::uint64_t m = inner(points);
  const std::uint64_t h = target->index;
  switch (target->kind) {
    case Target::Kind::Handle:
      out.push_back(param(CurveField::Y, y_point(h, m, closed)));
      if (h >= 1 && h <= m)
        for (std::uint64_t i = 0; i <= m; ++i) out.push_back(param(CurveField::Weight, i));
      break;
    case Target::Kind::Halo:
      if (target->x && h >= 1 && h <= m) out.push_back(param(CurveField::SegWalk, h - 1));
      if (target->y) out.push_back(param(CurveField::YWalk, y_point(h, m, closed)));
      break;
    case Target::Kind::Segment:
      break;
  }
  return out;
}

std::optional<std::string> EditorBinding::describe(const Model& model) const {
  const std::optional<Target> t = active();
  if (!t) return std::nullopt;
  const auto v = view->borrow();
  return say(*t, v->edited_side(), shown_osc(model.values(), v->osc), v->selection);
}

std::optional<CursorShape> EditorBinding::cursor() const {
  const std::optional<Target> t = active();
  if (!t) return CursorShape::Arrow;
  switch (t->kind) {
    case Target::Kind::Halo:
      if (!t->x) return CursorShape::ResizeVertical;
      if (!t->y) return CursorShape::ResizeHorizontal;
      return t->rising ? CursorShape::ResizeNwSe : CursorShape::ResizeNeSw;
    case Target::Kind::Handle:
      // grab is set only while a handle or halo drag is running.
      return grab ? CursorShape::Grabbing : CursorShape::PointingHand;
    case Target::Kind::Segment:
      return grab ? CursorShape::Grabbing : CursorShape::Arrow;
  }
  return CursorShape::Arrow;
}

quillframe_base::Status EditorBinding::attach(const quillframe_model::binding::Control& control,
                                              std::span<const quillframe_model::binding::ParamSpec>,
                                              const quillframe_model::binding::Layout&) {
  // Only the inset curve area is kept from the control.
  area = curve_area(control.rect);
  return {};
}

void EditorBinding::on_event(const ControlEvent& event, Edit& edit) {
  namespace g = quillframe_core::gesture;
  std::uint32_t osc_index = 0;
  Side side = Side::A;
  {
    const auto v = view->borrow();
    osc_index = v->osc;
    side = v->edited_side();
  }
  // Reads the model values afresh at each call rather than once per event.
  const auto osc = [&] { return shown_osc(edit.model.values(), osc_index); };

  if (const auto* p = std::get_if<g::Press>(&event)) {
    // Other buttons leave the previous press in place.
    if (p->button.kind != quillframe_core::input::PointerButton::Left) return;
    press = target_at(area, osc(), side, p->pos.x, p->pos.y);
    press_pos = p->pos;
  } else if (std::get_if<g::Click>(&event)) {
    if (!press || press->kind != Target::Kind::Segment) return;
    const std::uint64_t i = press->index;
    std::optional<std::uint64_t> selection = view->borrow()->selection;
    // A second click on the selected segment cycles its shape through 0..4. Example: 4 becomes
    // fmod(5, 5) = 0.
    if (selection == i) {
      const ParamIndex id = param(CurveField::Shape, i);
      const float next = std::fmod(edit.model.value(id) + 1.0f, 5.0f);
      edit.begin(id);
      edit.set(id, next);
      edit.end(id);
    } else {
      view->borrow_mut()->selection = i;
    }
  } else if (std::get_if<g::DragStart>(&event)) {
    drag_start(edit, osc());
  } else if (const auto* d = std::get_if<g::Drag>(&event)) {
    const float k = d->mods.shift ? kFine : 1.0f;
    // A drag from a segment leaves grab empty, so its steps do nothing.
    if (grab) drag_step(edit, osc(), {d->delta.x * k, d->delta.y * k});
  } else if (std::get_if<g::DragEnd>(&event)) {
    if (grab) drag_end(edit);
  } else if (const auto* h = std::get_if<g::HoverMove>(&event)) {
    const std::optional<Target> t = target_at(area, osc(), side, h->pos.x, h->pos.y);
    view->borrow_mut()->hover = t;
  } else if (std::get_if<g::HoverLeave>(&event)) {
    view->borrow_mut()->hover.reset();
  }
}

void EditorBinding::drag_start(Edit& edit, const OscPatch& osc) {
  if (!press) return;
  // opened is recorded here so drag_end closes exactly the parameters that were begun.
  opened = moves(press, osc.points, osc.closed);
  for (ParamIndex id : opened) edit.begin(id);
  const Side side = view->borrow()->edited_side();
  const std::uint64_t h = press->index;
  switch (press->kind) {
    case Target::Kind::Handle: {
      const auto hs = handles(curve_of(osc, side), osc.points);
      const auto& [u, v] = hs.at(h);
      // Movement accumulates from the handle's own pixel position, not from the press point.
      grab = GrabHandle{h, {area_x(area, u), area_y(area, v)}};
      view->borrow_mut()->drag = Target::handle(h);
      break;
    }
    case Target::Kind::Halo: {
      const auto hs = handles(curve_of(osc, side), osc.points);
      const auto& [u, v] = hs.at(h);
      const HaloSize size = halo(area, osc, side, h);
      // Start from where the current depths put the halo edge on the pressed
      // side, so the depths continue from their values.
      const float sx = press_pos.x < area_x(area, u) ? -size.seg_walk : size.seg_walk;
      const float sy = press_pos.y < area_y(area, v) ? -size.y_walk : size.y_walk;
      grab = GrabHalo{press->x, press->y, press->rising, h,
                      {x_scale(osc, side, h, area.w) * sx, area.h * sy * 0.5f}};
      view->borrow_mut()->drag = press;
      break;
    }
    case Target::Kind::Segment:
      // With no grab, later steps and drag_end skip the drag, so the begun parameters (none for a
      // segment) are not closed.
      grab.reset();
      view->borrow_mut()->drag.reset();
      break;
  }
}

void EditorBinding::drag_step(Edit& edit, const OscPatch& osc, Vec2 d) {
  const Side side = view->borrow()->edited_side();
  const std::uint64_t m = inner(osc.points);
  if (auto* g = std::get_if<GrabHandle>(&*grab)) {
    g->pos.x += d.x;
    g->pos.y += d.y;
    const std::uint64_t h = g->index;
    // Inverts area_y on the accumulated position. Example: area.y 42, area.h 146 and pos.y 115
    // give 1 - 2·73/146 = 0.
    const float y = num::clamp(1.0f - 2.0f * (g->pos.y - area.y) / area.h, -1.0f, 1.0f);
    edit.set(param(CurveField::Y, y_point(h, m, osc.closed)), y);
    if (h < 1 || h > m) return;
    // Share the two weights beside the handle anew; their sum stays, so no
    // other boundary moves.
    const Curve& curve = curve_of(osc, side);
    std::array<float, 7> w{};
    float total = 0;
    for (std::uint64_t i = 0; i <= m; ++i) {
      w[i] = num::max(curve.weights[i], 0.0f);
      total += w[i];
    }
    // With all weights at zero there are no proportions to share, so the weights stay as they are.
    if (!(total > 0)) return;
    const std::vector<float> b = bounds(curve.weights, osc.points);
    const float pair = w[h - 1] + w[h];
    // Example: weights .5, .5, 1 (total 2) and h = 1 give bounds 0, .25, .5, 1. With the pointer
    // at u = .375, left = 2·.375 = .75, clamped within the pair of 1, giving weights .75, .25, 1.
    const float left = num::clamp(total * ((g->pos.x - area.x) / area.w - b[h - 1]), 0.0f, pair);
    w[h - 1] = left;
    w[h] = pair - left;
    float largest = 0;
    for (std::uint64_t i = 0; i <= m; ++i) largest = num::max(largest, w[i]);
    // Scaling keeps every weight within 0..1 without changing the proportions.
    const float s = largest > 1 ? 1 / largest : 1.0f;
    for (std::uint64_t i = 0; i <= m; ++i) edit.set(param(CurveField::Weight, i), w[i] * s);
  } else if (auto* g = std::get_if<GrabHalo>(&*grab)) {
    g->offset.x += d.x;
    g->offset.y += d.y;
    const std::uint64_t h = g->index;
    if (g->x && h >= 1 && h <= m) {
      const float k = x_scale(osc, side, h, area.w);
      // The absolute offset is used, so dragging past the handle to either side grows the depth.
      if (k > 0) edit.set(param(CurveField::SegWalk, h - 1), std::fabs(g->offset.x) / k);
    }
    if (g->y) edit.set(param(CurveField::YWalk, y_point(h, m, osc.closed)), std::fabs(g->offset.y) / (area.h * 0.5f));
  }
}

void EditorBinding::drag_end(Edit& edit) {
  // grab is cleared before the parameters are closed, so a stray Drag event no longer steps.
  grab.reset();
  // However many parameters the drag moved, it is one undo step.
  auto& undo = edit.model.undo_stack();
  undo.begin_group();
  for (ParamIndex id : opened) edit.end(id);
  undo.end_group();
  opened.clear();
  view->borrow_mut()->drag.reset();
}

}  // namespace brontalune::editor
