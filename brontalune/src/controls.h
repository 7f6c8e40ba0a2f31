// The bindings of the 115 faceplate controls: the framework's parameter,
// tab and preset bindings, and the product's own keys over the shared curve
// editor view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "brontalune/engine/params.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/faceplate.h"
#include "quillframe-model/binding.h"

namespace quillframe::editor {
class EditorState;
}

namespace brontalune::controls {

using Owned = std::unique_ptr<quillframe_model::binding::Binding>;
using quillframe_model::binding::ParamIndex;

inline constexpr ParamIndex SEED = 63;
inline constexpr ParamIndex POINTS[2] = {75, 162};
inline constexpr ParamIndex CLOSED[2] = {76, 163};

// Every control bound to one parameter by a framework parameter binding (the
// rate or time parameter for the synced knobs), as (ControlId, parameter id)
// in ControlId order.
extern const std::array<std::pair<std::uint32_t, std::uint32_t>, 86> PARAM_CONTROLS;

// Builds the product's bindings, each with its own handle on the view.
class Ctx {
 public:
  explicit Ctx(editor::SharedView view) : view_(std::move(view)) {}

  Owned seed() const;
  Owned points() const;
  Owned edit(brontalune_engine::walk::Side side) const;
  Owned shape(std::uint8_t shape) const;
  Owned closed() const;
  Owned points_by(std::int8_t step) const;
  Owned new_seed() const;
  // The random command with the product's own hover text.
  Owned random() const;
  // The curve editor's binding over every curve parameter of both oscillators.
  Owned editor() const;
  // A knob over a free rate (Hz) or time with its tempo division and sync
  // switch; the divisions are ordered by their lengths.
  Owned synced(ParamIndex rate, ParamIndex division, ParamIndex sync) const;

 private:
  editor::SharedView view_;
};

faceplate::Controls controls(const editor::SharedView& view);

// Puts the product's displays on their controls (displays::install).
void install(quillframe::editor::EditorState& state, const editor::SharedView& view);

// The flat id of an oscillator scalar on oscillator 0 or 1.
ParamIndex osc_param(std::uint32_t osc, brontalune_engine::params::OscField field);

// The ids of all curve parameters, ascending (77..150 and 164..237).
std::vector<ParamIndex> curve_params();

}  // namespace brontalune::controls
