/*
 * Tests the link between the editor's queue and the host and engine. `ui` posts events or loads
 * values, and `link.ui_to_host` drains them into a recording engine and a recording host output
 * list. The engine is optional in that call. Events that would reach the engine are skipped
 * without it, while host-bound value events are still pushed. The tests check queue overflow,
 * gesture bracketing, whole and partial state loads, host value polling and reload seeding. Each
 * test reads the recordings right after the drain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quillframe-clap/link.h"
#include "test_support.h"

namespace {

using quillframe_bridge::event::EngineEvent;
using Pushed = clap_test::OutputList::Pushed;
namespace abi = quillframe_clap::abi;

struct LinkFixture : ::testing::Test {
  static constexpr std::size_t kParams = 238;
  // 238 rows, enough that a full resend differs clearly from the handful of values a test sends
  // itself.
  std::vector<quillframe_model::param::ParamSpec> table = clap_test::small_table(kParams);
  std::vector<float> defaults = std::vector<float>(kParams, 0.5f);
  // The 1024 is the queue size the overflow test relies on: 1025 sends overflow exactly once.
  std::pair<quillframe_bridge::native::UiLink, quillframe_bridge::native::EngineEnd> ends =
      quillframe_bridge::native::bridge_with_frame(defaults, 1024, 16);
  // `ends` must stay declared above `ui` and `link`, because members initialise in declaration
  // order and both use it; `link` takes over the engine end by move.
  quillframe_bridge::native::UiLink& ui = ends.first;
  quillframe_clap::link::Link link{std::move(ends.second)};
  clap_test::RecordingEngine engine;
  clap_test::OutputList out;
};

TEST_F(LinkFixture, OverflowResendsEveryValueAndClosesOpenGestures) {
  ui.send(EngineEvent::gesture_begin(3));
  // Drains the begin so gesture 3 is open. The recordings are then cleared so only the overflow
  // drain below is checked.
  link.ui_to_host(table, out.get(), &engine);
  out.pushed.clear();
  engine.calls.clear();

  // One send more than the queue holds, so the link loses track of which values changed and must
  // resend all 238.
  for (int i = 0; i < 1025; ++i) ui.send(EngineEvent::set_param(5, 0.25f));
  EXPECT_EQ(ui.overflow_count(), 1u);
  link.ui_to_host(table, out.get(), &engine);

  // Every value once to the engine and the host, then the open gesture closed.
  ASSERT_EQ(engine.calls.size(), kParams);
  EXPECT_EQ(engine.calls[5], "set 5=0.250000");
  // 238 value events plus one closing gesture end for row 3. The resend carries row 5's newest
  // value, 0.25.
  ASSERT_EQ(out.pushed.size(), kParams + 1);
  EXPECT_EQ(out.pushed[5], (Pushed{abi::kEventParamValue, 5, 0.25}));
  EXPECT_EQ(out.pushed.back(), (Pushed{abi::kEventParamGestureEnd, 3, 0.0}));
}

TEST_F(LinkFixture, GesturesOpenOnceAndCloseOnlyWhenOpen) {
  // The end arrives before any begin and is dropped. The second begin and the second end are
  // dropped too, so exactly one begin/value/end triple reaches the host.
  ui.send(EngineEvent::gesture_end(7));
  ui.send(EngineEvent::gesture_begin(7));
  ui.send(EngineEvent::gesture_begin(7));
  ui.send(EngineEvent::set_param(7, 1.0f));
  ui.send(EngineEvent::gesture_end(7));
  ui.send(EngineEvent::gesture_end(7));
  // The page event pushes nothing to the host and leaves page 9 not shown.
  ui.send(EngineEvent::show_page(9, 1));
  link.ui_to_host(table, out.get(), &engine);
  EXPECT_EQ(out.pushed, (std::vector<Pushed>{{abi::kEventParamGestureBegin, 7, 0.0},
                                             {abi::kEventParamValue, 7, 1.0},
                                             {abi::kEventParamGestureEnd, 7, 0.0}}));
  EXPECT_FALSE(link.shown(9));
}

TEST_F(LinkFixture, WholeLoadDiscardsQueuedEventsAndReachesTheEngineInOneStep) {
  // Five values more than the table has; the 238 engine sets plus one prepare_load show that the
  // extra five go nowhere.
  std::vector<float> values(kParams + 5, 0.75f);
  // Queued before the load and discarded with the rest of the queue.
  ui.send(EngineEvent::set_param(2, 0.1f));
  ui.load(values);
  ui.send(EngineEvent::set_param(2, 0.2f));
  link.ui_to_host(table, out.get(), &engine);
  ASSERT_EQ(engine.calls.size(), kParams + 1);
  EXPECT_EQ(engine.calls[0], "prepare_load");
  // Sets follow prepare_load in row order, so calls[1] is row 0 and calls[2] is row 1.
  EXPECT_EQ(engine.calls[2], "set 1=0.750000");
  // A value sent after the load still wrote its word, so the one step carries
  // it, while the queued events themselves are discarded.
  EXPECT_EQ(engine.calls[3], "set 2=0.200000");
  EXPECT_TRUE(out.pushed.empty()) << "a whole-state load sends no value events to the host";
  EXPECT_FLOAT_EQ(link.end().local(1), 0.75f);
}

TEST_F(LinkFixture, PartialLoadChangesOnlyTheValuesGiven) {
  std::vector<float> values(3, 0.0f);
  ui.load(values);
  // Drained without an engine; only the link's local copy of the values is checked.
  link.ui_to_host(table, out.get());
  // Rows 0 to 2 take the three given zeros, and row 3 keeps its 0.5 default.
  EXPECT_EQ(link.end().local(2), 0.0f);
  EXPECT_EQ(link.end().local(3), 0.5f);
}

TEST_F(LinkFixture, PollReportsEachChangedValueOnceWithTheNewest) {
  // Row 70 is published twice, and only its newest value 0.9 is reported. Reports come in row
  // order, then the changed marks are cleared, so the second poll sees nothing.
  link.end().publish_host(70, 0.1f);
  link.end().publish_host(70, 0.9f);
  link.end().publish_host(200, 0.3f);
  std::vector<std::pair<std::uint32_t, float>> seen;
  ui.poll_host([&](std::uint32_t i, float v) { seen.emplace_back(i, v); });
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, float>>{{70, 0.9f}, {200, 0.3f}}));
  seen.clear();
  ui.poll_host([&](std::uint32_t i, float v) { seen.emplace_back(i, v); });
  EXPECT_TRUE(seen.empty());
}

TEST_F(LinkFixture, PresetLoadOnTheMainThreadDoesNothing) {
  ui.send(EngineEvent::preset_load());
  // Without an engine the preset load has nowhere to go, and nothing reaches the host either.
  link.ui_to_host(table, out.get());
  EXPECT_TRUE(out.pushed.empty());
  ui.send(EngineEvent::preset_load());
  // With an engine the only effect is prepare_load, and no values are set.
  link.ui_to_host(table, out.get(), &engine);
  EXPECT_EQ(engine.calls, std::vector<std::string>{"prepare_load"});
}

TEST_F(LinkFixture, SeedPrefersAPendingReload) {
  // With no reload pending, seed returns the value the host last published.
  link.end().publish_host(4, 0.2f);
  EXPECT_FLOAT_EQ(link.end().seed(4), 0.2f);
  std::vector<float> values(kParams, 0.9f);
  ui.load(values);
  // Once the UI has loaded a whole state, seed answers from that pending reload instead. Reading
  // the seed does not consume the reload.
  EXPECT_FLOAT_EQ(link.end().seed(4), 0.9f);
  EXPECT_FLOAT_EQ(link.end().seed(4), 0.9f) << "seed leaves the reload pending";
}

}  // namespace
