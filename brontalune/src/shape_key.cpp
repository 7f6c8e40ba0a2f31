/*
 * Lets a shape key write its shape into the segment selected in the editor view. selected_shape
 * turns the view's oscillator, edited side and selected segment into that segment's Shape
 * parameter index. It gives nothing when no segment is selected or the selection lies past the
 * segments in use. on_event sets the shape as a gesture on a click, and describe says whether a
 * click would apply.
 */
#include "brontalune/src/shape_key.h"

#include "brontalune/engine/curve.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe-model/binding.h"

namespace brontalune::controls {

using brontalune_engine::params::CurveField;
using brontalune_engine::params::OscField;
using brontalune_engine::params::Param;

std::optional<ParamIndex> selected_shape(const editor::View& view, std::span<const float> values) {
  if (!view.selection) return std::nullopt;
  quillframe_base::check(view.osc < 2, "shown oscillator out of range");
  const std::uint32_t points_id = Param(Param::Osc{static_cast<std::uint8_t>(view.osc), OscField::Points}).index();
  quillframe_base::check(points_id < values.size(), "parameter index out of range");
  const auto points = quillframe_base::num::sat_cast<std::uint32_t>(values[points_id]);
  // Segments 0 to points are in use, with the point count limited to 6; for example 2 points allow
  // segments 0, 1 and 2.
  const std::uint64_t in_use = points < 6 ? points : 6;
  if (*view.selection > in_use) return std::nullopt;
  return Param(Param::Curve{static_cast<std::uint8_t>(view.osc), view.edited_side(), CurveField::Shape,
                            static_cast<std::uint8_t>(*view.selection)})
      .index();
}

void ShapeKey::on_event(const ControlEvent& event, Edit& edit) {
  // Only clicks act; any other event is ignored.
  if (!std::holds_alternative<quillframe_core::gesture::Click>(event)) return;
  const std::optional<ParamIndex> id = selected_shape(*view->borrow(), edit.model.values());
  if (id) quillframe_model::binding::set_as_gesture(edit, *id, static_cast<float>(shape));
}

std::optional<std::string> ShapeKey::describe(const Model& model) const {
  const std::string name = brontalune_engine::curve::shape_label(static_cast<brontalune_engine::curve::Shape>(shape));
  if (selected_shape(*view->borrow(), model.values())) return "Selected segment: " + name;
  return name + ": click a segment first";
}

}  // namespace brontalune::controls
