/*
 * Implements the self-drawn displays and the installer that attaches them. Each widget's update
 * works out the small value it shows from model parameters or live engine values, stores it, and
 * returns true only when that value changed. Its draw then paints from the stored value alone.
 * Widgets that depend on the chosen oscillator or side read it through shown_view, which follows
 * the osc page without writing to the shared View. install registers factories, and each factory
 * call builds a fresh widget that holds its own handle to that one View.
 */
#include "brontalune/src/displays.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "brontalune/engine/bridge.h"
#include "brontalune/src/controls.h"
#include "brontalune/src/curve_editor_draw.h"
#include "brontalune/src/shape_key.h"
#include "orvane-ui/scope.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe/editor_state.h"

namespace brontalune::displays {

namespace num = quillframe_base::num;
using quillframe_core::paint::Paint;
using quillframe_core::telemetry::MeterStyle;
using quillframe_core::telemetry::Rgba;

namespace {

namespace pal = palette;
using brontalune_engine::bridge::Value;

const Color kGlassText = colour(pal::GLASS_TEXT);
const Color kOtherOsc = colour(pal::LABEL_DIM);
const Color kCurveA = colour(pal::CURVE_A);
const Color kCurveB = colour(pal::CURVE_B);
const Color kTrack = colour(pal::TRACK);
// The live colour at alpha 153/255 (0.6), so the bar is lighter than the solid live dot drawn at
// its end.
const Color kLiveBar = colour(pal::LIVE.alpha(153 / 255.0));
const Color kLive = colour(pal::LIVE);
const Color kGrBar = colour(pal::AMBER);
constexpr Color kPressed{1, 1, 1, 0.06f};

constexpr std::size_t kGainValue = static_cast<std::size_t>(Value::GainReduction);
constexpr std::size_t kLiveMorph[2] = {static_cast<std::size_t>(Value::Morph1),
                                       static_cast<std::size_t>(Value::Morph2)};
// The gain-reduction bar: full scale in dB, fall in dB per second, and the
// least change that is redrawn.
constexpr float kGrFullScale = 20;
constexpr float kGrFall = 60;
constexpr float kGrStep = 0.05f;
// Live morph positions are shown to 1/200.
constexpr float kMorphGrain = 200;

float value(const EditorState& state, std::uint32_t id) {
  const auto values = state.model().values();
  quillframe_base::check(id < values.size(), "displays: parameter index out of range");
  return values[id];
}

void stroke_line(Pixmap& target, Color c, float width, const Transform& t, float x0, float y0, float x1, float y1) {
  quillframe_core::paint::Stroke s;
  s.width = width;
  editor::line(target, Paint::solid(c), s, t, x0, y0, x1, y1);
}

// Rounds to 1/200 so engine jitter below that step leaves Morphs::update's comparison equal:
// 0.4912 gives round(98.24) / 200 = 0.49.
float grain(float v) { return num::round(v * kMorphGrain) / kMorphGrain; }

Rgba meter_colour(pal::Colour c) { return Rgba::from_u8(c.r, c.g, c.b, 255); }

// Only the low bit of the View's side byte counts, so even values mean side A and odd values mean
// side B.
bool side_a(const View& v, std::span<const float>) { return (v.side & 1u) == 0; }
bool side_b(const View& v, std::span<const float>) { return (v.side & 1u) != 0; }
bool closed(const View& v, std::span<const float> values) {
  quillframe_base::check(v.osc < 2, "displays: oscillator index out of range");
  return values[controls::CLOSED[v.osc]] >= 0.5f;
}
// With no shape selected, every shape lamp is off; otherwise the selected value, saturated to an
// unsigned integer, must equal S.
template <unsigned S>
bool shape(const View& v, std::span<const float> values) {
  const auto id = controls::selected_shape(v, values);
  return id && num::sat_cast<std::uint32_t>(values[*id]) == S;
}

// The arguments are captured by value, so every widget the factory builds gets its own copies; the
// EditorState argument is ignored.
template <class W, class... A>
quillframe::editor::WidgetFactory factory(A... args) {
  return [=](EditorState&) -> std::unique_ptr<quillframe::widget::EditorWidget> { return std::make_unique<W>(args...); };
}

}  // namespace

View shown_view(const EditorState& state, const SharedView& view) {
  quillframe_base::check(state.pages().size() > faceplate::OSC_GROUP, "displays: the layout has no \"osc\" page group");
  return view->borrow()->following(state.pages()[faceplate::OSC_GROUP]);
}

void follow_page(const EditorState& state, const SharedView& view) {
  // The new View is computed into a local first, so the read borrow inside shown_view has ended
  // before the mutable borrow is taken.
  const View now = shown_view(state, view);
  *view->borrow_mut() = now;
}

void disc(Pixmap& target, Color c, const Transform& transform, float x, float y, float r) {
  // Written as !(r > 0) so that a NaN radius is rejected along with zero and negative ones.
  if (!(r > 0)) return;
  if (auto p = quillframe_core::paint::PathBuilder::from_circle(x, y, r))
    quillframe_core::paint::fill_path(target, *p, Paint::solid(c), quillframe_core::paint::FillRule::Winding,
                                      transform);
}

void lamp(Pixmap& target, const Rect& rect, bool lit, const Transform& transform) {
  const float cx = rect.x + static_cast<float>(pal::LAMP_INSET), cy = rect.y + rect.h / 2;
  if (lit) {
    // The glow discs go down first so the core covers their centre; an unlit lamp gets only the
    // core, in LAMP_OFF.
    for (const pal::Disc& glow : pal::LAMP_GLOW)
      disc(target, colour(pal::LAMP_ON.alpha(glow.alpha)), transform, cx, cy, static_cast<float>(glow.radius));
  }
  disc(target, colour(lit ? pal::LAMP_ON : pal::LAMP_OFF), transform, cx, cy, static_cast<float>(pal::LAMP_CORE));
}

orvane_ui::scope::Scope scope() {
  orvane_ui::scope::Scope s;
  s.n = 384;
  s.stride = 4;
  s.interval_ms = 30;
  s.style.dashed = false;
  s.style.glow = LIVE_GLOW;
  s.style.opacity = 1.0f;
  s.style.width = 1.3f;
  s.style.r = pal::LIVE.r;
  s.style.g = pal::LIVE.g;
  s.style.b = pal::LIVE.b;
  s.range = 1.0f;
  s.fraction = 0.25f;
  s.centre_line = true;
  s.centre_colour = {pal::TRACK.r, pal::TRACK.g, pal::TRACK.b, 255};
  return s;
}

MeterStyle meter_style() {
  MeterStyle s;
  s.background = meter_colour(pal::METER);
  s.hold_ms = 1500;
  s.min_db = -60;
  s.max_db = 0;
  s.gap = 1;
  s.stops = {{{-30, meter_colour(pal::METER_LOW)},
              {-6, meter_colour(pal::AMBER)},
              {-0.1f, meter_colour(pal::METER_HOT)}}};
  s.unlit = 0.18f;
  s.decay = 24;
  s.peak_fall = 24;
  s.segments = 22;
  return s;
}

// --- Glass ---------------------------------------------------------------

Glass::Glass(SharedView v, GlassText t) : view(std::move(v)), text(t), lettering(lettering::Lettering::shared()) {}

bool Glass::update(const EditorState& state) {
  // Redraws only when the text differs from the one last drawn; shown starts empty, so the first
  // non-empty text draws.
  std::string now = text(shown_view(state, view), state);
  if (now == shown) return false;
  shown = std::move(now);
  return true;
}

void Glass::draw(Pixmap& target, const Rect& rect, const Transform& transform, const WidgetState&) {
  // Letter size is 55% of the height, capped at 12: an 18-high control gives 9.9, and a 26-high
  // one gives 14.3, which is capped to 12.
  const float s = num::min(0.55f * rect.h, 12.0f);
  lettering.draw(target, shown, kGlassText, transform, rect.x + rect.w / 2, rect.y + rect.h / 2 + 0.36f * s, 0.5f, s);
}

std::string points_text(const View& view, const EditorState& state) {
  quillframe_base::check(view.osc < 2, "displays: oscillator index out of range");
  char buf[32];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so 5.0
  // becomes "5".
  const auto r = std::to_chars(buf, buf + sizeof buf, value(state, controls::POINTS[view.osc]));
  return std::string(buf, r.ptr);
}

std::string seed_text(const View&, const EditorState& state) {
  char buf[16];
  // The seed is saturated to 32 bits and zero-padded to eight digits, so 1234 prints as
  // "00001234"; at most ten digits, which fit the buffer.
  std::snprintf(buf, sizeof buf, "%08u", static_cast<unsigned>(num::sat_cast<std::uint32_t>(value(state, controls::SEED))));
  return buf;
}

// --- Morphs --------------------------------------------------------------

Morphs::Morphs(SharedView v) : view(std::move(v)), lettering(lettering::Lettering::shared()) {}

bool Morphs::update(const EditorState& state) {
  const Shown now{value(state, controls::MORPH[0]), grain(state.live().values[kLiveMorph[0]]),
                  value(state, controls::MORPH[1]), grain(state.live().values[kLiveMorph[1]])};
  const std::uint32_t o = shown_view(state, view).osc;
  // The first update always redraws; after that, a change in any of the four numbers or in the
  // shown oscillator does.
  const bool same = shown && *shown == now && o == osc;
  shown = now;
  osc = o;
  return !same;
}

void Morphs::draw(Pixmap& target, const Rect& rect, const Transform& t, const WidgetState&) {
  if (!shown) return;
  const auto [x, y, w, h] = rect;
  // The track starts 58 in from the left edge and stops 18 short of the right edge, so the
  // 298-wide morphs control gets a 222-long track.
  const float x0 = x + 58, x1 = x + w - 18, length = w - 76;
  const float p[2] = {shown->p1, shown->p2}, l[2] = {shown->l1, shown->l2};
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Rows sit at 30% and 70% of the height, which is 15.6 and 36.4 for a control 52 high.
    const float r = y + (0.3f + 0.4f * static_cast<float>(i)) * h;
    lettering.draw(target, "OSC " + std::to_string(i + 1), i == osc ? kGlassText : kOtherOsc, t, x + 8, r + 3, 0, 7.5f);
    lettering.draw(target, "A", kCurveA, t, x + 49, r + 3, 0, 7);
    lettering.draw(target, "B", kCurveB, t, x + w - 13, r + 3, 0, 7);
    stroke_line(target, kTrack, 1.4f, t, x0, r, x1, r);
    // Clamping to 0..1 keeps the live bar and the parameter tick on the track.
    const float lx = x0 + num::clamp(l[i], 0.0f, 1.0f) * length;
    stroke_line(target, kLiveBar, 1.4f, t, x0, r, lx, r);
    const float px = x0 + num::clamp(p[i], 0.0f, 1.0f) * length;
    stroke_line(target, kCurveA, 1.2f, t, px, r - 4, px, r + 4);
    disc(target, kLive, t, lx, r, 3.5f);
  }
}

// --- GrMeter -------------------------------------------------------------

bool GrMeter::update(const EditorState& state) {
  const double now = state.now();
  // Converts milliseconds to seconds; dt is 0 on the first update and when the clock steps back,
  // so a negative dt never raises the bar.
  const double dt = has_previous ? num::max(now - previous, 0.0) / 1000 : 0.0;
  has_previous = true;
  previous = now;
  // Negated and floored at 0: a reading of -6 becomes a 6 dB bar, and positive readings show no
  // bar.
  const float target = num::max(-state.live().values[kGainValue], 0.0f);
  // A rise takes effect at once, while a fall is limited to 60 dB/s: shown 10, target 2 and dt
  // 0.05 give max(7, 2) = 7; target 12 gives 12.
  const float next = num::max(shown - kGrFall * static_cast<float>(dt), target);
  // Smaller steps are stored but not redrawn; once shown equals a steady target, the redraws stop.
  const bool changed = std::fabs(next - shown) >= kGrStep;
  shown = next;
  return changed;
}

void GrMeter::draw(Pixmap& target, const Rect& rect, const Transform& t, const WidgetState&) {
  // The bar fills shown/20 of the height from the top: 5 dB fills a quarter, and 20 dB or more
  // fills all of it.
  const float f = num::clamp(shown / kGrFullScale, 0.0f, 1.0f);
  if (f > 0) quillframe_core::paint::fill_rect(target, Rect{rect.x, rect.y, rect.w, f * rect.h}, Paint::solid(kGrBar), t);
}

// --- LampKey -------------------------------------------------------------

bool LampKey::update(const EditorState& state) {
  // shown starts at kUnknown (2), which neither lamp state equals, so the first update always
  // redraws.
  const std::uint8_t now = lit(shown_view(state, view), state.model().values()) ? 1 : 0;
  const bool changed = shown != now;
  shown = now;
  return changed;
}

void LampKey::draw(Pixmap& target, const Rect& rect, const Transform& t, const WidgetState& state) {
  lamp(target, rect, shown == 1, t);
  if (state.pressed) quillframe_core::paint::fill_rect(target, rect, Paint::solid(kPressed), t);
}

// --- install -------------------------------------------------------------

void install(EditorState& state, const SharedView& view) {
  state.set_widget(EDITOR, factory<editor::CurveEditor>(view));
  state.set_widget(EDIT_A, factory<LampKey>(view, LampLit{side_a}));
  state.set_widget(EDIT_B, factory<LampKey>(view, LampLit{side_b}));
  state.set_widget(CLOSED, factory<LampKey>(view, LampLit{closed}));
  // Entry s is the lit test for shape key s; SHAPE_0 + s reaches shape_s only because the header
  // asserts that the five ids are consecutive.
  constexpr LampLit shapes[5] = {shape<0>, shape<1>, shape<2>, shape<3>, shape<4>};
  for (std::uint16_t s = 0; s < 5; ++s) state.set_widget(SHAPE_0 + s, factory<LampKey>(view, shapes[s]));
  state.set_widget(POINTS, factory<Glass>(view, GlassText{points_text}));
  state.set_widget(SEED, factory<Glass>(view, GlassText{seed_text}));
  state.set_widget(MORPHS, factory<Morphs>(view));
  state.set_widget(GAIN_REDUCTION, factory<GrMeter>());
  state.live().style = meter_style();
  state.set_meter_source(OUTPUT, quillframe::editor::live::MeterSource::output());
  state.set_widget(SCOPE, [](EditorState&) -> std::unique_ptr<quillframe::widget::EditorWidget> {
    return std::make_unique<orvane_ui::scope::Scope>(scope());
  });
}

std::ostream& operator<<(std::ostream& os, const Glass& g) { return os << "Glass { shown: \"" << g.shown << "\", .. }"; }

std::ostream& operator<<(std::ostream& os, const Morphs& m) {
  os << "Morphs { shown: ";
  if (m.shown) {
    os << "Some((" << m.shown->p1 << ", " << m.shown->l1 << ", " << m.shown->p2 << ", " << m.shown->l2 << "))";
  } else {
    os << "None";
  }
  return os << ", .. }";
}

std::ostream& operator<<(std::ostream& os, const LampKey& l) {
  os << "LampKey { shown: ";
  if (l.shown == LampKey::kUnknown) {
    os << "None";
  } else {
    os << "Some(" << (l.shown == 1 ? "true" : "false") << ")";
  }
  return os << ", .. }";
}

}  // namespace brontalune::displays
