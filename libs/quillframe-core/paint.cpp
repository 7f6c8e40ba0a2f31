/*
 * Builds outlines as parallel lists of verbs and points and replays them through cairo. Each fill,
 * stroke or image draw opens a fresh cairo context over the pixmap's surface, with the drawing
 * transform as its matrix. It then sets the paint as the source, adds the path and renders, and
 * finally destroys the context and flushes the surface. A transform that cannot be inverted draws
 * nothing, and pattern paints with partial opacity go through a clip or a group so the opacity
 * scales the result once.
 */
#include "quillframe-core/paint.h"

#include <cairo.h>

#include <cmath>
#include <limits>

#include "quillframe-base/numeric.h"

namespace quillframe_core::paint {

namespace num = quillframe_base::num;

PremultipliedRgba8 premultiply(Color c) {
  // NaN channels count as 0; colour {1, 0.5, 0, 0.5} gives alpha 128, red 128 (0.5·255+0.5), green
  // 64 and blue 0.
  const auto unit = [](float v) { return std::isnan(v) ? 0.0f : num::clamp(v, 0.0f, 1.0f); };
  const float a = unit(c.a);
  const auto byte = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
  return {byte(unit(c.r) * a), byte(unit(c.g) * a), byte(unit(c.b) * a), byte(a)};
}

geom::Rect Path::bounds() const {
  float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
  float x1 = -x0, y1 = -x0;
  for (const auto& p : points_) {
    x0 = num::min(x0, p.x);
    y0 = num::min(y0, p.y);
    x1 = num::max(x1, p.x);
    y1 = num::max(y1, p.y);
  }
  // With no points the infinite starting extremes would leak out, so an empty path gives an empty
  // rectangle.
  if (points_.empty()) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void PathBuilder::ensure_start() {
  // Outside a contour, a move to the last point begins one; that point is the origin, or the start
  // of the contour just closed.
  if (open_) return;
  path_.verbs_.push_back(Path::Verb::Move);
  path_.points_.push_back(last_);
  start_ = last_;
  open_ = true;
}

void PathBuilder::move_to(float x, float y) {
  // A move right after a move replaces it.
  if (open_ && !path_.verbs_.empty() && path_.verbs_.back() == Path::Verb::Move) {
    path_.points_.back() = {x, y};
  } else {
    path_.verbs_.push_back(Path::Verb::Move);
    path_.points_.push_back({x, y});
  }
  start_ = last_ = {x, y};
  open_ = true;
}

void PathBuilder::line_to(float x, float y) {
  ensure_start();
  path_.verbs_.push_back(Path::Verb::Line);
  path_.points_.push_back({x, y});
  last_ = {x, y};
}

void PathBuilder::quad_to(float cx, float cy, float x, float y) {
  ensure_start();
  path_.verbs_.push_back(Path::Verb::Quad);
  path_.points_.push_back({cx, cy});
  path_.points_.push_back({x, y});
  last_ = {x, y};
}

void PathBuilder::close() {
  // Closing with no open contour, or right after a move, adds nothing; afterwards the last point
  // returns to the contour's start, so a following line begins there.
  if (!open_ || path_.verbs_.empty() || path_.verbs_.back() == Path::Verb::Move) return;
  path_.verbs_.push_back(Path::Verb::Close);
  last_ = start_;
  open_ = false;
}

void PathBuilder::push_circle(float cx, float cy, float r) {
  // Zero, negative, NaN and infinite radii add nothing.
  if (!(r > 0) || !std::isfinite(r)) return;
  // Control distance of a cubic quarter circle.
  constexpr float kKappa = 0.5522847498f;
  const float k = r * kKappa;
  move_to(cx + r, cy);
  // Appends a cubic directly; move_to has already opened the contour, so no implicit move is
  // needed.
  const auto cubic = [&](float c1x, float c1y, float c2x, float c2y, float x, float y) {
    path_.verbs_.push_back(Path::Verb::Cubic);
    path_.points_.push_back({c1x, c1y});
    path_.points_.push_back({c2x, c2y});
    path_.points_.push_back({x, y});
    last_ = {x, y};
  };
  cubic(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  cubic(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  cubic(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  cubic(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  close();
}

void PathBuilder::push_rect(const geom::Rect& r) {
  move_to(r.x, r.y);
  line_to(r.x + r.w, r.y);
  line_to(r.x + r.w, r.y + r.h);
  line_to(r.x, r.y + r.h);
  close();
}

std::optional<Path> PathBuilder::finish() && {
  bool segment = false;
  // Only lines, quadratics and cubics count as drawing; moves and closes alone give none.
  for (auto v : path_.verbs_) segment = segment || (v != Path::Verb::Move && v != Path::Verb::Close);
  if (!segment) return std::nullopt;
  for (const auto& p : path_.points_)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return std::move(path_);
}

std::optional<Path> PathBuilder::from_rect(const geom::Rect& r) {
  // Rejects zero, negative and NaN sizes; an infinite size gets through here, but finish rejects
  // the infinite corner.
  if (!(r.w > 0) || !(r.h > 0)) return std::nullopt;
  PathBuilder b;
  b.push_rect(r);
  return std::move(b).finish();
}

std::optional<Path> PathBuilder::from_circle(float cx, float cy, float r) {
  PathBuilder b;
  b.push_circle(cx, cy, r);
  return std::move(b).finish();
}

namespace {

cairo_matrix_t matrix_of(const Transform& t) {
  cairo_matrix_t m;
  // cairo takes (xx, yx, xy, yy, x0, y0), so x' = sx·x + kx·y + tx and y' = ky·x + sy·y + ty, the
  // same mapping as Transform::map_point.
  cairo_matrix_init(&m, t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
  return m;
}

cairo_operator_t operator_of(BlendMode b) {
  switch (b) {
    case BlendMode::Source:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::SourceOver:
      break;
  }
  // SourceOver and any other value draw with OVER.
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t filter_of(FilterQuality q) {
  switch (q) {
    case FilterQuality::Nearest:
      return CAIRO_FILTER_NEAREST;
    case FilterQuality::Bicubic:
      return CAIRO_FILTER_BEST;
    case FilterQuality::Bilinear:
      break;
  }
  return CAIRO_FILTER_BILINEAR;
}

bool invertible(const Transform& t) {
  // The determinant is taken in double so large float scales do not overflow; a zero or non-finite
  // one means cairo could not invert the matrix.
  const double det = double{t.sx} * t.sy - double{t.kx} * t.ky;
  return t.is_finite() && det != 0 && std::isfinite(det);
}

// One drawing call's context over the target, with the transform as its
// user space; nothing is drawn when the transform cannot be used.
class Context {
 public:
  Context(Pixmap& target, const Transform& t) : target_(target) {
    // cr_ stays null, and each drawing call checks get() and returns before drawing.
    if (!invertible(t)) return;
    cr_ = cairo_create(target.surface());
    const cairo_matrix_t m = matrix_of(t);
    cairo_set_matrix(cr_, &m);
  }
  ~Context() {
    if (!cr_) return;
    cairo_destroy(cr_);
    // The context goes first, then the flush pushes finished drawing into the pixel bytes before
    // anyone reads them.
    cairo_surface_flush(target_.surface());
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  cairo_t* get() const { return cr_; }

 private:
  Pixmap& target_;
  cairo_t* cr_ = nullptr;
};

void add_path(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  const auto& pts = path.points();
  std::size_t i = 0;
  // The current point is tracked because a quadratic's cubic controls are derived from where it
  // starts.
  double lx = 0, ly = 0;
  for (auto v : path.verbs()) {
    switch (v) {
      case Path::Verb::Move:
        cairo_move_to(cr, pts[i].x, pts[i].y);
        lx = pts[i].x;
        ly = pts[i].y;
        i += 1;
        break;
      case Path::Verb::Line:
        cairo_line_to(cr, pts[i].x, pts[i].y);
        lx = pts[i].x;
        ly = pts[i].y;
        i += 1;
        break;
      case Path::Verb::Quad: {
        // The quadratic as the cubic with the same curve.
        const double cx = pts[i].x, cy = pts[i].y, x = pts[i + 1].x, y = pts[i + 1].y;
        // Controls sit two thirds of the way from each end toward the quadratic control: from (0,
        // 0) with control (3, 3) to (6, 0) they are (2, 2) and (4, 2).
        cairo_curve_to(cr, lx + 2.0 / 3.0 * (cx - lx), ly + 2.0 / 3.0 * (cy - ly), x + 2.0 / 3.0 * (cx - x),
                       y + 2.0 / 3.0 * (cy - y), x, y);
        lx = x;
        ly = y;
        i += 2;
        break;
      }
      case Path::Verb::Cubic:
        cairo_curve_to(cr, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        lx = pts[i + 2].x;
        ly = pts[i + 2].y;
        i += 3;
        break;
      case Path::Verb::Close:
        cairo_close_path(cr);
        double x, y;
        // Closing returns cairo's current point to the subpath start, which a following quadratic
        // needs.
        cairo_get_current_point(cr, &x, &y);
        lx = x;
        ly = y;
        break;
    }
  }
}

// Sets the paint's source; returns the opacity still to apply (patterns).
float set_source(cairo_t* cr, const Paint& paint) {
  cairo_set_operator(cr, operator_of(paint.blend));
  cairo_set_antialias(cr, paint.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (const auto* c = std::get_if<Color>(&paint.shader)) {
    cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
    return 1;
  }
  const auto& p = std::get<Pattern>(paint.shader);
  // A missing pixmap or unusable pattern transform paints transparent and reports opacity 0, so
  // callers render nothing.
  if (!p.pixmap || !invertible(p.transform)) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    return 0;
  }
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(p.pixmap->surface());
  cairo_matrix_t m = matrix_of(p.transform);
  // Pattern::transform maps pattern pixels to user space, while a cairo pattern matrix maps user
  // space to pattern space, hence the inverse.
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_filter(pat, filter_of(p.quality));
  cairo_set_source(cr, pat);
  // The context holds its own reference to the source, so dropping ours keeps the pattern alive
  // until the context goes.
  cairo_pattern_destroy(pat);
  return num::clamp(p.opacity, 0.0f, 1.0f);
}

}  // namespace

void fill_path(Pixmap& target, const Path& path, const Paint& paint, FillRule rule, const Transform& transform) {
  Context ctx(target, transform);
  cairo_t* cr = ctx.get();
  if (!cr) return;
  const float opacity = set_source(cr, paint);
  cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  add_path(cr, path);
  // Full opacity fills directly; partial opacity clips to the path and paints the source scaled by
  // it; 0 draws nothing.
  if (opacity >= 1) {
    cairo_fill(cr);
  } else if (opacity > 0) {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
}

void stroke_path(Pixmap& target, const Path& path, const Paint& paint, const Stroke& stroke,
                 const Transform& transform) {
  // Negative, NaN and infinite widths draw nothing.
  if (!(stroke.width >= 0) || !std::isfinite(stroke.width)) return;
  Context ctx(target, transform);
  cairo_t* cr = ctx.get();
  if (!cr) return;
  const float opacity = set_source(cr, paint);
  cairo_set_line_width(cr, stroke.width);
  cairo_set_miter_limit(cr, stroke.miter_limit);
  cairo_set_line_cap(cr, stroke.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                         : stroke.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, stroke.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                          : stroke.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
  // An empty interval list strokes solid; cairo wants the lengths as doubles.
  if (stroke.dash && !stroke.dash->intervals.empty()) {
    std::vector<double> d(stroke.dash->intervals.begin(), stroke.dash->intervals.end());
    cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), stroke.dash->offset);
  }
  add_path(cr, path);
  if (opacity >= 1) {
    cairo_stroke(cr);
  } else if (opacity > 0) {
    // Stroking into a group and painting the group with alpha applies the opacity to the finished
    // stroke.
    cairo_push_group(cr);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
}

void fill_rect(Pixmap& target, const geom::Rect& rect, const Paint& paint, const Transform& transform) {
  if (auto path = PathBuilder::from_rect(rect)) fill_path(target, *path, paint, FillRule::Winding, transform);
}

void draw_pixmap(Pixmap& target, float x, float y, const Pixmap& source, const PixmapPaint& paint,
                 const Transform& transform) {
  // A non-finite position draws nothing.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  Context ctx(target, transform);
  cairo_t* cr = ctx.get();
  if (!cr) return;
  cairo_set_operator(cr, operator_of(paint.blend));
  cairo_set_source_surface(cr, source.surface(), x, y);
  cairo_pattern_t* pat = cairo_get_source(cr);
  cairo_pattern_set_filter(pat, filter_of(paint.quality));
  // Edge pixels repeat outwards and the clip keeps the image to its own
  // rectangle, so a scaled image does not fade at its borders.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, x, y, source.width(), source.height());
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, num::clamp(paint.opacity, 0.0f, 1.0f));
}

}  // namespace quillframe_core::paint
