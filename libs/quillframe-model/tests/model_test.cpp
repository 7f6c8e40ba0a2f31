/*
 * Tests the model: values start at their clamped defaults, and an Edit with an origin sets values,
 * opens and closes gestures and builds groups. Every stored change is written to an event log, and
 * closed UI gestures become undo groups. The fixture's drain reads the log from its own cursor,
 * and gesture runs begin, a series of sets and end on one Edit. The cases cover change detection
 * by bit pattern, the order of undo and redo, nested groups, the depth limit and clearing history
 * while a gesture is open.
 */
#include "quillframe-model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quillframe-base/numeric.h"
#include "quillframe-model/edit.h"
#include "test_table.h"

namespace quillframe_model::model {
namespace {

using log::LogEvent;
using namespace quillframe_model::testing;
namespace num = quillframe_base::num;

class ModelTest : public ::testing::Test {
 protected:
  Model m_{kTable};
  // read advances this cursor past the events it returns, so each drain gives only the events
  // logged since the previous one.
  std::uint64_t cursor_ = 0;

  // Copies the events into a vector so they can be compared with EXPECT_EQ.
  std::vector<LogEvent> drain() {
    const auto r = m_.log().read(cursor_);
    std::vector<LogEvent> out;
    for (std::size_t i = 0; i < r.size(); ++i) out.push_back(r[i]);
    return out;
  }
  // The origin defaults to Ui because only UI gestures make undo steps.
  void gesture(ParamIndex p, std::initializer_list<float> values, Origin o = Origin::Ui) {
    Edit e(m_, o);
    e.begin(p);
    for (float v : values) e.set(p, v);
    e.end(p);
  }
};

TEST_F(ModelTest, FreshModelHoldsClampedDefaults) {
  EXPECT_EQ(m_.value(kLevel), 0.5f);
  EXPECT_EQ(m_.value(kMode), 2.0f);
  // kHot's raw default lies above its range and is held at 1.
  EXPECT_EQ(m_.value(kHot), 1.0f);
  EXPECT_EQ(m_.log().base(), 0u);
  EXPECT_EQ(m_.log().held(), 0u);
  EXPECT_FALSE(m_.undo());
  EXPECT_FALSE(m_.redo());
  // kCount is one past the last valid index.
  EXPECT_DEATH((void)m_.value(kCount), "out of range");
}

TEST_F(ModelTest, SetStoresOnlyChangedBitPatterns) {
  Edit e(m_, Origin::Ui);
  // 2.2 rounds to 2, which is already stored, so nothing is logged.
  e.set(kMode, 2.2f);  // rounds to the stored 2
  // 7 is clamped to 1, which differs from 0.5 and is logged. The following set to 1 matches the
  // stored bits and is dropped.
  e.set(kLevel, 7);    // clamps to 1
  e.set(kLevel, 1);
  // -0 compares equal to +0 as a float, but its bits differ, so it is stored and logged.
  e.set(kPan, -0.0f);  // differs from +0 in bits
  // A NaN is not stored, and kPan keeps -0, as the check below confirms.
  e.set(kPan, std::nanf(""));
  EXPECT_EQ(drain(), (std::vector<LogEvent>{LogEvent::changed(kLevel, 1, Origin::Ui),
                                            LogEvent::changed(kPan, -0.0f, Origin::Ui)}));
  EXPECT_EQ(num::bits(m_.value(kPan)), num::bits(-0.0f));
  EXPECT_TRUE(m_.undo_stack().done.empty());  // no gesture, no undo step
}

TEST_F(ModelTest, GestureBackToStartLeavesNoUndoStep) {
  // The value ends where it started, so the events are logged but no undo step is made.
  gesture(kLevel, {0.8f, 0.5f});
  EXPECT_EQ(drain(), (std::vector<LogEvent>{
                         LogEvent::begin(kLevel, Origin::Ui), LogEvent::changed(kLevel, 0.8f, Origin::Ui),
                         LogEvent::changed(kLevel, 0.5f, Origin::Ui), LogEvent::end(kLevel, Origin::Ui)}));
  EXPECT_FALSE(m_.undo());
}

TEST_F(ModelTest, BeginTwiceLogsOnceAndStrayEndLogsNothing) {
  Edit e(m_, Origin::Ui);
  // An end with no open gesture logs nothing.
  e.end(kLevel);
  e.begin(kLevel);
  e.set(kLevel, 0.7f);
  Edit later(m_, Origin::Host);
  // A second begin on an open gesture logs nothing.
  later.begin(kLevel);  // the first gesture's before and origin stay
  EXPECT_EQ(m_.gesture(kLevel)->origin, Origin::Ui);
  // The end is logged with the closing Edit's Host origin.
  later.end(kLevel);
  EXPECT_EQ(drain(), (std::vector<LogEvent>{LogEvent::begin(kLevel, Origin::Ui),
                                            LogEvent::changed(kLevel, 0.7f, Origin::Ui),
                                            LogEvent::end(kLevel, Origin::Host)}));
  // An undo step is still made, because the gesture itself was opened by the UI.
  ASSERT_EQ(m_.undo_stack().done.size(), 1u);  // the gesture's own origin decides
}

TEST_F(ModelTest, ResetRunsFromGestureStartToDefault) {
  Edit e(m_, Origin::Ui);
  // Reset logs a begin and an end. No value change is logged because the value is already at its
  // default, so there is nothing to undo.
  e.reset(kLevel);  // already at the default
  EXPECT_EQ(drain(), (std::vector<LogEvent>{LogEvent::begin(kLevel, Origin::Ui), LogEvent::end(kLevel, Origin::Ui)}));
  EXPECT_FALSE(m_.undo());
  gesture(kLevel, {0.9f});
  e.begin(kLevel);
  e.set(kLevel, 0.2f);
  // The step runs from the gesture's before value 0.9 to the default 0.5, and the 0.2 in between
  // is dropped.
  e.reset(kLevel);  // closes the open gesture
  EXPECT_FALSE(m_.gesture(kLevel));
  EXPECT_EQ(m_.undo_stack().done.back(), (undo::Group{{kLevel, 0.9f, 0.5f}}));
}

TEST_F(ModelTest, DragIsOneUndoStepAndUndoRedoRestoreExactBits) {
  const float before = m_.value(kLevel);
  // Several sets, ending on 0.1f + 0.2f, still make one step, and undo and redo restore the exact
  // bits.
  gesture(kLevel, {0.61f, 0.62f, 0.63f, 0.1f + 0.2f});
  const float after = m_.value(kLevel);
  drain();
  ASSERT_EQ(m_.undo_stack().done.size(), 1u);
  EXPECT_TRUE(m_.undo());
  EXPECT_EQ(num::bits(m_.value(kLevel)), num::bits(before));
  // Undo is logged as its own begin, change and end, all with Undo origin.
  EXPECT_EQ(drain(), (std::vector<LogEvent>{LogEvent::begin(kLevel, Origin::Undo),
                                            LogEvent::changed(kLevel, before, Origin::Undo),
                                            LogEvent::end(kLevel, Origin::Undo)}));
  EXPECT_FALSE(m_.undo());
  EXPECT_TRUE(m_.redo());
  EXPECT_EQ(num::bits(m_.value(kLevel)), num::bits(after));
  // Redo puts the step back on the done stack and leaves nothing more to redo.
  EXPECT_FALSE(m_.redo());
  EXPECT_EQ(m_.undo_stack().done.size(), 1u);
}

TEST_F(ModelTest, GroupUndoesInOneStepLaterEntryFirst) {
  Edit e(m_, Origin::Ui);
  // Every gesture inside group goes into one undo step.
  e.group([&](Edit& g) {
    for (ParamIndex p : {kLevel, kMode}) {
      g.begin(p);
      g.set(p, p == kLevel ? 0.9f : 4.0f);
      g.end(p);
    }
  });
  ASSERT_EQ(m_.undo_stack().done.size(), 1u);
  drain();
  EXPECT_TRUE(m_.undo());
  std::vector<ParamIndex> order;
  for (const LogEvent& ev : drain())
    if (ev.kind == LogEvent::Kind::ParamChanged) order.push_back(ev.param);
  // Undo applies the group's entries last first, and redo below applies them in their original
  // order.
  EXPECT_EQ(order, (std::vector<ParamIndex>{kMode, kLevel}));
  EXPECT_EQ(m_.value(kLevel), 0.5f);
  EXPECT_EQ(m_.value(kMode), 2.0f);
  EXPECT_TRUE(m_.redo());
  order.clear();
  for (const LogEvent& ev : drain())
    if (ev.kind == LogEvent::Kind::ParamChanged) order.push_back(ev.param);
  EXPECT_EQ(order, (std::vector<ParamIndex>{kLevel, kMode}));
}

TEST_F(ModelTest, InnerGroupEndClosesOuterGroup) {
  Edit e(m_, Origin::Ui);
  e.group([&](Edit& outer) {
    // The comma operator runs the three calls in order.
    outer.begin(kLevel), outer.set(kLevel, 0.1f), outer.end(kLevel);
    outer.group([&](Edit& inner) { inner.begin(kMode), inner.set(kMode, 0), inner.end(kMode); });
    outer.begin(kPan), outer.set(kPan, 0.5f), outer.end(kPan);
  });
  // Closing the inner group also closed the outer one, so kLevel and kMode form the first step and
  // kPan's later gesture is a step on its own.
  ASSERT_EQ(m_.undo_stack().done.size(), 2u);
  EXPECT_EQ(m_.undo_stack().done[0].size(), 2u);
  EXPECT_EQ(m_.undo_stack().done[1], (undo::Group{{kPan, 0, 0.5f}}));
}

TEST_F(ModelTest, UndoRefusedWhileGestureOpen) {
  gesture(kLevel, {0.9f});
  Edit e(m_, Origin::Ui);
  e.begin(kMode);
  // The held count is saved to show that a refused undo or redo writes nothing to the log.
  const auto held = m_.log().held();
  EXPECT_FALSE(m_.undo());
  EXPECT_FALSE(m_.redo());
  EXPECT_EQ(m_.log().held(), held);
  EXPECT_EQ(m_.value(kLevel), 0.9f);
}

TEST_F(ModelTest, NewUserGestureClearsRedo) {
  gesture(kLevel, {0.9f});
  EXPECT_TRUE(m_.undo());
  // A new UI gesture after an undo empties the redo stack.
  gesture(kMode, {1});
  EXPECT_FALSE(m_.redo());
}

TEST_F(ModelTest, HostAndUndoGesturesMakeNoUndoSteps) {
  // Gestures with Host or Undo origin make no undo steps.
  gesture(kLevel, {0.9f}, Origin::Host);
  gesture(kMode, {0}, Origin::Undo);
  EXPECT_TRUE(m_.undo_stack().done.empty());
}

TEST_F(ModelTest, DepthLimitsHistory) {
  // There are 101 steps and only 100 are kept, so the first one is dropped. The oldest kept step
  // starts from the first gesture's result, 1/200.
  for (int i = 0; i < 101; ++i) gesture(kLevel, {static_cast<float>(i + 1) / 200.0f});
  EXPECT_EQ(m_.undo_stack().done.size(), 100u);
  EXPECT_EQ(m_.undo_stack().done.front().front().before, 1.0f / 200.0f);
  // A depth of 0 empties the history and stops new steps from being kept.
  m_.set_undo_depth(0);
  EXPECT_TRUE(m_.undo_stack().done.empty());
  gesture(kLevel, {0.3f});
  EXPECT_FALSE(m_.undo());
}

TEST_F(ModelTest, ClearHistoryRebasesOpenGestures) {
  gesture(kLevel, {0.9f});
  Edit e(m_, Origin::Ui);
  e.begin(kMode);
  e.set(kMode, 4);
  // Clearing the history drops the kLevel step and moves the open gesture's start to the current
  // 4, so the new step runs from 4 to 3.
  m_.clear_history();
  e.set(kMode, 3);
  e.end(kMode);
  EXPECT_EQ(m_.undo_stack().done.size(), 1u);
  EXPECT_EQ(m_.undo_stack().done.back(), (undo::Group{{kMode, 4, 3}}));
}

}  // namespace
}  // namespace quillframe_model::model
