// Raw input through the recogniser, the controller and a knob binding into
// the model, as the editor wires them.
#include <gtest/gtest.h>

#include "quillframe-core/gesture.h"
#include "quillframe-model/binding_knob.h"
#include "quillframe-model/controller.h"
#include "test_table.h"

namespace quillframe_model {
namespace {

using namespace quillframe_model::testing;
namespace core = quillframe_core;
namespace raw = core::input::raw;

TEST(GestureToModel, KnobDragUpIsOneUndoStepAndDoubleClickResets) {
  // One knob control, 40 by 40 at the origin, bound through kTable's "level" parameter.
  const std::vector<core::layout::Control> controls{
      {core::geom::Rect{0, 0, 40, 40}, "level", nullptr, core::layout::ControlKind::Knob, 0, std::nullopt}};
  const core::layout::Layout layout{controls, {}, {100, 100}};
  model::Model m(kTable);
  std::vector<std::unique_ptr<binding::Binding>> bindings;
  bindings.push_back(std::make_unique<binding::ParamKnob>(kLevel));
  // Attach must succeed before the bindings are moved into the controller.
  ASSERT_TRUE(bindings[0]->attach(controls[0], kTable, layout));
  controller::Controller c(std::move(bindings));
  core::gesture::GestureRecognizer rec;

  // Each raw event goes through the recogniser, and every gesture it produces is sent to the
  // controller under its control id.
  auto feed = [&](core::input::RawKind kind, double t) {
    core::gesture::Gestures out;
    rec.handle(layout, {std::move(kind), t}, out);
    for (const auto& [id, ev] : out) c.handle_control(m, id, ev);
  };
  const core::input::PointerButton left = core::input::PointerButton::Left;
  feed(raw::Press{{}, {20, 30}, left}, 0);
  feed(raw::Move{{}, {20, 20}}, 10);  // 10 px up
  // The pointer has left the control, yet the recogniser keeps sending drag events to it.
  feed(raw::Move{{}, {20, 60}}, 20);  // outside the control: the drag goes on
  feed(raw::Move{{}, {20, 0}}, 30);
  feed(raw::Release{{}, {20, 0}, left}, 40);
  // The pointer ends 30 px above where it was pressed (y 30 to 0). At 200 px for the full range
  // this adds 0.15 to the default 0.5, giving 0.65.
  EXPECT_FLOAT_EQ(m.value(kLevel), 0.5f + 30.0f / 200.0f);
  EXPECT_EQ(m.undo_stack().done.size(), 1u);
  // The release closed the gesture, so nothing is left open.
  EXPECT_FALSE(m.gesture(kLevel));

  // Two quick press and release pairs on the knob make a double click.
  for (double t : {100.0, 200.0}) {
    feed(raw::Press{{}, {20, 20}, left}, t);
    feed(raw::Release{{}, {20, 20}, left}, t + 10);
  }
  EXPECT_EQ(m.value(kLevel), 0.5f);
  // The reset to default is a second undo step, and undoing it brings back the dragged 0.65.
  EXPECT_EQ(m.undo_stack().done.size(), 2u);
  EXPECT_TRUE(m.undo());
  EXPECT_FLOAT_EQ(m.value(kLevel), 0.65f);
}

}  // namespace
}  // namespace quillframe_model
