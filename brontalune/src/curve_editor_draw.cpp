/*
 * Draws the curve editor canvas from the model, the shared View and the engine's live display
 * frame. `update` rebuilds both oscillators' closed patches, takes a snapshot of the view's osc,
 * side, selection, hover and drag, and decodes a changed live frame into one `Live` per
 * oscillator. It returns whether anything visible changed, and `draw` draws nothing until one
 * `update` has stored a patch pair. `draw` paints in layers: a still layer of grid, lanes, morph
 * paths and curves, kept as a pixel copy in the `still` cell and reused while its key holds; then
 * the live traces, the handles and halos, the morph strip and the status line.
 */
#include "brontalune/src/curve_editor_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "brontalune/src/displays.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe/editor_state.h"

namespace brontalune::editor {

namespace num = quillframe_base::num;
using brontalune_engine::curve::LaneParams;
using orvane_ui::trace::Glow;
using orvane_ui::trace::TracePoint;
using orvane_ui::trace::TraceStyle;

namespace {

using brontalune_engine::bridge::CurveFrame;
using displays::colour;
namespace pal = palette;

// Lanes are sampled as the engine samples the curves of its display frame,
// so the live curve lies over them.
constexpr std::size_t kSamples = CurveFrame::kSamples;
// Lanes are compiled as if played at 2^20 of a cycle per sample (4096
// samples a cycle), fine enough that no drawn segment collapses.
constexpr std::uint32_t kLaneIncrement = 1u << 20;

const Color kCurveA = colour(pal::CURVE_A);
const Color kCurveB = colour(pal::CURVE_B);
const Color kGrid = colour(pal::GRID);
const Color kSelection = colour(pal::SELECTION);
const Color kMorphPath = colour(pal::INK.alpha(0.35f));
const Color kLive = colour(pal::LIVE);
const Color kEnvRange = colour(pal::AMBER);
const Color kLfo1Range = colour(pal::LFO_1);
const Color kLfo2Range = colour(pal::LFO_2);
const Color kStatus = colour(pal::INK);
// Alpha of the seven in-between morph lanes, which sit faintly behind the two end curves.
constexpr float kLaneAlpha = 0.14f;

Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Every trace style uses the LIVE colour; `dashed` picks a 4 on, 3 off dash and width 1.2 instead
// of 1.3.
TraceStyle style(bool dashed, std::optional<Glow> glow, float opacity) {
  TraceStyle s;
  s.dashed = dashed;
  if (dashed) {
    s.dash_on = 4;
    s.dash_off = 3;
  }
  s.glow = glow;
  s.opacity = opacity;
  s.width = dashed ? 1.2f : 1.3f;
  s.r = pal::LIVE.r;
  s.g = pal::LIVE.g;
  s.b = pal::LIVE.b;
  return s;
}
// Style of the two spread curves; the main live trace uses `kSounding` while the frame says a
// voice sounds, else `kQuiet`.
const TraceStyle kSpreadEnds = style(true, std::nullopt, 0.6f);
const TraceStyle kSounding = style(false, displays::LIVE_GLOW, 0.95f);
const TraceStyle kQuiet = style(false, std::nullopt, 0.55f);

void fill(Pixmap& target, Color c, const Transform& t, const Rect& r) {
  quillframe_core::paint::fill_rect(target, r, Paint::solid(c), t);
}

Stroke stroke_of(float width) {
  Stroke s;
  s.width = width;
  return s;
}

// A walk halo's box, kept to the control's rectangle: the part inside is
// filled, and the box's own edges are outlined (a hairline) where they lie
// inside by at least half the line, stopping where the control cuts the box.
void halo_box(Pixmap& target, const Transform& t, const Rect& box, const Rect& clip, float hair, Color inside,
              Color edge) {
  // The part of the box inside the clip; negated comparisons also skip the drawing when a NaN
  // coordinate reaches the box.
  const float l = num::max(box.x, clip.x), top = num::max(box.y, clip.y);
  const float r = num::min(box.x + box.w, clip.x + clip.w), bottom = num::min(box.y + box.h, clip.y + clip.h);
  if (!(l < r && top < bottom)) return;
  const float half = hair / 2;
  // Side k runs from corner k to corner k + 1: top, right, bottom, left.
  const bool kept[4] = {box.y >= clip.y + half, box.x + box.w <= clip.x + clip.w - half,
                        box.y + box.h <= clip.y + clip.h - half, box.x >= clip.x + half};
  const Paint paint = Paint::solid(edge);
  // With no side cut, the whole box is filled and outlined as one closed rectangle.
  if (kept[0] && kept[1] && kept[2] && kept[3]) {
    fill(target, inside, t, box);
    if (auto p = quillframe_core::paint::PathBuilder::from_rect(box))
      quillframe_core::paint::stroke_path(target, *p, paint, stroke_of(hair), t);
    return;
  }
  fill(target, inside, t, Rect{l, top, r - l, bottom - top});
  // The corners are those of the clipped box, so a kept side runs only as far as the control's
  // edge.
  const Point corners[4] = {{l, top}, {r, top}, {r, bottom}, {l, bottom}};
  // Start after a cut side, so that each run of kept sides is one open line.
  std::size_t cut = 0;
  while (kept[cut]) ++cut;
  quillframe_core::paint::PathBuilder pb;
  bool open = false;
  for (std::size_t j = 1; j <= 4; ++j) {
    const std::size_t k = (cut + j) % 4;
    if (!kept[k]) {
      open = false;
      continue;
    }
    if (!open) pb.move_to(corners[k].x, corners[k].y);
    open = true;
    pb.line_to(corners[(k + 1) % 4].x, corners[(k + 1) % 4].y);
  }
  if (auto p = std::move(pb).finish()) quillframe_core::paint::stroke_path(target, *p, paint, stroke_of(hair), t);
}

// 257 samples of a compiled lane; the last at the very end of the cycle.
std::array<float, kSamples + 1> lane_samples(const Curve& a, const Curve& b, std::uint64_t points, float morph) {
  LaneParams lane;
  // The lane is compiled with at most 6 points, the same limit the editor applies elsewhere.
  lane.compute(a, b, static_cast<unsigned>(std::min<std::uint64_t>(points, 6)), kLaneIncrement, morph);
  std::array<float, kSamples + 1> s{};
  // `i << 24` puts sample i at phase i/256 of the 32-bit cycle. The last sample below is read at
  // the top phase rather than 0, so the line ends at the curve's end value instead of wrapping
  // back to its start.
  for (std::size_t i = 0; i < kSamples; ++i) s[i] = lane.eval(static_cast<std::uint32_t>(i << 24));
  s[kSamples] = lane.eval(0xFFFFFFFFu);
  return s;
}

// Whether the control sits on whole device pixels, and its device rectangle.
struct Aligned {
  std::int64_t x, y;
  std::uint32_t w, h;
};
std::optional<Aligned> aligned(const Rect& r, const Transform& t) {
  // Allows a 0.001 device-pixel error. Example: x = 10 at sx = 1.5 gives 15 (whole), x = 10.3
  // gives 15.45 (not whole), and then no copy is used.
  const auto whole = [](float v) { return std::fabs(v - num::round(v)) <= 0.001f; };
  const float x = r.x * t.sx + t.tx, y = r.y * t.sy + t.ty, w = r.w * t.sx, h = r.h * t.sy;
  // Skew makes the device rectangle non-axis-aligned; `!(w >= 1)` also rejects NaN and empty
  // sizes.
  if (t.kx != 0 || t.ky != 0 || !whole(x) || !whole(y) || !whole(w) || !whole(h) || !(w >= 1) || !(h >= 1))
    return std::nullopt;
  return Aligned{num::sat_cast<std::int64_t>(num::round(x)), num::sat_cast<std::int64_t>(num::round(y)),
                 num::sat_cast<std::uint32_t>(num::round(w)), num::sat_cast<std::uint32_t>(num::round(h))};
}

// Only a rectangle fully inside the pixmap is copied out, because `copy_out` reads rows without
// clipping.
bool inside(const Aligned& a, const Pixmap& p) {
  return a.x >= 0 && a.y >= 0 && a.x + a.w <= p.width() && a.y + a.h <= p.height();
}

void copy_out(const Pixmap& p, const Aligned& a, Still& s) {
  // Four bytes per pixel, rows packed with no padding.
  const std::size_t row = std::size_t{a.w} * 4;
  s.pixels.resize(row * a.h);
  for (std::uint32_t y = 0; y < a.h; ++y)
    std::memcpy(s.pixels.data() + row * y, p.row(static_cast<std::uint32_t>(a.y + y)).data() + 4 * a.x, row);
  s.w = a.w;
  s.h = a.h;
}

// The copy back into the target, clipped to its bounds.
void copy_in(Pixmap& p, const Aligned& a, const Still& s) {
  // Clips the copy to the pixmap and offsets into the stored rows to match. Example: a.x = -2, w =
  // 10, width 100 copies 8 pixels starting at stored column 2.
  const std::int64_t x0 = std::max<std::int64_t>(a.x, 0), x1 = std::min<std::int64_t>(a.x + a.w, p.width());
  const std::int64_t y0 = std::max<std::int64_t>(a.y, 0), y1 = std::min<std::int64_t>(a.y + a.h, p.height());
  if (x0 >= x1 || y0 >= y1) return;
  const std::size_t row = std::size_t{s.w} * 4;
  for (std::int64_t y = y0; y < y1; ++y)
    std::memcpy(p.row(static_cast<std::uint32_t>(y)).data() + 4 * x0,
                s.pixels.data() + row * static_cast<std::size_t>(y - a.y) + 4 * static_cast<std::size_t>(x0 - a.x),
                static_cast<std::size_t>(x1 - x0) * 4);
}

Live live_of(std::span<const float, CurveFrame::kWords> f, std::size_t o) {
  using F = CurveFrame;
  // Each oscillator's fields start at its own base in the frame; `kSounding` below is read without
  // the base, so it is one flag for both.
  const std::size_t b = F::base(o);
  const auto curve = [&](std::size_t at, std::array<float, kSamples>& out) {
    std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(b + at), kSamples, out.begin());
  };
  Live l;
  // Segment count held to 1..7, so the start and Y arrays are read within their seven segments
  // plus one end.
  std::size_t n = std::min<std::size_t>(num::sat_cast<std::uint32_t>(f[b + F::kSegments]), 7);
  if (n == 0) n = 1;
  curve(F::kCurve, l.samples);
  if (F::is_set(f[b + F::kHasPair])) {
    l.spread.emplace();
    curve(F::kPairFirst, l.spread->first);
    curve(F::kPairSecond, l.spread->second);
  }
  l.morph = f[b + F::kMorph];
  l.active = F::is_set(f[F::kSounding]);
  for (std::size_t i = 0; i < n; ++i) l.positions.emplace_back(f[b + F::kStarts + i], f[b + F::kYs + i]);
  // The end point always sits at u = 1; with the n starts this gives n + 1 positions, one per
  // handle.
  l.positions.emplace_back(1.0f, f[b + F::kYs + n]);
  return l;
}

}  // namespace

// Only weights and Y values are blended; every other field comes from `a`. Negative weights count
// as 0, e.g. a = -1, b = 2, t = 0.5 gives 1.
Curve morphed(const Curve& a, const Curve& b, float t) {
  Curve c = a;
  for (std::size_t i = 0; i < c.weights.size(); ++i)
    c.weights[i] = num::max(a.weights[i], 0.0f) * (1 - t) + num::max(b.weights[i], 0.0f) * t;
  for (std::size_t j = 0; j < c.ys.size(); ++j) c.ys[j] = a.ys[j] * (1 - t) + b.ys[j] * t;
  return c;
}

void line(Pixmap& target, const Paint& paint, const Stroke& stroke, const Transform& transform, float x0, float y0,
          float x1, float y1) {
  quillframe_core::paint::PathBuilder pb;
  pb.move_to(x0, y0);
  pb.line_to(x1, y1);
  if (auto p = std::move(pb).finish()) quillframe_core::paint::stroke_path(target, *p, paint, stroke, transform);
}

void polyline(Pixmap& target, Color colour, const Transform& transform, const Rect& area,
              std::span<const float> samples, float width) {
  // Sample i lies at i/kSamples, so kSamples + 1 samples span the area from left to right edge.
  if (samples.empty()) return;
  quillframe_core::paint::PathBuilder pb;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float x = area_x(area, static_cast<float>(i) / kSamples);
    // Values past ±1.2 are clamped, so an overshoot draws just beyond the area instead of far
    // outside the control.
    const float y = area_y(area, num::clamp(samples[i], -1.2f, 1.2f));
    if (i == 0) {
      pb.move_to(x, y);
    } else {
      pb.line_to(x, y);
    }
  }
  if (auto p = std::move(pb).finish())
    quillframe_core::paint::stroke_path(target, *p, Paint::solid(colour), stroke_of(width), transform);
}

std::string summary(std::uint32_t osc, Side side, std::uint64_t points) {
  // The count shown is capped at 6 while the plural looks at the raw count: 9 points read "6
  // POINTS", 1 reads "1 POINT".
  const std::uint64_t m = std::min<std::uint64_t>(points, 6);
  return "OSC " + std::to_string(osc + 1) + "   EDIT " + (side == Side::B ? "B" : "A") + "   " + std::to_string(m) +
         " POINT" + (points == 1 ? "" : "S");
}

CurveEditor::CurveEditor(SharedView v)
    : view(std::move(v)),
      lettering(lettering::Lettering::shared()),
      still(quillframe_base::make_shared_cell<std::optional<Still>>()),
      traces(quillframe_base::make_shared_cell<std::array<orvane_ui::trace::Trace, 2>>()) {}

// Returns true when patches, the viewed state or the live frame differ from what the last call
// stored.
bool CurveEditor::update(const quillframe::editor::EditorState& state) {
  bool changed = false;
  // The one place that keeps the View in step with the "osc" page.
  displays::follow_page(state, view);

  const Patch p = patch(state.model().values());
  // The closed-curve rule is applied before comparing, so the stored pair is exactly what `draw`
  // shows.
  std::pair<OscPatch, OscPatch> pair{close_curves(p.osc[0]), close_curves(p.osc[1])};
  if (!patches || !(*patches == pair)) {
    patches = std::move(pair);
    changed = true;
  }

  {
    // The view is borrowed only inside this block, so the cell is released before the live frame
    // is read.
    const auto v = view->borrow();
    const Seen now{v->osc, v->edited_side(), v->selection, v->hover, v->drag};
    if (!(now == seen)) {
      seen = now;
      changed = true;
    }
  }

  const auto& live_state = state.live();
  // A frame shorter than kWords, or one equal to the stored copy, leaves `live` as it was even
  // when the change counter moved.
  if (live_state.frame_changes != frame_id) {
    frame_id = live_state.frame_changes;
    const auto& f = live_state.frame;
    constexpr std::size_t words = CurveFrame::kWords;
    if (f.size() >= words && !(frame.size() == words && std::equal(frame.begin(), frame.end(), f.begin()))) {
      frame.assign(f.begin(), f.begin() + words);
      const std::span<const float, words> whole(frame.data(), words);
      live[0] = live_of(whole, 0);
      live[1] = live_of(whole, 1);
      changed = true;
    }
  }
  return changed;
}

void CurveEditor::trace(Pixmap& target, const Rect& area, const Rect& rect, const Transform& t,
                        std::span<const float, CurveFrame::kSamples> samples, const TraceStyle& s,
                        std::size_t renderer) {
  // Clip rectangle in device pixels, shifted by the transform's translation and rounded to whole
  // pixels.
  auto clip = rect.to_physical(t.sx);
  clip.x = num::sat_cast<std::int32_t>(num::round(static_cast<float>(clip.x) + t.tx));
  clip.y = num::sat_cast<std::int32_t>(num::round(static_cast<float>(clip.y) + t.ty));
  std::size_t i = 0;
  // `i` advances on each call, so a point's x comes from how many samples were mapped before it.
  const auto to_point = [&](float v) {
    const float x = area_x(area, static_cast<float>(i++) / kSamples) * t.sx + t.tx;
    const float y = area_y(area, num::clamp(v, -1.2f, 1.2f)) * t.sy + t.ty;
    return TracePoint{x, y};
  };
  // Trace 0 draws both spread ends and trace 1 the main live curve.
  quillframe_base::check(renderer < 2, "curve editor: trace renderer out of range");
  auto tr = traces->borrow_mut();
  (*tr)[renderer].draw_samples(target, samples.begin(), samples.end(), to_point, s, clip, t.sx);
}

void CurveEditor::draw(Pixmap& target, const Rect& rect, const Transform& t,
                       const quillframe_core::widget::WidgetState&) {
  // Before the first `update` there is no patch, so nothing is drawn.
  if (!patches) return;
  // Copies the View so the cell is not held while drawing.
  const View v = *view->borrow();
  quillframe_base::check(v.osc < 2, "curve editor: oscillator index out of range");
  const OscPatch& osc = v.osc == 0 ? patches->first : patches->second;
  const Side side = v.edited_side();
  const bool on_b = side == Side::B;
  const Curve& edited = on_b ? osc.b : osc.a;
  const Curve& other = on_b ? osc.a : osc.b;
  const Color edited_colour = on_b ? kCurveB : kCurveA;
  const Color other_colour = on_b ? kCurveA : kCurveB;
  const Rect area = curve_area(rect);
  const std::uint64_t m = std::min<std::uint64_t>(osc.points, 6), n = m + 1;
  // One device pixel in logical units, for hairlines at any scale.
  const float hair = 1 / t.sx;
  const float right = area.x + area.w;
  const std::vector<float> b = bounds(edited.weights, osc.points);

  // Still layer: from the copy when nothing it shows has changed.
  const std::optional<Aligned> al = aligned(rect, t);
  // Everything the still layer depends on; the device size, checked next, must match as well.
  const StillKey key{v.selection, osc, v.osc, rect.w, rect.h, t.sx, t.sy, side};
  bool restored = false;
  {
    auto held = still->borrow();
    if (al && *held && (*held)->key == key && (*held)->w == al->w && (*held)->h == al->h) {
      copy_in(target, *al, **held);
      restored = true;
    }
  }
  if (!restored) {
    ++still_draws;
    // A selection past the last segment in use is not drawn; b has n + 1 entries, so b[selection +
    // 1] stays in range. A zero-width segment still shows 0.5 wide.
    if (v.selection && *v.selection <= m) {
      const float x0 = area_x(area, b[*v.selection]), x1 = area_x(area, b[*v.selection + 1]);
      fill(target, kSelection, t, Rect{x0, area.y, num::max(x1 - x0, 0.5f), area.h});
    }
    const Paint grid = Paint::solid(kGrid);
    // Bottom, middle (Y value 0) and top lines.
    for (float y : {area.y + area.h, area.y + area.h / 2, area.y}) line(target, grid, stroke_of(hair), t, area.x, y, right, y);
    // Only inner boundaries; the area's own edges are 0 and 1.
    for (std::uint64_t i = 1; i < n; ++i) {
      const float x = area_x(area, b[i]);
      line(target, grid, stroke_of(hair), t, x, area.y, x, area.y + area.h);
    }
    // Morph 1/8 to 7/8; k = 2 gives mix 0.25, a colour three parts A to one part B.
    for (int k = 1; k <= 7; ++k) {
      const float mix = static_cast<float>(k) / 8;
      const Color c{kCurveA.r * (1 - mix) + kCurveB.r * mix, kCurveA.g * (1 - mix) + kCurveB.g * mix,
                    kCurveA.b * (1 - mix) + kCurveB.b * mix, kLaneAlpha};
      polyline(target, c, t, area, lane_samples(osc.a, osc.b, osc.points, mix), 1.0f);
    }
    // The path of every handle as the morph runs from A to B.
    std::vector<std::vector<std::pair<float, float>>> steps;
    // 25 morph steps from 0 to 1, each with n + 1 handles, so steps[k][h] exists for every h drawn
    // below.
    for (int k = 0; k <= 24; ++k) steps.push_back(handles(morphed(osc.a, osc.b, static_cast<float>(k) / 24), osc.points));
    Stroke dashed = stroke_of(1.0f);
    dashed.dash = quillframe_core::paint::StrokeDash{{1.5f, 2.5f}, 0};
    for (std::uint64_t h = 0; h <= n; ++h) {
      quillframe_core::paint::PathBuilder pb;
      for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto [u, y] = steps[k][h];
        if (k == 0) {
          pb.move_to(area_x(area, u), area_y(area, y));
        } else {
          pb.line_to(area_x(area, u), area_y(area, y));
        }
      }
      if (auto p = std::move(pb).finish())
        quillframe_core::paint::stroke_path(target, *p, Paint::solid(kMorphPath), dashed, t);
    }
    // The other side's pure curve (morph 0 for A, 1 for B), faint, then the edited side's curve
    // over it, thicker.
    polyline(target, with_alpha(other_colour, 0.45f), t, area,
             lane_samples(osc.a, osc.b, osc.points, on_b ? 0.0f : 1.0f), 1.0f);
    polyline(target, edited_colour, t, area, lane_samples(osc.a, osc.b, osc.points, on_b ? 1.0f : 0.0f), 1.6f);

    auto held = still->borrow_mut();
    // A copy is kept only when aligned and inside the target; otherwise the old copy is dropped so
    // the next frame redraws.
    if (al && inside(*al, target)) {
      if (!*held) held->emplace();
      (*held)->key = key;
      copy_out(target, *al, **held);
    } else {
      held->reset();
    }
  }

  // Live layer.
  const std::optional<Live>& lv = live[v.osc];
  if (lv) {
    if (lv->spread) {
      trace(target, area, rect, t, lv->spread->first, kSpreadEnds, 0);
      trace(target, area, rect, t, lv->spread->second, kSpreadEnds, 0);
    }
    trace(target, area, rect, t, lv->samples, lv->active ? kSounding : kQuiet, 1);
    const Color c = with_alpha(kLive, lv->active ? 0.95f : 0.55f);
    // While sounding, the dots follow the engine's reported handle positions; else they show the
    // patch handles at the live morph, clamped to 0..1.
    const auto at = lv->active ? lv->positions
                               : handles(morphed(osc.a, osc.b, num::clamp(lv->morph, 0.0f, 1.0f)), osc.points);
    for (const auto& [u, y] : at) displays::disc(target, c, t, area_x(area, u), area_y(area, y), 2.5f);
  }

  // Foreground: the other curve's handles, then the edited curve's halos and handles.
  std::optional<Target> active = v.drag ? v.drag : v.hover;
  for (const auto& [u, y] : handles(other, osc.points))
    displays::disc(target, with_alpha(other_colour, 0.6f), t, area_x(area, u), area_y(area, y), 2.0f);
  const auto hs = handles(edited, osc.points);
  for (std::uint64_t i = 0; i < hs.size(); ++i) {
    const float x = area_x(area, hs[i].first), y = area_y(area, hs[i].second);
    const HaloSize h = halo(area, osc, side, i);
    const bool lit = active && active->kind == Target::Kind::Halo && active->index == i;
    // A halo is drawn when either walk is non-zero, or when the pointer is over or dragging it
    // even with no walk.
    if (h.seg_walk > 0 || h.y_walk > 0 || lit)
      halo_box(target, t, Rect{x - h.hw, y - h.hh, 2 * h.hw, 2 * h.hh}, rect, hair,
               with_alpha(edited_colour, lit ? 0.25f : 0.08f), with_alpha(edited_colour, lit ? 0.8f : 0.3f));
    // The hovered or dragged handle is drawn 7 pixels wide, others 5.
    const float s = active && active->kind == Target::Kind::Handle && active->index == i ? 7.0f : 5.0f;
    fill(target, edited_colour, t, Rect{x - s / 2, y - s / 2, s, s});
  }

  // Morph strip above the area.
  line(target, Paint::solid(kGrid), stroke_of(hair), t, area.x, rect.y + 24, right, rect.y + 24);
  lettering.draw(target, "A", kCurveA, t, area.x - 9, rect.y + 27, 0, 7);
  lettering.draw(target, "B", kCurveB, t, right + 3, rect.y + 27, 0, 7);
  const float mo = osc.morph.morph, e = osc.morph.env_depth;
  const float l1 = std::fabs(osc.morph.lfo1_depth), l2 = std::fabs(osc.morph.lfo2_depth);
  const auto range = [&](float lo, float hi, float y, Color c) {
    // Spans under 0.0001 are not drawn, and the negated test also skips NaN bounds.
    if (!(hi - lo >= 0.0001f)) return;
    line(target, Paint::solid(c), stroke_of(2), t, area_x(area, num::clamp(lo, 0.0f, 1.0f)), y,
         area_x(area, num::clamp(hi, 0.0f, 1.0f)), y);
  };
  // The envelope range runs from the morph toward morph + depth either way. Example: morph 0.3,
  // depth -0.5 spans -0.2..0.3, drawn from 0 to 0.3.
  range(num::min(mo, mo + e), num::max(mo, mo + e), rect.y + 20, kEnvRange);
  // LFO ranges are symmetric about the morph, ±|depth|, on their own rows at 24 and 28.
  range(mo - l1, mo + l1, rect.y + 24, kLfo1Range);
  range(mo - l2, mo + l2, rect.y + 28, kLfo2Range);
  const float tick = area_x(area, num::clamp(mo, 0.0f, 1.0f));
  line(target, Paint::solid(kStatus), stroke_of(1.5f), t, tick, rect.y + 18, tick, rect.y + 30);
  // The engine's live morph as a small triangle below the strip, apex at rect.y + 31, pointing at
  // it.
  if (lv) {
    const float xl = area_x(area, num::clamp(lv->morph, 0.0f, 1.0f));
    quillframe_core::paint::PathBuilder pb;
    pb.move_to(xl, rect.y + 31);
    pb.line_to(xl + 3.5f, rect.y + 36);
    pb.line_to(xl - 3.5f, rect.y + 36);
    pb.close();
    if (auto p = std::move(pb).finish())
      quillframe_core::paint::fill_path(target, *p, Paint::solid(kLive), quillframe_core::paint::FillRule::Winding, t);
  }

  // Status line.
  const std::string status = active ? say(*active, side, osc, v.selection) : summary(v.osc, side, osc.points);
  lettering.draw(target, status, kStatus, t, area.x, rect.y + 12, 0, 8);
}

// Prints only the viewed state last stored by `update`; a target prints as its kind and index.
std::ostream& operator<<(std::ostream& os, const CurveEditor& e) {
  const auto target = [&](const std::optional<Target>& t) -> std::ostream& {
    if (!t) return os << "None";
    // Indexed by the enum's order: Handle, Halo, Segment.
    const char* kinds[] = {"Handle", "Halo", "Segment"};
    return os << "Some(" << kinds[static_cast<int>(t->kind)] << "(" << t->index << "))";
  };
  os << "CurveEditor { seen: (" << e.seen.osc << ", " << (e.seen.side == Side::B ? "B" : "A") << ", ";
  if (e.seen.selection) {
    os << "Some(" << *e.seen.selection << ")";
  } else {
    os << "None";
  }
  os << ", ";
  target(e.seen.hover) << ", ";
  target(e.seen.drag) << "), .. }";
  return os;
}

}  // namespace brontalune::editor
