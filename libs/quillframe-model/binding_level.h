// An action that asks the editor to set a gain parameter so that the loudest
// level a meter saw lately peaks at a target level.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "quillframe-model/binding.h"

namespace quillframe_model::binding {

class LevelCommand : public Binding {
 public:
  LevelCommand(std::size_t meter, ParamIndex param, float target_db) : meter(meter), param(param), target_db(target_db) {}

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model&) const override { return {}; }
  std::vector<ParamIndex> params() const override { return {param}; }
  std::optional<std::string> describe(const Model& model) const override;
  // An action control over a continuous gain parameter starting at 0 or more.
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  std::optional<std::string> name;  // the parameter's name, learnt at attach
  std::size_t meter;
  ParamIndex param;
  float target_db;
  std::optional<ControlId> control;
};

// A level in dB as the tooltip writes it: a true minus sign for negative
// levels, a plus for positive ones, "0" for zero, and the shortest decimal
// form that reads back to the same f32.
std::string signed_db_text(float db);

}  // namespace quillframe_model::binding
