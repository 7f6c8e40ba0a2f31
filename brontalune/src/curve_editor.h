// The curve editor's interaction: the view state it shares with the product's
// keys, lamps and drawing, the geometry of handles, walk halos and segments on
// the curve area, the hit test, the status texts, and the binding that turns
// pointer gestures on the editor canvas into curve edits.
//
// A curve has n = min(points, 6) + 1 segments in use and n + 1 handles:
// handle 0 is the start point, 1..n-1 the inner points, n the end point, whose
// height is always Y value 7. Every reading of the curve rebuilds the patch
// from the model's values, so nothing here caches curve state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "brontalune/engine/params.h"
#include "brontalune/engine/patch.h"
#include "quillframe-base/cell.h"
#include "quillframe-model/binding.h"

namespace brontalune::editor {

using brontalune_engine::params::CurveField;
using brontalune_engine::synth::OscPatch;
using brontalune_engine::synth::Patch;
using brontalune_engine::walk::Side;
using quillframe_core::geom::Point;
using quillframe_core::geom::Rect;
using quillframe_core::geom::Vec2;
using quillframe_model::binding::ParamIndex;

// What lies under the pointer: a handle, the walk halo around a handle, or a
// segment. For a halo, `x` means a drag changes the segment walk, `y` the Y
// walk; `rising` is true when the pointer lay above and to the right of the
// handle, or below and to the left.
struct Target {
  enum class Kind : std::uint8_t { Handle, Halo, Segment };
  Kind kind = Kind::Handle;
  std::uint64_t index = 0;  // the handle or segment
  bool x = false, y = false, rising = false;

  static Target handle(std::uint64_t h) { return {Kind::Handle, h}; }
  static Target halo(std::uint64_t h, bool x, bool y, bool rising) { return {Kind::Halo, h, x, y, rising}; }
  static Target segment(std::uint64_t i) { return {Kind::Segment, i}; }

  friend bool operator==(const Target&, const Target&) = default;
};

inline constexpr std::uint8_t NO_SIDE = 2;

// The curve editor's view state, one per editor state, shared in a cell.
struct View {
  std::optional<std::uint64_t> selection;  // selected segment of the shown oscillator and side
  std::optional<Target> hover;
  std::optional<Target> drag;
  std::uint32_t osc = 0;        // shown oscillator, 0 or 1
  std::uint8_t side = NO_SIDE;  // edited side; read through its lowest bit, so none reads as A

  Side edited_side() const { return (side & 1u) != 0 ? Side::B : Side::A; }
  // Shows oscillator 1 for any non-zero argument, else 0, and drops the selection.
  void set_osc(std::uint32_t o);
  // This view once it follows the "osc" page group to `page`: that page's
  // oscillator, without the selection when the oscillator changes.
  View following(std::uint16_t page) const;
};

using SharedView = quillframe_base::Shared<View>;

// The drag in progress: a handle at its current pixel position, or a halo
// with the signed pixel distance of its dragged edge from the handle.
struct GrabHandle {
  std::uint64_t index;
  Point pos;
};
struct GrabHalo {
  bool x, y, rising;
  std::uint64_t index;
  Vec2 offset;
};
using Grab = std::variant<GrabHandle, GrabHalo>;

// The curve area of a control rectangle: inset 14 left and right, 42 at the
// top, 12 at the bottom.
Rect curve_area(const Rect& control);
// Where a curve position u (0 to 1 of the cycle) and a Y value v (+1 at the
// top edge, -1 at the bottom) lie on the curve area, logical pixels.
float area_x(const Rect& area, float u);
float area_y(const Rect& area, float v);

// Segments in use: min(points, 6) + 1.
std::uint64_t used(std::uint64_t points);
// The n + 1 segment boundaries, 0 to 1; all-zero (or negative, NaN) weights
// give equal segments.
std::vector<float> bounds(std::span<const float, 7> weights, std::uint64_t points);
// The n + 1 handles in curve coordinates (u, Y value).
std::vector<std::pair<float, float>> handles(const brontalune_engine::curve::Curve& curve, std::uint64_t points);

struct HaloSize {
  float hw, hh;      // half width and half height, logical pixels, at least 8
  float seg_walk;    // the segment walk shown (0 for the start and end points)
  float y_walk;
};
HaloSize halo(const Rect& area, const OscPatch& osc, Side side, std::uint64_t h);
// Pixel width of the segment left of handle h; 0 when h moves no boundary.
float x_scale(const OscPatch& osc, Side side, std::uint64_t h, float width);
std::optional<Target> target_at(const Rect& area, const OscPatch& osc, Side side, float px, float py);

// The patch of the first 238 values; fewer stop the program.
Patch patch(std::span<const float> values);
// A closed oscillator's end point takes its start point's height and Y walk,
// on both sides.
OscPatch close_curves(OscPatch osc);
// The shown oscillator's settings of the values, closed-curve rule applied.
OscPatch shown_osc(std::span<const float> values, std::uint32_t osc);

// The status text of a target.
std::string say(const Target& target, Side side, const OscPatch& osc, std::optional<std::uint64_t> selection);

// The binding of the curve editor canvas.
class EditorBinding : public quillframe_model::binding::Binding {
 public:
  EditorBinding(SharedView view, std::vector<ParamIndex> params);

  void on_event(const quillframe_core::gesture::ControlEvent& event,
                quillframe_model::binding::Edit& edit) override;
  quillframe_core::widget::WidgetState display(const quillframe_model::binding::Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return params_; }
  std::optional<std::string> describe(const quillframe_model::binding::Model& model) const override;
  std::optional<quillframe_core::cursor::CursorShape> cursor() const override;
  // Learns the curve area; every control is accepted.
  quillframe_base::Status attach(const quillframe_model::binding::Control& control,
                                 std::span<const quillframe_model::binding::ParamSpec> specs,
                                 const quillframe_model::binding::Layout& layout) override;

  // The parameters a drag on the target changes, on the shown oscillator and side.
  std::vector<ParamIndex> moves(const std::optional<Target>& target, std::uint64_t points, bool closed) const;
  // The id of a curve parameter on the shown oscillator and edited side.
  ParamIndex param(CurveField kind, std::uint64_t index) const;

  std::optional<Grab> grab;
  // The gestures the running drag opened; its end closes exactly these, even
  // when a state load changed the point count or the closed flag meanwhile.
  std::vector<ParamIndex> opened;
  std::optional<Target> press;
  Point press_pos;
  SharedView view;
  Rect area = curve_area({0, 0, 100, 100});

 private:
  std::optional<Target> active() const;
  void drag_start(quillframe_model::binding::Edit& edit, const OscPatch& osc);
  void drag_step(quillframe_model::binding::Edit& edit, const OscPatch& osc, Vec2 d);
  void drag_end(quillframe_model::binding::Edit& edit);

  std::vector<ParamIndex> params_;
};

}  // namespace brontalune::editor
