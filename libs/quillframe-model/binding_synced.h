// A rate or time knob that can follow the tempo: while sync is off it edits
// the free parameter like a ParamKnob; while sync is on it walks the tempo
// divisions from the shortest length to the longest, whatever their order in
// the division parameter's labels. A drag stays on the parameter it started on.
#pragma once

#include <span>
#include <vector>

#include "quillframe-model/binding_knob.h"

namespace quillframe_model::binding {

class SyncedKnob : public Binding {
 public:
  // `lengths` gives one length per division position (beats, or any measure
  // in which a longer division is larger).
  SyncedKnob(ParamIndex free, ParamIndex division, ParamIndex sync, std::span<const float> lengths);

  void on_event(const ControlEvent& event, Edit& edit) override;
  WidgetState display(const Model& model) const override;
  std::vector<ParamIndex> params() const override { return {free, division, sync}; }
  // With sync on: the division's name, two spaces, and its value's text.
  std::optional<std::string> describe(const Model& model) const override;
  Status attach(const Control& control, std::span<const ParamSpec> specs, const Layout& layout) override;

  // The knob position (0..1) of a division value.
  static float position(std::span<const std::size_t> order, float value);
  // The division value at a knob position.
  static float division_at(std::span<const std::size_t> order, float x);
  // Sets the division only when the model holds another value.
  static void set_division(ParamIndex division, Edit& edit, float value);

  std::vector<std::size_t> order;  // division indices by ascending length
  DragState synced_drag;
  ParamKnob knob;
  ParamIndex free;
  ParamIndex division;
  ParamIndex sync;

 private:
  bool sync_on(const Model& model) const { return model.value(sync) >= 0.5f; }
};

}  // namespace quillframe_model::binding
