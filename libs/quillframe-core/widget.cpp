/*
 * Paints every kind of control onto a pixmap: vector widgets build paths with PathBuilder and fill
 * or stroke them in their own colour fields, while sprite widgets pick frames from a shared skin
 * raster and draw them scaled back to logical size. WidgetState's value, origin and steps, with
 * its hover, press, select and dimmed flags, choose the colours, angles, cap positions and frame
 * indices. Fader, Selector, draw_cap_and_grip and SpriteFader all place the cap through Travel, so
 * it sits in the same place whichever of them draws it. default_widget and widget_for turn a
 * layout control's kind, and its skin if it has one, into the widget that draws it.
 */
#include "quillframe-core/widget.h"

#include <cmath>
#include <numbers>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-core/meter_draw.h"
#include "quillframe-core/scope.h"

namespace quillframe_core::widget {

namespace num = quillframe_base::num;
using geom::Rect;
using paint::Paint;
using paint::PathBuilder;
using paint::Pixmap;
using paint::Transform;

namespace {

float clamp01(float v) { return num::clamp(v, 0.0f, 1.0f); }

// Half the shorter side; a NaN width takes the height.
float half_of(const Rect& r) { return 0.5f * num::min(r.w, r.h); }

// An empty result from from_circle draws nothing.
void fill_circle(Pixmap& target, Color c, float cx, float cy, float r, const Transform& t) {
  if (auto p = PathBuilder::from_circle(cx, cy, r)) paint::fill_path(target, *p, Paint::solid(c), paint::FillRule::Winding, t);
}

// Round caps give a single segment half-disc ends; an absent path draws nothing.
void stroke_round(Pixmap& target, const std::optional<paint::Path>& path, Color c, float width, const Transform& t) {
  if (!path) return;
  paint::Stroke s;
  s.width = width;
  s.cap = paint::LineCap::Round;
  paint::stroke_path(target, *path, Paint::solid(c), s, t);
}

std::optional<paint::Path> line(float x0, float y0, float x1, float y1) {
  PathBuilder b;
  b.move_to(x0, y0);
  b.line_to(x1, y1);
  return std::move(b).finish();
}

void fill_rounded_r(Pixmap& target, Color c, const Rect& r, float radius, const Transform& t) {
  if (auto p = rounded_rect(r, radius)) paint::fill_path(target, *p, Paint::solid(c), paint::FillRule::Winding, t);
}

// Fader and selector travel: cap = min(0.6 w, 0.25 h), travel = max(h - cap, 1).
struct Travel {
  // Cap height, usable travel, track width and the rectangle's centre x. For a 20 by 100
  // rectangle: cap = min(12, 25) = 12, travel = 88, tw = max(3.6, 1) = 3.6, cx = x + 10.
  float cap, travel, tw, cx;
  explicit Travel(const Rect& r)
      : cap(num::min(0.6f * r.w, 0.25f * r.h)),
        travel(num::max(r.h - cap, 1.0f)),
        tw(num::max(0.18f * r.w, 1.0f)),
        cx(r.x + r.w / 2) {}
  // Value 1 puts the cap's top at r.y and value 0 puts it at r.y + travel; with the 20 by 100
  // example, value 0.25 gives r.y + 0.75 * 88 = r.y + 66.
  float cap_top(const Rect& r, float value) const { return r.y + (1 - clamp01(value)) * travel; }
};

// Used by both Fader and Selector: the cap spans the full width, and the grip is a bar 70% as
// wide, centred in the cap.
void draw_cap_and_grip(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s, Color cap,
                       Color cap_active, Color accent, Color grip) {
  const Travel tr(r);
  const float top = tr.cap_top(r, s.value);
  fill_rounded(target, s.hovered || s.pressed ? cap_active : cap, {r.x, top, r.w, tr.cap}, t);
  // The grip is 12% of the cap's height but never under one logical pixel.
  const float g = num::max(0.12f * tr.cap, 1.0f);
  fill_rounded(target, s.pressed ? accent : grip, {r.x + 0.15f * r.w, top + tr.cap / 2 - g / 2, 0.7f * r.w, g}, t);
}

// Draws frame `index` of the held raster with its top-left corner at (x, y),
// covering its logical size: transform · translate(x, y) · scale(1 / s).
void draw_frame(raster::SkinRaster& raster, std::size_t index, Pixmap& target, float x, float y,
                const Transform& transform) {
  // The frame is fetched for the device scale and drawn at 1 / s, so the scale in `transform`
  // brings it back to its pixel size; at scale 2 the frame is drawn at half size in logical units.
  const float s = transform.scale();
  const Pixmap& frame = raster.frame(index, s);
  const Transform t = transform.pre_translate(x, y).pre_scale(1 / s, 1 / s);
  paint::draw_pixmap(target, 0, 0, frame, {.quality = paint::FilterQuality::Bilinear}, t);
}

}  // namespace

// Each corner is a quadratic curve whose control point is the rectangle's corner.
std::optional<paint::Path> rounded_rect(const Rect& rect, float radius) {
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  // `!(w > 0)` rejects zero, negative and NaN sizes alike.
  if (!(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
    return std::nullopt;
  // Example: radius 10 on a 30 by 12 rectangle gives min(10, 15) = 10, then min(10, 6) = 6, so the
  // short ends become half-rounds.
  float r = num::min(radius, w / 2);
  r = num::min(r, h / 2);
  r = num::max(r, 0.0f);
  PathBuilder b;
  b.move_to(x + r, y);
  b.line_to(x + w - r, y);
  b.quad_to(x + w, y, x + w, y + r);
  b.line_to(x + w, y + h - r);
  b.quad_to(x + w, y + h, x + w - r, y + h);
  b.line_to(x + r, y + h);
  b.quad_to(x, y + h, x, y + h - r);
  b.line_to(x, y + r);
  b.quad_to(x, y, x + r, y);
  b.close();
  return std::move(b).finish();
}

// Example: 20 by 8 gives 0.3 * 8 = 2.4; 40 by 40 gives 12, capped at 4.
void fill_rounded(Pixmap& target, Color colour, const Rect& r, const Transform& transform) {
  fill_rounded_r(target, colour, r, num::min(0.3f * num::min(r.w, r.h), 4.0f), transform);
}

// Value 0.5 gives no rotation; with a 270 degree sweep, value 0 turns -135 degrees and value 1
// turns +135.
Transform knob_rotation(float cx, float cy, float value, float sweep) {
  return Transform::from_rotate_at((clamp01(value) - 0.5f) * sweep, cx, cy);
}

// last is n - 1, or 0 for an empty strip. Example: n = 5 and value 0.6 give round(2.4) = frame 2;
// the final check keeps the index at most last.
std::size_t filmstrip_frame(std::size_t n, float value) {
  const std::size_t last = n == 0 ? 0 : n - 1;
  const auto k = num::sat_cast<std::size_t>(num::round(clamp01(value) * static_cast<float>(last)));
  return k < last ? k : last;
}

// The chord count is the arc's device-pixel length over 3. Example: 270 degrees at radius 20 and
// scale 2 gives 4.712 * 20 * 2 = 188.5, / 3 = 62.8, so 63 chords.
std::optional<paint::Path> Knob::arc(float cx, float cy, float radius, float start, float end, float device_scale) {
  constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
  const float chords = std::ceil(std::fabs(end - start) * kDegToRad * radius * device_scale / 3.0f);
  const int n = static_cast<int>(num::clamp(num::max(chords, 2.0f), 2.0f, 512.0f));
  PathBuilder b;
  // k runs up to n inclusive, giving n + 1 points, so the last point lands exactly on `end`.
  for (int k = 0; k <= n; ++k) {
    const float a = (start + static_cast<float>(k) / static_cast<float>(n) * (end - start)) * kDegToRad;
    const float px = cx + radius * std::sin(a);
    // Device y grows downward, so x = sin and y = -cos put angle 0 at the top and turn it
    // clockwise.
    const float py = cy - radius * std::cos(a);
    if (k == 0) {
      b.move_to(px, py);
    } else {
      b.line_to(px, py);
    }
  }
  return std::move(b).finish();
}

// Layers are painted back to front: the track arc, then the value arc, then the cap disc, then the
// pointer, each covering the ones before.
void Knob::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  const float half = half_of(r);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const float ds = t.scale();
  const float radius = 0.88f * half, width = 0.12f * half;
  stroke_round(target, arc(cx, cy, radius, -135, 135, ds), track, width, t);
  // Maps value 0..1 to -135..135 degrees; 0.5 points straight up.
  const float av = clamp01(s.value) * 270 - 135;
  const float ao = clamp01(s.origin) * 270 - 135;
  // The value arc runs from the origin to the value, so a bipolar origin of 0.5 grows from the top
  // either way; it is skipped when the two are within 0.01 degree.
  if (std::fabs(av - ao) > 0.01f)
    stroke_round(target, arc(cx, cy, radius, num::min(av, ao), num::max(av, ao), ds), accent, width, t);
  fill_circle(target, s.hovered || s.pressed ? cap_active : cap, cx, cy, 0.66f * half, t);
  // The pointer runs along the value's angle from 0.18 to 0.56 of `half`, so it stays inside the
  // cap disc of radius 0.66 `half`.
  const float a = av * std::numbers::pi_v<float> / 180.0f;
  const float sn = std::sin(a), cs = std::cos(a);
  stroke_round(target, line(cx + 0.18f * half * sn, cy - 0.18f * half * cs, cx + 0.56f * half * sn, cy - 0.56f * half * cs),
               s.pressed ? accent : pointer, 0.09f * half, t);
}

// The track follows the path of the cap's centre, from cap/2 below the top to cap/2 above the
// bottom. The fill runs from the cap's centre at `value` down to the bottom; for the 20 by 100
// example at 0.25, level = r.y + 6 + 66 = r.y + 72, giving a fill 22 tall.
void Fader::draw_slot(const Fader& c, Pixmap& target, const Rect& r, const Transform& t, float value) {
  const Travel tr(r);
  fill_rounded(target, c.track, {tr.cx - tr.tw / 2, r.y + tr.cap / 2, tr.tw, r.h - tr.cap}, t);
  const float level = r.y + tr.cap / 2 + (1 - clamp01(value)) * tr.travel;
  const float bottom = r.y + r.h - tr.cap / 2;
  // At value 0 level equals bottom and nothing is filled; when travel is held at 1 on a very short
  // rectangle, level can pass bottom, and this check skips the fill.
  if (bottom > level) fill_rounded(target, c.accent, {tr.cx - tr.tw / 2, level, tr.tw, bottom - level}, t);
}

void Fader::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  draw_slot(*this, target, r, t, s.value);
  draw_cap_and_grip(target, r, t, s, cap, cap_active, accent, grip);
}

void Selector::draw_slot(const Selector& c, Pixmap& target, const Rect& r, const Transform& t, std::uint16_t steps) {
  const Travel tr(r);
  fill_rounded(target, c.track, {tr.cx - tr.tw / 2, r.y + tr.cap / 2, tr.tw, tr.travel}, t);
  // At least two ticks, so the n - 1 divisor is never zero. Tick 0 sits at the value-0 end
  // (bottom) and tick n - 1 at the top.
  const int n = steps < 2 ? 2 : steps;
  const float th = num::max(0.012f * r.h, 1.0f);
  // Ticks sit on both sides of the track. Example: w = 20 and tw = 3.6 give tick_w 6.4, with left
  // ticks at x..x+6.4, the track at x+8.2..x+11.8 and right ticks at x+13.6..x+20.
  const float tick_w = r.w / 2 - tr.tw;
  for (int i = 0; i < n; ++i) {
    // Each tick is centred on the cap-centre position for its step. With 3 steps and travel 88,
    // tick 1 sits 44 below the top of the track.
    const float top =
        r.y + tr.cap / 2 + (1 - num::min(static_cast<float>(i) / static_cast<float>(n - 1), 1.0f)) * tr.travel - th / 2;
    fill_rounded(target, c.tick, {r.x, top, tick_w, th}, t);
    fill_rounded(target, c.tick, {tr.cx + tr.tw, top, tick_w, th}, t);
  }
}

void Selector::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  draw_slot(*this, target, r, t, s.steps);
  draw_cap_and_grip(target, r, t, s, cap, cap_active, accent, grip);
}

// The lever points up at value 0.5 or above and down below it. With three steps, values within
// 0.25 of the middle show a dot for the centre position instead; for example 0.5 shows the dot and
// 1 points up.
void Bat::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  const float half = half_of(r);
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  fill_circle(target, base, cx, cy, 0.45f * half, t);
  const Color c = s.pressed ? lever_pressed : lever;
  const float lw = 0.22f * half;
  if (s.steps == 3 && std::fabs(s.value - 0.5f) < 0.25f) {
    fill_circle(target, c, cx, cy, 0.8f * lw, t);
  } else {
    const float end = s.value >= 0.5f ? cy - 0.85f * half : cy + 0.85f * half;
    stroke_round(target, line(cx, cy, cx, end), c, lw, t);
  }
}

void Field::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  // d is one device pixel in logical units. Insetting the box by d/2 keeps the d-wide outline
  // inside r; at sx = 2, d = 0.5.
  const float d = 1 / t.sx;
  const auto box = rounded_rect({r.x + d / 2, r.y + d / 2, r.w - d, r.h - d}, 3);
  if (box) {
    paint::fill_path(target, *box, Paint::solid(s.hovered || s.pressed ? fill_active : fill), paint::FillRule::Winding,
                     t);
    paint::Stroke st;
    st.width = d;
    paint::stroke_path(target, *box, Paint::solid(outline), st, t);
  }
  // The chevron is centred a/2 in from the right edge. Example: h = 24 gives a = 16, ax = right -
  // 8, and aw = max(2.88, 2) = 2.88.
  const float a = num::min(r.h, 16.0f);
  const float ax = r.x + r.w - a / 2;
  const float aw = num::max(0.18f * a, 2.0f);
  const float cy = r.y + r.h / 2;
  PathBuilder b;
  b.move_to(ax - aw, cy - aw / 2);
  b.line_to(ax, cy + aw / 2);
  b.line_to(ax + aw, cy - aw / 2);
  stroke_round(target, std::move(b).finish(), arrow, 1.4f, t);
}

void Push::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  // An idle button draws nothing; pressed takes the press colour even while hovered.
  if (!s.pressed && !s.hovered) return;
  fill_rounded_r(target, s.pressed ? press : hover, r, 0.2f * num::min(r.w, r.h), t);
}

void Lamp::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  const float i = 0.12f * num::min(r.w, r.h);
  const Rect in{r.x + i, r.y + i, r.w - 2 * i, r.h - 2 * i};
  // An on lamp ignores hover and press; only the off colour reacts to them.
  const Color c = s.value >= 0.5f ? on : (s.hovered || s.pressed ? off_active : off);
  fill_rounded_r(target, c, in, 0.2f * num::min(in.w, in.h), t);
}

void Tab::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  if (auto p = rounded_rect(r, 0.2f * r.h)) {
    paint::fill_path(target, *p, Paint::solid(s.selected ? body_selected : body), paint::FillRule::Winding, t);
    paint::Stroke st;
    st.width = 1;
    paint::stroke_path(target, *p, Paint::solid(outline), st, t);
  }
  // The lamp is a d by d square with radius d/2, which makes it a circle, centred vertically and
  // 0.8 d in from the right edge. At h = 20, d = 6 and it starts 10.8 from the right.
  const float d = 0.3f * r.h;
  fill_rounded_r(target, s.value >= 0.5f ? lamp_on : lamp_off, {r.x + r.w - 1.8f * d, r.y + r.h / 2 - d / 2, d, d},
                 d / 2, t);
}

// Sweep and period are read from the skin once, through a read borrow held only inside the
// constructor.
SpriteKnob::SpriteKnob(raster::SharedSkinRaster r) : raster(std::move(r)) {
  const auto held = raster->borrow();
  sweep = held->skin().sweep;
  period = held->skin().period;
}

void SpriteKnob::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  auto held = raster->borrow_mut();
  const float v = clamp01(s.value);
  const std::size_t n = held->frame_count();
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  const Transform turned = t.pre_concat(knob_rotation(cx, cy, v, sweep));
  // With a period, frame 0 turns over a fixed background chosen from frames 1..n-1 by the angle
  // modulo the period. Example: sweep 270, period 90, n = 5, v = 1 gives 135 mod 90 = 45, then
  // 45/90 * 4 = 2, so d = 2 % 4 + 1 = 3; a step of 4 wraps back to frame 1.
  if (period > 0) {
    std::size_t d = 1;
    if (n >= 2) {
      float m = std::fmod((v - 0.5f) * sweep, period);
      // fmod keeps the sign of its first argument, so v = 0 gives -135 mod 90 = -45, which this
      // step turns into 45.
      if (m < 0) m += period;
      const auto step = num::sat_cast<std::size_t>(num::round(m / period * static_cast<float>(n - 1)));
      d = step % (n - 1) + 1;
    }
    // The background is drawn unturned first, then the turning frame 0 on top of it.
    draw_frame(*held, d, target, r.x, r.y, t);
    draw_frame(*held, 0, target, r.x, r.y, turned);
  } else if (n <= 2) {
    draw_frame(*held, 0, target, r.x, r.y, t);
    draw_frame(*held, 1, target, r.x, r.y, turned);
  } else {
    // Longer skins without a period pick a single frame as a filmstrip, without rotation.
    draw_frame(*held, filmstrip_frame(n, v), target, r.x, r.y, t);
  }
}

void SpriteFader::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  auto held = raster->borrow_mut();
  const std::size_t n = held->frame_count();
  const Travel tr(r);
  const float top = tr.cap_top(r, s.value);
  // A one-frame skin holds only the cap, so the track is drawn as vectors in the palette's
  // colours.
  if (n == 1) {
    if (selector) {
      Selector::draw_slot(palette, target, r, t, s.steps);
    } else {
      // Only track and accent are copied, the two colours Fader::draw_slot reads.
      Fader f;
      f.track = palette.track;
      f.accent = palette.accent;
      Fader::draw_slot(f, target, r, t, s.value);
    }
  } else if (n >= 2) {
    draw_frame(*held, 0, target, r.x, r.y, t);
    if (n > 2 && !(n == 4 && s.dimmed)) {
      // The lit track shows from the cap's centre down, clipped, not stretched.
      const float ds = t.scale();
      // The lit frame becomes a pattern anchored at r's top-left and scaled by 1 / ds, so its
      // pixels line up with frame 0. fill_rect then shows only the part from the cap's centre
      // down.
      const Pixmap& lit = held->frame(1, ds);
      Paint p;
      p.shader = paint::Pattern{&lit, paint::FilterQuality::Bilinear, 1,
                                Transform::from_translate(r.x, r.y).pre_scale(1 / ds, 1 / ds)};
      paint::fill_rect(target, {r.x, top + tr.cap / 2, r.w, r.y + r.h - top - tr.cap / 2}, p, t);
    }
  }
  // Four undimmed frames use frame 2 as the cap, and four dimmed frames use frame 3. Other counts
  // use the last frame, or frame 0 for an empty skin.
  const std::size_t cap_frame = (n == 4 && !s.dimmed) ? 2 : (n == 0 ? 0 : n - 1);
  // The cap frame's top-left follows the cap's top, not r.y.
  draw_frame(*held, cap_frame, target, r.x, top, t);
}

// True only for a fader, not a selector, whose skin has exactly four frames; it borrows the raster
// to count them.
bool SpriteFader::draws_dimmed() const { return !selector && raster->borrow()->frame_count() == 4; }

void SpriteSwitch::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  auto held = raster->borrow_mut();
  const std::size_t n = held->frame_count();
  // One or two frames switch at 0.5. More frames spread the value across them, so three frames at
  // 0.5 give round(1) = frame 1.
  const std::size_t k = n <= 2 ? (s.value >= 0.5f ? 1 : 0)
                               : num::sat_cast<std::size_t>(num::round(clamp01(s.value) * static_cast<float>(n - 1)));
  draw_frame(*held, k, target, r.x, r.y, t);
}

void SpriteTab::draw(Pixmap& target, const Rect& r, const Transform& t, const WidgetState& s) {
  auto held = raster->borrow_mut();
  const std::size_t n = held->frame_count();
  // Four or more frames combine the on flag and the selected flag: unselected off is 0, unselected
  // on is 1, selected off is 2 and selected on is 3.
  const std::size_t k = n < 4 ? (s.selected ? 1 : 0) : (s.value >= 0.5f ? 1 : 0) + (s.selected ? 2 : 0);
  draw_frame(*held, k, target, r.x, r.y, t);
}

// Button and Radio share Lamp, Dropdown and Preset share Field, and Canvas gets Blank. The return
// after the switch covers a tag outside the listed cases.
std::unique_ptr<Widget> default_widget(const layout::ControlKind& kind) {
  using K = layout::ControlKind;
  switch (kind.tag) {
    case K::Knob:
      return std::make_unique<Knob>();
    case K::Fader:
      return std::make_unique<Fader>();
    case K::Selector:
      return std::make_unique<Selector>();
    case K::Toggle:
      return std::make_unique<Bat>();
    case K::Button:
    case K::Radio:
      return std::make_unique<Lamp>();
    case K::Dropdown:
    case K::Preset:
      return std::make_unique<Field>();
    case K::Action:
      return std::make_unique<Push>();
    case K::Scope:
      return std::make_unique<telemetry::Scope>();
    case K::Meter:
      return std::make_unique<telemetry::Meter>();
    case K::Canvas:
      return std::make_unique<Blank>();
    case K::Tab:
      return std::make_unique<Tab>();
  }
  return std::make_unique<Blank>();
}

std::unique_ptr<Widget> widget_for(const layout::Control& control, raster::SkinCache& skins) {
  using K = layout::ControlKind;
  if (!control.skin) return default_widget(control.kind);
  // Kinds without a sprite widget, such as Dropdown, fall back to the vector widget even when they
  // have a skin. Selector reuses SpriteFader with its selector flag set.
  switch (control.kind.tag) {
    case K::Knob:
      return std::make_unique<SpriteKnob>(skins.get(*control.skin));
    case K::Fader:
      return std::make_unique<SpriteFader>(skins.get(*control.skin), false);
    case K::Selector:
      return std::make_unique<SpriteFader>(skins.get(*control.skin), true);
    case K::Toggle:
    case K::Button:
    case K::Radio:
      return std::make_unique<SpriteSwitch>(skins.get(*control.skin));
    case K::Tab:
      return std::make_unique<SpriteTab>(skins.get(*control.skin));
    default:
      return default_widget(control.kind);
  }
}

}  // namespace quillframe_core::widget
