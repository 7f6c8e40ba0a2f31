// The identity of a faceplate control: its position in the layout's control
// list. The editor indexes controls, widgets, per-control states and bindings
// by it.
#pragma once

#include <cstdint>

namespace quillframe_core::layout {

using ControlId = std::uint16_t;

}  // namespace quillframe_core::layout
