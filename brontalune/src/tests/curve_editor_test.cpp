/*
 * Drives the curve editor binding on control 20 with hover, press, click and drag events, then
 * checks where they land. It checks hit-testing of handles, halos and segments, the cursors and
 * status texts that go with them, and click selection with shape cycling. It also checks how
 * handle and halo drags turn into Y, weight and walk values grouped into undo steps. The curve()
 * helper sets a known flat, evenly weighted curve first, so every pixel position used in the tests
 * follows from the curve area's geometry. pixel_y and the helpers send events in the order press,
 * DragStart, the Drag steps, then DragEnd.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "brontalune/src/tests/product_fixture.h"

namespace brontalune::testing {
namespace {

using editor::Target;
using quillframe_core::cursor::CursorShape;

// Control 20 at (22, 100, 728, 230) has the curve area (36, 142, 700, 176).
constexpr float kLeft = 36, kTop = 142, kWidth = 700, kHeight = 176;
constexpr quillframe_core::layout::ControlId kEditor = 20;

// Oscillator 1, side A ids.
constexpr ParamIndex kWeight0 = 77, kY0 = 84, kY7 = 91, kShape0 = 92, kSegWalk0 = 99, kYWalk0 = 106;

// This maps Y from -1 to 1 onto the curve area from top to bottom: +1 gives 142, 0 gives 230 and
// -1 gives 318. A drag of 44 pixels is therefore a change of 0.5 in Y.
float pixel_y(float v) { return kTop + (1 - v) / 2 * kHeight; }

struct CurveEditor : ::testing::Test {
  Product p;

  // Oscillator 1 with `inner` inner points, equal weights, flat at 0 and no walks.
  void curve(float inner, bool closed) {
    p.put(75, inner);
    p.put(76, closed ? 1.0f : 0.0f);
    for (ParamIndex i = 0; i < 7; ++i) {
      p.put(kWeight0 + i, 1);
      p.put(kShape0 + i, 1);
      p.put(kSegWalk0 + i, 0);
    }
    for (ParamIndex i = 0; i < 8; ++i) {
      p.put(kY0 + i, 0);
      p.put(kYWalk0 + i, 0);
    }
  }
  // A reference dynamic_cast throws std::bad_cast if control 20 is not bound to an EditorBinding.
  editor::EditorBinding& binding() { return dynamic_cast<editor::EditorBinding&>(*p.controller.bindings[kEditor]); }
  std::optional<Target> hover(float x, float y) {
    p.send(kEditor, g::HoverMove{{x, y}});
    return p.view->borrow()->hover;
  }
  void drag_from(float x, float y, std::initializer_list<g::Drag> steps) {
    // The left press picks what the drag acts on. A drag with no left press before it would act on
    // whatever the last left press chose.
    p.send(kEditor, left_press(x, y));
    p.send(kEditor, g::DragStart{{}, {x, y}});
    for (const g::Drag& d : steps) p.send(kEditor, d);
    p.send(kEditor, g::DragEnd{});
  }
};

TEST(CurveGeometry, BoundsAndHandles) {
  const std::array<float, 7> w = {1, 3, -2, 0, 0, 0, 0};
  // Weights 1, 3 and -2 over three segments: the negative weight counts as 0, so the total is 4
  // and the bounds are 0, 0.25, 1 and 1.
  EXPECT_EQ(editor::bounds(w, 2), (std::vector<float>{0, 0.25f, 1, 1}));
  const std::array<float, 7> zero{};
  EXPECT_EQ(editor::bounds(zero, 1), (std::vector<float>{0, 0.5f, 1}));
  // Zero weights are spread evenly. An inner count of 9 is held to 6, giving seven segments in
  // steps of 1/7.
  EXPECT_EQ(editor::bounds(zero, 9), (std::vector<float>{0, 1 / 7.f, 2 / 7.f, 3 / 7.f, 4 / 7.f, 5 / 7.f, 6 / 7.f, 1}));

  brontalune_engine::curve::Curve c;
  c.ys = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  const auto h = editor::handles(c, 0);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], std::make_pair(0.0f, 0.1f));
  EXPECT_EQ(h[1], std::make_pair(1.0f, 0.8f)) << "the end handle is always Y 7";
}

TEST_F(CurveEditor, HitTestReachOfHandlesAndHalos) {
  curve(0, false);
  const float y = pixel_y(0);
  // The start handle sits at (36, 230). An offset of (5, 5) still reaches the handle, while (5.5,
  // 5.5) falls into its halo with only the vertical axis, hence ResizeVertical.
  EXPECT_EQ(hover(kLeft + 5, y + 5), Target::handle(0));
  EXPECT_EQ(hover(kLeft + 5.5f, y + 5.5f), Target::halo(0, false, true, false));
  EXPECT_EQ(binding().cursor(), CursorShape::ResizeVertical);
  EXPECT_EQ(hover(kLeft - 1, 400), std::nullopt) << "left of the area";
  EXPECT_EQ(hover(kLeft + kWidth, 400), std::nullopt) << "at the right edge";
  // y 400 is below the area's bottom at 318, yet it still hits segment 0. x 735 is the last column
  // that hits; 736 misses.
  EXPECT_EQ(hover(200, 400), Target::segment(0)) << "height is not tested";
  p.send(kEditor, g::HoverLeave{});
  EXPECT_EQ(p.view->borrow()->hover, std::nullopt);
  EXPECT_EQ(binding().cursor(), CursorShape::Arrow);
}

TEST_F(CurveEditor, EqualDistancesGoToTheLowerHandle) {
  curve(1, false);
  p.put(kWeight0, 0);
  // With segment 0's weight at 0, handle 1 lies exactly on the start handle, and the tie goes to
  // the lower index.
  p.put(kWeight0 + 1, 1);  // handle 1 sits on the start handle
  EXPECT_EQ(hover(kLeft, pixel_y(0)), Target::handle(0));
}

TEST_F(CurveEditor, InnerHaloAxesAndCursors) {
  curve(1, false);
  // With one inner point, handle 1 is at x = 36 + 350 = 386.
  const float hx = kLeft + kWidth / 2, hy = pixel_y(0);
  struct Case {
    float dx, dy;
    Target target;
    CursorShape cursor;
  };
  // The first two flags are the axes the halo drags: both give a diagonal cursor, the first alone
  // a horizontal one and the second alone a vertical one. The offset (3, 3) is within the handle's
  // reach and gives PointingHand.
  const Case cases[] = {
      {7, -7, Target::halo(1, true, true, true), CursorShape::ResizeNwSe},   // above right
      {7, 7, Target::halo(1, true, true, false), CursorShape::ResizeNeSw},   // below right
      {-7, 3, Target::halo(1, true, false, true), CursorShape::ResizeHorizontal},
      {2, -7, Target::halo(1, false, true, true), CursorShape::ResizeVertical},
      {6, 6, Target::halo(1, true, true, false), CursorShape::ResizeNeSw},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hover(hx + c.dx, hy + c.dy), c.target) << c.dx << "," << c.dy;
    EXPECT_EQ(binding().cursor(), c.cursor) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(hover(hx + 3, hy + 3), Target::handle(1));
  EXPECT_EQ(binding().cursor(), CursorShape::PointingHand);
}

TEST_F(CurveEditor, StatusTexts) {
  curve(1, false);
  p.put(kY0 + 1, 0.5f);
  p.put(kSegWalk0, 0.25f);
  p.put(kYWalk0 + 1, 0.125f);
  p.put(kShape0 + 1, 4);
  hover(kLeft + kWidth / 2, pixel_y(0.5f));
  EXPECT_EQ(p.text(kEditor), "A point 1   x 0.500   y +0.50");
  hover(kLeft + 1, pixel_y(0));
  EXPECT_EQ(p.text(kEditor), "A start   x 0.000   y +0.00");
  // The halo of handle 1 spans max(8, 350 * 0.25) by max(8, 88 * 0.125) pixels.
  hover(kLeft + kWidth / 2 + 60, pixel_y(0.5f));
  EXPECT_EQ(p.text(kEditor), "A point 1 walks   weight 0.25   y 0.125");
  hover(kLeft + kWidth - 2, pixel_y(0) + 9);
  EXPECT_EQ(p.text(kEditor), "A end walk   y 0.000");
  // Three quarters of the width lies in the second segment, index 1, which the text calls segment
  // 2. After a click selects it, the text's hint changes.
  hover(kLeft + kWidth * 0.75f, 400);
  EXPECT_EQ(p.text(kEditor), "A segment 2   Smooth   weight 1.00   click to select");
  p.send(kEditor, left_press(kLeft + kWidth * 0.75f, 400));
  p.send(kEditor, g::Click{});
  EXPECT_EQ(p.text(kEditor), "A segment 2   Smooth   weight 1.00   click for the next shape");
}

TEST_F(CurveEditor, ClicksSelectThenCycleTheShape) {
  curve(1, false);
  p.put(kShape0 + 1, 4);
  const float x = kLeft + kWidth * 0.75f;
  p.send(kEditor, left_press(x, 400));
  p.send(kEditor, g::Click{});
  EXPECT_EQ(p.view->borrow()->selection, 1u);
  // The first click only selects segment 1. The next click moves the shape from 4 back to 0 and
  // adds one undo step.
  EXPECT_EQ(p.model.value(kShape0 + 1), 4.0f) << "the first click only selects";
  const std::size_t steps = p.undo_steps();
  p.send(kEditor, left_press(x, 400));
  p.send(kEditor, g::Click{});
  EXPECT_EQ(p.model.value(kShape0 + 1), 0.0f) << "Smooth goes round to Step";
  EXPECT_EQ(p.undo_steps(), steps + 1);
  p.send(kEditor, left_press(x, 400));
  p.send(kEditor, g::Click{});
  EXPECT_EQ(p.model.value(kShape0 + 1), 1.0f);
  // A click on a handle does nothing.
  p.send(kEditor, left_press(kLeft, pixel_y(0)));
  p.send(kEditor, g::Click{});
  EXPECT_EQ(p.view->borrow()->selection, 1u);
}

TEST_F(CurveEditor, WithOnePointsEachEndDragMovesOnlyItsHeight) {
  curve(0, false);
  const std::size_t steps = p.undo_steps();
  // The 30 pixels of sideways movement are ignored with no inner points. The upward 20 + 24 = 44
  // pixels gives Y 0.5, and the end handle dragged down 44 gives -0.5.
  drag_from(kLeft, pixel_y(0), {drag(30, -20), drag(0, -24)});
  EXPECT_FLOAT_EQ(p.model.value(kY0), 0.5f);
  drag_from(kLeft + kWidth, pixel_y(0), {drag(-30, 44)});
  EXPECT_FLOAT_EQ(p.model.value(kY7), -0.5f);
  EXPECT_EQ(p.model.value(kWeight0), 1.0f);
  // Each drag is its own undo step, holding one parameter change.
  ASSERT_EQ(p.undo_steps(), steps + 2);
  EXPECT_EQ(p.model.undo_stack().done.back().size(), 1u);
}

TEST_F(CurveEditor, ShiftScalesTheDragByATenth) {
  curve(0, false);
  // With shift held, the same 44 pixels gives 0.05 instead of 0.5.
  drag_from(kLeft, pixel_y(0), {drag(0, -44, true)});
  EXPECT_NEAR(p.model.value(kY0), 0.05f, 1e-6f);
}

TEST_F(CurveEditor, ClosedEndHandleEditsTheStartPoint) {
  curve(0, true);
  p.put(kY0, -0.5f);
  p.put(kY7, 0.8f);
  // On a closed curve the end handle is drawn at Y0's height and edits Y0: -0.5 + 0.5 = 0, while
  // Y7 keeps 0.8.
  EXPECT_EQ(hover(kLeft + kWidth, pixel_y(-0.5f)), Target::handle(1)) << "drawn at the start's height";
  drag_from(kLeft + kWidth, pixel_y(-0.5f), {drag(0, -44)});
  EXPECT_FLOAT_EQ(p.model.value(kY0), 0.0f);
  EXPECT_EQ(p.model.value(kY7), 0.8f);
}

TEST_F(CurveEditor, InnerHandleDragIsOneUndoStep) {
  curve(1, false);
  const std::size_t steps = p.undo_steps();
  // The 70 pixels to the right move handle 1 from x 386 to 456, so u = 420 / 700 = 0.6. The 44
  // pixels up give Y 0.5. The two equal weights, totalling 2, split 1.2 to 0.8 and are then scaled
  // to 1 and 0.667.
  drag_from(kLeft + kWidth / 2, pixel_y(0), {drag(40, -20), drag(30, -24)});
  // Dragged to u = 0.6: the pair (2) shares 1.2 : 0.8, scaled so the larger is 1.
  EXPECT_FLOAT_EQ(p.model.value(kY0 + 1), 0.5f);
  EXPECT_NEAR(p.model.value(kWeight0), 1.0f, 1e-6f);
  EXPECT_NEAR(p.model.value(kWeight0 + 1), 0.8f / 1.2f, 1e-5f);
  // The Y and weight changes share one undo step. After the drag ends, no gesture is left open and
  // the view has no drag target, and one undo restores both values.
  ASSERT_EQ(p.undo_steps(), steps + 1);
  std::vector<ParamIndex> touched;
  for (const auto& e : p.model.undo_stack().done.back()) touched.push_back(e.param);
  EXPECT_NE(std::find(touched.begin(), touched.end(), kY0 + 1), touched.end());
  EXPECT_NE(std::find(touched.begin(), touched.end(), kWeight0 + 1), touched.end());
  EXPECT_FALSE(p.model.any_gesture_open());
  EXPECT_EQ(p.view->borrow()->drag, std::nullopt);
  ASSERT_TRUE(p.model.undo());
  EXPECT_EQ(p.model.value(kY0 + 1), 0.0f);
  EXPECT_EQ(p.model.value(kWeight0 + 1), 1.0f);
}

TEST_F(CurveEditor, ADragClosesWhatItOpenedWhenThePointCountChangesMidway) {
  curve(3, false);
  p.send(kEditor, left_press(kLeft + kWidth / 4, pixel_y(0)));
  p.send(kEditor, g::DragStart{{}, {kLeft + kWidth / 4, pixel_y(0)}});
  p.send(kEditor, drag(5, -10));
  // A Points change while the button is held must not leave the drag's gesture open after DragEnd.
  p.put(75, 0);  // a state load while the button is held
  p.send(kEditor, drag(5, -10));
  p.send(kEditor, g::DragEnd{});
  EXPECT_FALSE(p.model.any_gesture_open());
  EXPECT_EQ(p.view->borrow()->drag, std::nullopt);
}

TEST_F(CurveEditor, HandlePastItsNeighbourLeavesTheNeighbourNoWidth) {
  curve(1, false);
  // A handle dragged past the end gives segment 0 all the width: its weight stays 1 and segment
  // 1's weight becomes 0.
  drag_from(kLeft + kWidth / 2, pixel_y(0), {drag(1000, 0)});
  EXPECT_EQ(p.model.value(kWeight0), 1.0f);
  EXPECT_EQ(p.model.value(kWeight0 + 1), 0.0f);
}

TEST_F(CurveEditor, HaloDragsSetTheWalkDepths) {
  curve(1, false);
  const float hx = kLeft + kWidth / 2, hy = pixel_y(0);
  // Above right, beyond half the halo on both axes: both walks. The walks
  // start at 0, so the offsets are the drag: 35 px of the 350-px segment and
  // 22 px of the 88-px half height.
  const std::size_t steps = p.undo_steps();
  p.send(kEditor, left_press(hx + 7, hy - 7));
  p.send(kEditor, g::DragStart{{}, {hx + 7, hy - 7}});
  EXPECT_EQ(binding().cursor(), CursorShape::ResizeNwSe);
  // 35 / 350 gives a segment walk of 0.1 and 22 / 88 gives a Y walk of 0.25. Both land in one undo
  // step as two entries.
  p.send(kEditor, drag(35, -22));
  p.send(kEditor, g::DragEnd{});
  EXPECT_FLOAT_EQ(p.model.value(kSegWalk0), 0.1f);
  EXPECT_FLOAT_EQ(p.model.value(kYWalk0 + 1), 0.25f);
  EXPECT_EQ(p.undo_steps(), steps + 1);
  EXPECT_EQ(p.model.undo_stack().done.back().size(), 2u);
}

TEST_F(CurveEditor, SegmentDragAndOtherButtonsMoveNothing) {
  curve(1, false);
  const auto log = p.log_size();
  // A segment drag changes nothing.
  drag_from(200, 400, {drag(50, 50)});
  EXPECT_EQ(p.log_size(), log);
  // A right press does not replace the last left press, which was on a segment, so the following
  // handle drag moves nothing either.
  g::Press right = left_press(kLeft, pixel_y(0));
  right.button = quillframe_core::input::PointerButton::Right;
  p.send(kEditor, right);
  p.send(kEditor, g::DragStart{{}, {kLeft, pixel_y(0)}});
  p.send(kEditor, drag(0, -40));
  p.send(kEditor, g::DragEnd{});
  EXPECT_EQ(p.log_size(), log) << "the last left press (a segment) still holds";
}

TEST_F(CurveEditor, SideBAndOscillatorTwo) {
  curve(0, false);
  p.put(162, 0);
  p.put(163, 0);
  p.view->borrow_mut()->set_osc(1);
  p.view->borrow_mut()->side = 1;
  // Oscillator 2, side B: Y 0 is 64 + 87 + 13 + 37 + 7.
  const ParamIndex y0 = 208;
  p.put(y0, 0);
  drag_from(kLeft, pixel_y(0), {drag(0, -44)});
  EXPECT_FLOAT_EQ(p.model.value(y0), 0.5f);
  EXPECT_EQ(p.model.value(kY0), 0.0f);
}

}  // namespace
}  // namespace brontalune::testing
