// A model over the product's parameter table with the 115 bindings attached
// to the faceplate, and helpers to drive gestures through the controller.
#pragma once

#include <gtest/gtest.h>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/controls.h"
#include "brontalune/src/curve_editor.h"
#include "brontalune/src/faceplate.h"
#include "quillframe-model/controller.h"
#include "quillframe-model/model.h"

namespace brontalune::testing {

namespace g = quillframe_core::gesture;
using quillframe_model::controller::Controller;
using quillframe_model::model::Edit;
using quillframe_model::model::Model;
using quillframe_model::model::Origin;
using quillframe_model::model::ParamIndex;

inline g::Press left_press(float x, float y, bool shift = false) {
  g::Press p;
  p.mods.shift = shift;
  p.pos = {x, y};
  p.button = quillframe_core::input::PointerButton::Left;
  return p;
}
inline g::Drag drag(float dx, float dy, bool shift = false) {
  g::Drag d;
  d.mods.shift = shift;
  d.delta = {dx, dy};
  return d;
}

// Attaches every binding to its control as the editor state does: each
// parameter it reports must be in the table, then its control must suit it.
inline void attach_all(Controller& c) {
  ASSERT_EQ(c.bindings.size(), faceplate::CONTROL_COUNT);
  for (const auto& control : faceplate::CONTROLS) {
    auto& b = *c.bindings[control.id];
    for (ParamIndex p : b.params())
      ASSERT_TRUE(quillframe_model::binding::spec_of(PARAMS, p).ok()) << control.name;
    const auto status = b.attach(control, PARAMS, faceplate::LAYOUT);
    ASSERT_TRUE(status.ok()) << "control " << control.name << " " << status.error();
  }
}

struct Product {
  editor::SharedView view = quillframe_base::make_shared_cell<editor::View>();
  Model model{PARAMS};
  Controller controller{controls::controls(view).into_array()};

  Product() { attach_all(controller); }

  // A host change: no undo step.
  void put(ParamIndex p, float v) {
    Edit e(model, Origin::Host);
    e.begin(p);
    e.set(p, v);
    e.end(p);
  }
  void send(quillframe_core::layout::ControlId id, const g::ControlEvent& event) {
    controller.handle_control(model, id, event);
  }
  void click(quillframe_core::layout::ControlId id) {
    send(id, left_press(0, 0));
    send(id, g::Click{});
  }
  std::optional<std::string> text(quillframe_core::layout::ControlId id) const {
    return controller.bindings[id]->describe(model);
  }
  std::size_t undo_steps() const { return model.undo_stack().done.size(); }
  std::size_t log_size() const { return model.log().end(); }
};

}  // namespace brontalune::testing
