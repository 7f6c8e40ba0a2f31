// The curve editor's drawing: a still layer (selection column, grid, morph
// lanes, morph paths, both curves) that changes only with the parameters,
// the selection, the edited side and the size and is restored from a copy of
// its pixels while the control sits on whole device pixels; the engine's
// live curve and handles from the latest display frame; the handles and walk
// halos of the edited curve; the morph strip; and the status line.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "brontalune/engine/bridge.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/lettering.h"
#include "orvane-ui/trace.h"
#include "quillframe-base/cell.h"
#include "quillframe-core/paint.h"
#include "quillframe/widget.h"

namespace brontalune::editor {

using brontalune_engine::curve::Curve;
using quillframe_core::paint::Color;
using quillframe_core::paint::Paint;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Stroke;
using quillframe_core::paint::Transform;

// One oscillator's part of a display frame.
struct Live {
  using Samples = std::array<float, brontalune_engine::bridge::CurveFrame::kSamples>;
  Samples samples{};                                  // one cycle of the newest voice's curve
  std::vector<std::pair<float, float>> positions;     // its handles as (u, Y value)
  std::optional<std::pair<Samples, Samples>> spread;  // the stack's end curves
  float morph = 0;                                    // the live morph position
  bool active = false;                                // the newest voice is sounding
};

// The View as the widget last saw it.
struct Seen {
  std::uint32_t osc = 0;
  Side side = Side::A;
  std::optional<std::uint64_t> selection;
  std::optional<Target> hover;
  std::optional<Target> drag;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// What the still layer was drawn from.
struct StillKey {
  std::optional<std::uint64_t> selection;
  OscPatch osc;
  std::uint32_t shown = 0;
  float w = 0, h = 0;
  float sx = 0, sy = 0;
  Side side = Side::A;
  friend bool operator==(const StillKey&, const StillKey&) = default;
};

// The still layer's pixels: the control's device rectangle, row by row.
struct Still {
  StillKey key;
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
};

class CurveEditor final : public quillframe::widget::EditorWidget {
 public:
  explicit CurveEditor(SharedView view);

  bool update(const quillframe::editor::EditorState& state) override;
  void draw(Pixmap& target, const quillframe_core::geom::Rect& rect, const Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

  // Draws a frame curve's samples across the curve area with renderer 0 or
  // 1, clipped to the control.
  void trace(Pixmap& target, const Rect& area, const Rect& rect, const Transform& transform,
             std::span<const float, brontalune_engine::bridge::CurveFrame::kSamples> samples,
             const orvane_ui::trace::TraceStyle& style, std::size_t renderer);

  Seen seen;
  std::vector<float> frame;
  std::array<std::optional<Live>, 2> live;
  std::optional<std::pair<OscPatch, OscPatch>> patches;
  SharedView view;
  lettering::Lettering lettering;
  std::uint64_t frame_id = ~std::uint64_t{0};
  quillframe_base::Shared<std::optional<Still>> still;
  quillframe_base::Shared<std::array<orvane_ui::trace::Trace, 2>> traces;
  // How many times the still layer was drawn rather than copied.
  std::uint64_t still_draws = 0;
};

// Strokes samples across the area: sample i at x = area.x + i / 256 area.w,
// its value clamped to +-1.2.
void polyline(Pixmap& target, Color colour, const Transform& transform, const Rect& area,
              std::span<const float> samples, float width);
void line(Pixmap& target, const Paint& paint, const Stroke& stroke, const Transform& transform, float x0, float y0,
          float x1, float y1);
// Weights and heights blended from a to b by t; the shapes are a's.
Curve morphed(const Curve& a, const Curve& b, float t);

// "CurveEditor { seen: .., .. }".
std::ostream& operator<<(std::ostream& os, const CurveEditor& e);

// The status line without an active target: "OSC 1   EDIT A   3 POINTS".
std::string summary(std::uint32_t osc, Side side, std::uint64_t points);

}  // namespace brontalune::editor
