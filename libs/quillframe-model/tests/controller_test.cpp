/*
 * Tests the controller, which sends a control event to the binding at the given index inside a
 * UI-origin Edit and applies host changes to the model. The fixture builds a controller over two
 * Recording bindings and a model of the shared test table. A single host value is logged with Host
 * origin and makes no undo step. A whole-state load starts from defaults, drops pairs it cannot
 * use, clears both history stacks and moves the start of any open gesture to the loaded value.
 */
#include "quillframe-model/controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quillframe-model/edit.h"
#include "test_table.h"

namespace quillframe_model::controller {
namespace {

using log::LogEvent;
using model::Edit;
using model::Origin;
using namespace quillframe_model::testing;
namespace gesture = quillframe_core::gesture;

// Queues two requests on every click and records the edit's origin.
class Recording : public binding::Binding {
 public:
  // The origin is stored for every event, but only a click queues requests, so a test can check
  // both routing and what the binding passed on to the model.
  void on_event(const gesture::ControlEvent& ev, Edit& edit) override {
    origin = edit.origin;
    if (!std::holds_alternative<gesture::Click>(ev)) return;
    edit.request(request::PresetSave{});
    edit.request(request::PresetStep{true});
  }
  binding::WidgetState display(const model::Model&) const override { return {}; }
  std::vector<model::ParamIndex> params() const override { return {}; }
  // Stays empty until on_event runs, which lets a test tell which of the two bindings got an
  // event.
  std::optional<Origin> origin;
};

class ControllerTest : public ::testing::Test {
 protected:
  // Two bindings, so an event sent to index 1 can be shown to leave index 0 untouched.
  ControllerTest() {
    std::vector<std::unique_ptr<binding::Binding>> b;
    b.push_back(std::make_unique<Recording>());
    b.push_back(std::make_unique<Recording>());
    c_ = std::make_unique<Controller>(std::move(b));
  }
  model::Model m_{kTable};
  std::unique_ptr<Controller> c_;
};

TEST_F(ControllerTest, ControlEventsReachTheirBindingWithUiEdit) {
  c_->handle_control(m_, 1, gesture::Click{{}, 1});
  auto& second = static_cast<Recording&>(*c_->bindings[1]);
  EXPECT_EQ(second.origin, Origin::Ui);
  EXPECT_FALSE(static_cast<Recording&>(*c_->bindings[0]).origin);
  // The binding's requests reach the model in the order they were made, and take_requests empties
  // the queue, as the next check shows.
  EXPECT_EQ(m_.take_requests(),
            (std::vector<request::Request>{request::PresetSave{}, request::PresetStep{true}}));
  EXPECT_TRUE(m_.requests().empty());
  // Index 2 is past the two bindings, so the controller stops with an "out of range" message
  // instead of ignoring the event.
  EXPECT_DEATH(c_->handle_control(m_, 2, gesture::Click{{}, 1}), "out of range");
}

TEST_F(ControllerTest, HostValueIsLoggedAsHostWithoutUndo) {
  std::uint64_t cursor = 0;
  c_->handle_host(m_, {HostChange::Value{kLevel, 0.25f}});
  // The second value has the same bit pattern as the stored one, so the model logs nothing for it.
  c_->handle_host(m_, {HostChange::Value{kLevel, 0.25f}});  // same bits: nothing
  const auto r = m_.log().read(cursor);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], LogEvent::changed(kLevel, 0.25f, Origin::Host));
  // A host change leaves nothing to undo.
  EXPECT_FALSE(m_.undo());
}

TEST_F(ControllerTest, WholeStateStartsFromDefaultsAndSkipsBadPairs) {
  Edit ui(m_, Origin::Ui);
  // Each gesture moves one parameter to 1, which leaves four UI undo steps.
  for (model::ParamIndex p : {kLevel, kMode, kOn, kPan}) {
    ui.begin(p);
    ui.set(p, 1);
    ui.end(p);
  }
  // Undoing one step puts something on the redo stack, so the failing redo at the end shows that
  // the state load cleared that stack as well.
  ASSERT_TRUE(m_.undo());  // leaves something to redo too
  // The cursor starts at the current end, so only events from the state load are read.
  std::uint64_t cursor = m_.log().end();
  const float inf = std::numeric_limits<float>::infinity();
  // The NaN pair, the infinite pair and the index past kCount are all skipped. kMode appears
  // twice.
  c_->handle_host(m_, {HostChange::State{{
                          {kMode, 3.0f},
                          {kLevel, std::nanf("")},
                          {kPan, inf},
                          {kCount + 5, 0.3f},
                          {kMode, 4.4f},  // a later pair wins, then rounds
                      }}});
  // The NaN pair was dropped, so kLevel goes back to its default 0.5 and does not keep the 1 set
  // earlier.
  EXPECT_EQ(m_.value(kLevel), 0.5f);
  // 4.4 overrides the earlier 3.0 and is then stored as 4.
  EXPECT_EQ(m_.value(kMode), 4.0f);
  // kOn is absent from the state, so it goes back to its default even though it was set to 1
  // before.
  EXPECT_EQ(m_.value(kOn), 0.0f);
  EXPECT_EQ(m_.value(kPan), 0.0f);
  EXPECT_EQ(m_.value(kHot), 1.0f);  // the raw default 5, clamped
  const auto r = m_.log().read(cursor);
  ASSERT_FALSE(r.empty());
  // Every event from the load is a ParamChanged with Host origin. No begin or end events are
  // logged.
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].origin, Origin::Host);
    EXPECT_EQ(r[i].kind, LogEvent::Kind::ParamChanged);
  }
  EXPECT_FALSE(m_.undo());
  EXPECT_FALSE(m_.redo());
}

TEST_F(ControllerTest, WholeStateRebasesOpenGesture) {
  Edit ui(m_, Origin::Ui);
  ui.begin(kLevel);
  ui.set(kLevel, 0.9f);
  // The host state arrives while the UI gesture on kLevel is still open.
  c_->handle_host(m_, {HostChange::State{{{kLevel, 0.2f}}}});
  ASSERT_TRUE(m_.gesture(kLevel));
  // The gesture's before value moves to the loaded 0.2, so undo returns to the host value, not to
  // the 0.5 that held when the gesture began.
  EXPECT_EQ(m_.gesture(kLevel)->before, 0.2f);
  ui.set(kLevel, 0.3f);
  ui.end(kLevel);
  ASSERT_EQ(m_.undo_stack().done.size(), 1u);
  // The single step runs from 0.2 to 0.3. The UI's earlier 0.9 does not appear in it.
  EXPECT_EQ(m_.undo_stack().done.back(), (undo::Group{{kLevel, 0.2f, 0.3f}}));
}

}  // namespace
}  // namespace quillframe_model::controller
