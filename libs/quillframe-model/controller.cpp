/*
 * Routes outside changes into the model. A control gesture goes through a fresh Ui edit to the
 * binding indexed by the control id. A host change goes through a Host edit, either as one
 * parameter or as a full state that replaces every value and then drops the undo history.
 */
#include "quillframe-model/controller.h"

#include <cmath>
#include <ostream>
#include <string>

#include "quillframe-base/check.h"
#include "quillframe-model/edit.h"

namespace quillframe_model::controller {

void Controller::handle_control(Model& model, quillframe_core::layout::ControlId control,
                                const quillframe_core::gesture::ControlEvent& event) {
  quillframe_base::check(control < bindings.size(), "control id " + std::to_string(control) +
                                                        " out of range for " + std::to_string(bindings.size()) +
                                                        " bindings");
  model::Edit edit(model, model::Origin::Ui);
  bindings[control]->on_event(event, edit);
}

void Controller::handle_host(Model& model, HostChange change) {
  model::Edit edit(model, model::Origin::Host);
  if (const auto* v = std::get_if<HostChange::Value>(&change.change)) {
    edit.set(v->param, v->value);
    return;
  }
  const auto& pairs = std::get<HostChange::State>(change.change).pairs;
  const auto specs = model.specs();
  std::vector<float> values(specs.size());
  // Every parameter starts at its default, so one with no pair is reset. Pairs with an
  // out-of-range index or a non-finite value are skipped, and a later pair for the same index
  // overwrites an earlier one.
  for (std::size_t i = 0; i < specs.size(); ++i) values[i] = specs[i].default_value;
  for (const auto& [index, value] : pairs)
    if (index < values.size() && std::isfinite(value)) values[index] = value;
  for (std::size_t i = 0; i < values.size(); ++i) edit.set(static_cast<ParamIndex>(i), values[i]);
  // Clearing after the sets also re-bases each open gesture on the loaded value, so a gesture that
  // ends later records no step across the load.
  model.clear_history();
}

std::ostream& operator<<(std::ostream& os, const Controller& c) {
  return os << "Controller { bindings: " << c.bindings.size() << " }";
}

}  // namespace quillframe_model::controller
