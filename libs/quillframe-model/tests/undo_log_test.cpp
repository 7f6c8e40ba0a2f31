/*
 * Tests the undo history and the event log. For `UndoStack` it covers grouping without nesting,
 * dropping empty groups, clearing redo on push and the depth limit. For `EventLog` it checks that
 * each cursor reads every event once, in order, while compaction discards only what every cursor
 * has passed. A last test fixes the stream text of origins and events.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "quillframe-model/event_log.h"
#include "quillframe-model/undo.h"

namespace quillframe_model {
namespace {

using log::EventLog;
using log::LogEvent;
using model::Origin;
using undo::Group;
using undo::UndoStack;

// A one-entry group for param p going from 0 to 1.
Group one(std::uint32_t p) { return {{p, 0.0f, 1.0f}}; }

// `end_group` pushes only non-empty groups, so an empty one neither lands in `done` nor clears
// redo.
TEST(UndoStack, EmptyGroupIsDroppedAndKeepsRedo) {
  UndoStack s;
  s.undone.push_back(one(7));
  s.begin_group();
  s.end_group();
  EXPECT_TRUE(s.done.empty());
  EXPECT_EQ(s.undone.size(), 1u);
}

// A second `begin_group` keeps the open group, so one `end_group` closes both. The extra
// `end_group` then does nothing.
TEST(UndoStack, GroupsDoNotNest) {
  UndoStack s;
  s.begin_group();
  s.group->push_back({1, 0, 1});
  s.begin_group();  // no nesting count
  s.group->push_back({2, 0, 1});
  s.end_group();
  ASSERT_EQ(s.done.size(), 1u);
  EXPECT_EQ(s.done.back().size(), 2u);
  EXPECT_FALSE(s.group);
  s.end_group();
  EXPECT_EQ(s.done.size(), 1u);
}

// The 101st push drops the oldest group, so the front holds param 1. With depth 0, a push still
// clears redo and then drops its own group.
TEST(UndoStack, PushClearsRedoAndKeepsDepth) {
  UndoStack s;
  for (std::uint32_t i = 0; i < 100; ++i) s.push(one(i));
  s.undone.push_back(one(999));
  s.push(one(100));
  EXPECT_EQ(s.done.size(), 100u);
  EXPECT_EQ(s.done.front()[0].param, 1u);
  EXPECT_TRUE(s.undone.empty());

  UndoStack zero;
  zero.depth = 0;
  zero.undone.push_back(one(1));
  zero.push(one(2));
  EXPECT_TRUE(zero.done.empty());
  EXPECT_TRUE(zero.undone.empty());
}

// `read` returns two runs. The second one is non-empty only when the held events wrap around the
// end of storage.
std::vector<LogEvent> flat(const log::LogRuns& r) {
  std::vector<LogEvent> out(r.first.begin(), r.first.end());
  out.insert(out.end(), r.second.begin(), r.second.end());
  return out;
}

// `sender` reads every round and `view` only every third round. Because compaction keeps
// everything after the smallest cursor, `view` still finds each param once and in order.
TEST(EventLog, CursorsReadEveryEventOnceAcrossCompactionAndWrap) {
  EventLog log;
  std::uint64_t sender = 0, view = 0;
  std::uint32_t next = 0;        // next param pushed
  std::uint32_t seen_send = 0, seen_view = 0;
  bool wrapped = false;
  for (int round = 0; round < 60; ++round) {
    // Batches of 1 to 11 events. For example, round 2 pushes 1 + 14 % 11 = 4 events.
    const int n = 1 + (round * 7) % 11;
    for (int i = 0; i < n; ++i) log.push(LogEvent::changed(next++, 0.5f, Origin::Ui));
    const auto r = log.read(sender);
    wrapped = wrapped || !r.second.empty();
    for (const LogEvent& e : flat(r)) EXPECT_EQ(e.param, seen_send++);
    const std::uint64_t cursors1[] = {sender, view};
    log.compact(cursors1);
    if (round % 3 == 0) {
      for (const LogEvent& e : flat(log.read(view))) EXPECT_EQ(e.param, seen_view++);
      const std::uint64_t cursors2[] = {sender, view};
      log.compact(cursors2);
    }
  }
  for (const LogEvent& e : flat(log.read(view))) EXPECT_EQ(e.param, seen_view++);
  EXPECT_EQ(seen_send, next);
  EXPECT_EQ(seen_view, next);
  // At least one read must have crossed the wrap point, or the second run was never exercised.
  EXPECT_TRUE(wrapped);
  const std::uint64_t at_end[] = {sender, view};
  log.compact(at_end);
  EXPECT_EQ(log.held(), 0u);
  EXPECT_EQ(log.base(), log.end());
  EXPECT_EQ(log.end(), next);
}

// An empty cursor list leaves the base unchanged. A cursor behind the base reads from the base,
// giving 7 events starting at param 3, and moves to the end. Compaction uses the smallest cursor
// (5 of {9, 5}), and a cursor past the end clamps the base to 10.
TEST(EventLog, ReadAndCompactEdges) {
  EventLog log;
  for (std::uint32_t i = 0; i < 10; ++i) log.push(LogEvent::begin(i, Origin::Host));
  const std::uint64_t to3[] = {3};
  log.compact(to3);
  EXPECT_EQ(log.base(), 3u);

  log.compact({});
  EXPECT_EQ(log.base(), 3u);

  std::uint64_t behind = 1;
  const auto r = log.read(behind);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].param, 3u);
  EXPECT_EQ(behind, 10u);
  EXPECT_TRUE(log.read(behind).empty());
  EXPECT_EQ(behind, 10u);

  const std::uint64_t five_nine[] = {9, 5};
  log.compact(five_nine);
  EXPECT_EQ(log.base(), 5u);
  EXPECT_EQ(log.held(), 5u);
  const std::uint64_t far[] = {1000};
  log.compact(far);
  EXPECT_EQ(log.base(), 10u);
}

// Equality looks at the value's bits, the event kind and the origin, so 0 and -0 differ.
TEST(EventLog, EventsCompareValuesByBits) {
  EXPECT_NE(LogEvent::changed(1, 0.0f, Origin::Ui), LogEvent::changed(1, -0.0f, Origin::Ui));
  EXPECT_NE(LogEvent::begin(1, Origin::Ui), LogEvent::end(1, Origin::Ui));
  EXPECT_NE(LogEvent::begin(1, Origin::Ui), LogEvent::begin(1, Origin::Undo));
}

}  // namespace
}  // namespace quillframe_model

namespace quillframe_model {
namespace {

TEST(DiagnosticText, NamesOriginsAndEvents) {
  std::ostringstream os;
  os << model::Origin::Ui << " " << model::Origin::Host << " " << model::Origin::Undo << "; "
     << log::LogEvent::changed(3, 0.5f, model::Origin::Host) << "; " << log::LogEvent::end(1, model::Origin::Ui);
  EXPECT_EQ(os.str(),
            "Ui Host Undo; ParamChanged { param: 3, value: 0.5, origin: Host }; GestureEnd { param: 1, origin: Ui }");
}

}  // namespace
}  // namespace quillframe_model
