// The product's own displays: the seed and point-count readouts, the morph
// display, the limiter's gain-reduction bar and the lamps of the curve keys,
// with the installer that puts them, the curve editor and the oscilloscope
// on their controls. Each update answers a redraw only when what the display
// shows has changed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "brontalune/art/palette.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/faceplate.h"
#include "brontalune/src/lettering.h"
#include "orvane-ui/scope.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/meter.h"
#include "quillframe/widget.h"

namespace quillframe::editor {
class EditorState;
}

namespace brontalune::displays {

using editor::SharedView;
using editor::View;
using quillframe::editor::EditorState;
using quillframe_core::geom::Rect;
using quillframe_core::paint::Color;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;
using quillframe_core::widget::WidgetState;

// The controls the product draws itself.
inline constexpr std::uint16_t SEED = faceplate::control("seed");
inline constexpr std::uint16_t EDIT_A = faceplate::control("edit_a");
inline constexpr std::uint16_t EDIT_B = faceplate::control("edit_b");
inline constexpr std::uint16_t POINTS = faceplate::control("points");
inline constexpr std::uint16_t CLOSED = faceplate::control("closed");
inline constexpr std::uint16_t SHAPE_0 = faceplate::control("shape_0");  // then shape_1 .. shape_4
inline constexpr std::uint16_t EDITOR = faceplate::control("editor");
inline constexpr std::uint16_t MORPHS = faceplate::control("morphs");
inline constexpr std::uint16_t SCOPE = faceplate::control("scope");
inline constexpr std::uint16_t OUTPUT = faceplate::control("output");
inline constexpr std::uint16_t GAIN_REDUCTION = faceplate::control("gain_reduction");
static_assert(faceplate::control("shape_4") == SHAPE_0 + 4);

// A palette colour as the painters take it.
constexpr Color colour(palette::Colour c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, static_cast<float>(c.a)};
}

// Registers the product's widget factories (curve editor, lamps, readouts,
// morph display, gain-reduction bar, oscilloscope), the meter style, and the
// output peaks as the output meter's source.
void install(EditorState& state, const SharedView& view);

// The View as it follows the "osc" page group's shown page (the page's
// oscillator, no selection once that changes), read without changing it.
// Every product widget reads the View so, whatever order they update in.
View shown_view(const EditorState& state, const SharedView& view);
// Stores that in the View, for the bindings; the curve editor does it once
// per tick.
void follow_page(const EditorState& state, const SharedView& view);

// A filled circle; nothing for a degenerate one.
void disc(Pixmap& target, Color colour, const Transform& transform, float x, float y, float r);
// A key's lamp, 6 pixels from the rectangle's left edge.
void lamp(Pixmap& target, const Rect& rect, bool lit, const Transform& transform);

// The look of the faceplate's level meters.
quillframe_core::telemetry::MeterStyle meter_style();
// The glow of what the engine plays: the scope's line and the live curve of
// a sounding voice.
inline constexpr orvane_ui::trace::Glow LIVE_GLOW{2.5f, 2.0f, 0.75f, 0.3f};
// The oscilloscope: 384 samples, one in four of the ring, at most every
// 30 ms, a glowing line over a centre line.
orvane_ui::scope::Scope scope();

using GlassText = std::string (*)(const View&, const EditorState&);

// A text readout, centred in its control.
class Glass final : public quillframe::widget::EditorWidget {
 public:
  Glass(SharedView view, GlassText text);
  bool update(const EditorState& state) override;
  void draw(Pixmap& target, const Rect& rect, const Transform& transform, const WidgetState& state) override;

  std::string shown;
  SharedView view;
  GlassText text;
  lettering::Lettering lettering;
};

// Both oscillators' morph: the Morph parameter and the live position.
class Morphs final : public quillframe::widget::EditorWidget {
 public:
  explicit Morphs(SharedView view);
  bool update(const EditorState& state) override;
  void draw(Pixmap& target, const Rect& rect, const Transform& transform, const WidgetState& state) override;

  struct Shown {
    float p1, l1, p2, l2;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  SharedView view;
  lettering::Lettering lettering;
  std::uint32_t osc = 0;
  std::optional<Shown> shown;
};

// The limiter's gain reduction as a bar hanging from the top, full scale
// 20 dB: it jumps up at once and falls at 60 dB per second.
class GrMeter final : public quillframe::widget::EditorWidget {
 public:
  bool update(const EditorState& state) override;
  void draw(Pixmap& target, const Rect& rect, const Transform& transform, const WidgetState& state) override;

  bool has_previous = false;
  double previous = 0;  // ms
  float shown = 0;      // dB
};

using LampLit = bool (*)(const View&, std::span<const float>);

// The lamp of a curve key.
class LampKey final : public quillframe::widget::EditorWidget {
 public:
  static constexpr std::uint8_t kUnknown = 2;
  LampKey(SharedView view, LampLit lit) : view(std::move(view)), lit(lit) {}
  bool update(const EditorState& state) override;
  void draw(Pixmap& target, const Rect& rect, const Transform& transform, const WidgetState& state) override;

  SharedView view;
  LampLit lit;
  std::uint8_t shown = kUnknown;  // 0 off, 1 on, 2 not yet known
};

// The readouts' texts.
std::string points_text(const View& view, const EditorState& state);
std::string seed_text(const View& view, const EditorState& state);

// "Glass { shown: .., .. }" and the like.
std::ostream& operator<<(std::ostream& os, const Glass& g);
std::ostream& operator<<(std::ostream& os, const Morphs& m);
std::ostream& operator<<(std::ostream& os, const LampKey& l);

}  // namespace brontalune::displays
