// What the product's own curve-strip bindings share: the names they use from
// the framework, and the reading of the shown oscillator and edited side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brontalune/src/curve_editor.h"
#include "quillframe-model/binding.h"

namespace brontalune::controls {

using brontalune::editor::SharedView;
using brontalune_engine::walk::Side;
using quillframe_core::gesture::ControlEvent;
using quillframe_core::widget::WidgetState;
using quillframe_model::binding::Binding;
using quillframe_model::binding::Edit;
using quillframe_model::binding::Model;
using quillframe_model::binding::ParamIndex;

// The shown oscillator, 0 or 1; anything else stops the program.
std::uint32_t shown(const SharedView& view);
// One of two ids by the shown oscillator.
ParamIndex of_shown(const SharedView& view, ParamIndex osc1, ParamIndex osc2);

}  // namespace brontalune::controls
