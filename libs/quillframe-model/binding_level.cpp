/*
 * An action that asks the editor to match a gain parameter to a meter's recent peak at a target
 * dB. It formats that target for the tooltip. Attach checks that the parameter is a continuous
 * gain starting at 0 or above and learns its name for the tooltip.
 */
#include "quillframe-model/binding_level.h"

#include <charconv>
#include <cmath>

namespace quillframe_model::binding {

namespace g = quillframe_core::gesture;
using param::ParamKind;

std::string signed_db_text(float db) {
  // This also catches -0, since -0 == 0, so zero never carries a sign.
  if (db == 0.0f) return "0";
  char buf[64];
  // The magnitude is written without a sign so the sign can be chosen here. to_chars without a
  // precision gives the shortest form that round-trips.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(db));
  const std::string magnitude(buf, r.ptr);
  // NaN has no meaningful sign, so it gets none.
  if (std::isnan(db)) return magnitude;
  return (db < 0 ? "\u2212" : "+") + magnitude;
}

void LevelCommand::on_event(const ControlEvent& event, Edit& edit) {
  if (std::holds_alternative<g::Click>(event) && control)
    edit.request(request::MatchLevel{meter, param, target_db});
}

std::optional<std::string> LevelCommand::describe(const Model&) const {
  // Before attach the name is unknown and "Level" stands in.
  return name.value_or("Level") + " so the loudest of the last few seconds peaks at " + signed_db_text(target_db) +
         " dB";
}

Status LevelCommand::attach(const Control& c, std::span<const ParamSpec> specs, const Layout&) {
  if (auto ok = control_is("LevelCommand", c, ControlKind::Action); !ok) return ok;
  if (param >= specs.size())
    return quillframe_base::err("sets param " + std::to_string(param) +
                                ", which isn't in the table. Give LevelCommand a param of this plugin's");
  const ParamSpec& s = specs[param];
  // Written as !(min >= 0) so that a NaN min is also rejected.
  if (s.kind.tag != ParamKind::Tag::Continuous || !(s.min >= 0.0f))
    return quillframe_base::err("sets " + std::string(s.name) +
                                ", which isn't a linear gain (continuous, from 0 up). Give LevelCommand a gain param");
  name = std::string(s.name);
  control = c.id;
  return {};
}

}  // namespace quillframe_model::binding
