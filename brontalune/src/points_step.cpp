/*
 * Moves the shown oscillator's Points parameter by step on a click, clamped to 0..6, and describes
 * the key with the current count.
 */
#include "brontalune/src/points_step.h"

#include <cstdio>

#include "quillframe-base/numeric.h"

namespace brontalune::controls {

namespace num = quillframe_base::num;

void PointsStep::on_event(const ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<quillframe_core::gesture::Click>(event)) return;
  const ParamIndex id = of_shown(view, ids[0], ids[1]);
  const float old = edit.model.value(id);
  // With old = 6 and step = +1, the sum 7 clamps back to 6, equals old, and no edit is made.
  const float next = num::min(num::max(old + static_cast<float>(step), 0.0f), 6.0f);
  if (next != old) quillframe_model::binding::set_as_gesture(edit, id, next);
}

std::optional<std::string> PointsStep::describe(const Model& model) const {
  const std::uint32_t osc = shown(view);
  char number[32];
  // %g prints whole counts without decimals, so 3.0 reads as 3.
  std::snprintf(number, sizeof number, "%g", static_cast<double>(model.value(ids[osc])));
  return "Osc " + std::to_string(osc + 1) + " Points  " + number + "  (" + (step > 0 ? "add" : "remove") + " one)";
}

}  // namespace brontalune::controls
