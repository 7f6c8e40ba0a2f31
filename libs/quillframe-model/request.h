// What a binding asks of the editor: things the model cannot do itself. The
// model only queues requests; the editor carries them out in order.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <variant>

#include "quillframe-core/control_id.h"
#include "quillframe-model/origin.h"

namespace quillframe_model::request {

using model::ParamIndex;
using quillframe_core::layout::ControlId;

// A drop-down menu of the parameter's positions at the control.
struct Menu {
  ControlId control;
  ParamIndex param;
  friend bool operator==(const Menu&, const Menu&) = default;
};
// The preset browser.
struct Presets {
  ControlId control;
  friend bool operator==(const Presets&, const Presets&) = default;
};
// The panel the product registered for the control.
struct Panel {
  ControlId control;
  friend bool operator==(const Panel&, const Panel&) = default;
};
// The page the control (a tab) stands for.
struct ShowPage {
  ControlId control;
  friend bool operator==(const ShowPage&, const ShowPage&) = default;
};
// The next (forward) or previous preset.
struct PresetStep {
  bool forward;
  friend bool operator==(const PresetStep&, const PresetStep&) = default;
};
// Save in the current place, or ask for a name when there is none.
struct PresetSave {
  friend bool operator==(const PresetSave&, const PresetSave&) = default;
};
struct PresetSaveAs {
  friend bool operator==(const PresetSaveAs&, const PresetSaveAs&) = default;
};
// Load the initial sound.
struct PresetInit {
  friend bool operator==(const PresetInit&, const PresetInit&) = default;
};
// Build and load a random sound.
struct PresetRandomise {
  friend bool operator==(const PresetRandomise&, const PresetRandomise&) = default;
};
// Set the gain parameter to the target level (dB) over the meter's level.
struct MatchLevel {
  std::size_t meter;
  ParamIndex param;
  float target_db;
  friend bool operator==(const MatchLevel&, const MatchLevel&) = default;
};

using Request = std::variant<Menu, Presets, Panel, ShowPage, PresetStep, PresetSave, PresetSaveAs, PresetInit,
                             PresetRandomise, MatchLevel>;

std::ostream& operator<<(std::ostream& os, const Request& r);

}  // namespace quillframe_model::request
