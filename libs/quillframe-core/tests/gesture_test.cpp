/*
 * Drives the gesture recognizer with raw pointer, key, wheel, drop and focus events over a
 * three-control layout and checks the control-addressed gestures it emits. Each helper clears the
 * shared output list before it handles one event or tick, so a result holds only that step's
 * gestures. The recognizer's state, hover, focus and last click persist across calls, and some
 * tests read or seed them directly.
 */
#include "quillframe-core/gesture.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillframe_core::gesture {
namespace {

using geom::Point;
using geom::Rect;
using input::PointerButton;
using input::RawEvent;
using layout::Control;
using layout::ControlKind;
using layout::PageRef;

class Recognizer : public ::testing::Test {
 protected:
  // Controls 0 and 1 side by side; 2 only on page 1 of group 0.
  const std::vector<Control> controls_{
      {Rect{0, 0, 50, 50}, "a", nullptr, ControlKind::Knob, 0, std::nullopt},
      {Rect{50, 0, 50, 50}, "b", nullptr, ControlKind::Knob, 1, std::nullopt},
      {Rect{0, 100, 50, 50}, "paged", nullptr, ControlKind::Knob, 2, PageRef{0, 1}},
  };
  // Along y 10, x 10 hits control 0 and x 60 hits control 1. (150, 150) lies over no control, and
  // control 2 stays hidden until page 1 of group 0 is shown.
  const layout::Layout layout_{controls_, {}, {200, 200}};
  GestureRecognizer g_;
  Gestures out_;

  Gestures feed(input::RawKind kind, double t) {
    out_.clear();
    g_.handle(layout_, RawEvent{std::move(kind), t}, out_);
    return out_;
  }
  Gestures press(float x, float y, double t, PointerButton b = PointerButton::Left) {
    return feed(input::raw::Press{{}, {x, y}, b}, t);
  }
  Gestures release(float x, float y, double t, PointerButton b = PointerButton::Left) {
    return feed(input::raw::Release{{}, {x, y}, b}, t);
  }
  Gestures move(float x, float y, double t) { return feed(input::raw::Move{{}, {x, y}}, t); }
  Gestures tick(double t) {
    out_.clear();
    g_.tick(t, out_);
    return out_;
  }
  // Presses and releases at one point and returns the count from the Click the release emits; if
  // no Click appears, the test fails and the helper returns 0.
  std::uint8_t click_count(float x, double press_t, double release_t) {
    press(x, 10, press_t);
    const Gestures r = release(x, 10, release_t);
    for (const auto& [id, ev] : r)
      if (const auto* c = std::get_if<Click>(&ev)) return c->count;
    ADD_FAILURE() << "no click";
    return 0;
  }
};

TEST_F(Recognizer, DragStartsOnlyStrictlyPastThreshold) {
  press(10, 10, 0);
  EXPECT_TRUE(move(12, 12, 1).empty());  // about 2.83
  // A move of exactly 3 from the press is still not a drag. Only 3.1 crosses, emitting DragStart
  // at the press point and then a Drag whose delta is measured from the press point.
  EXPECT_TRUE(move(13, 10, 2).empty());  // exactly 3
  const Gestures g = move(13.1f, 10, 3);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], (std::pair<layout::ControlId, ControlEvent>{0, DragStart{{}, {10, 10}}}));
  EXPECT_EQ(std::get<Drag>(g[1].second).delta, (geom::Vec2{13.1f - 10.0f, 0}));
  const Gestures g2 = move(15, 20, 4);
  ASSERT_EQ(g2.size(), 1u);
  // Later Drag deltas are measured from the previous move, here from (13.1, 10) to (15, 20).
  EXPECT_EQ(std::get<Drag>(g2[0].second), (Drag{{}, {15 - 13.1f, 10}, {15, 20}}));
}

TEST_F(Recognizer, DragEndNamesTheControlUnderTheRelease) {
  press(10, 10, 0);
  move(30, 10, 1);
  EXPECT_TRUE(press(60, 10, 2).empty());  // a second press during a drag is ignored
  Gestures g = release(60, 10, 3);
  ASSERT_GE(g.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Release>(g[0].second));
  // The release lands at (60, 10) over control 1, so the DragEnd for dragged control 0 names 1 as
  // its target. Over no control the target is empty, and back over control 0 it is 0.
  EXPECT_EQ(g[1], (std::pair<layout::ControlId, ControlEvent>{0, DragEnd{1, {}}}));
  press(10, 10, 10);
  move(10, 30, 11);
  g = release(10, 190, 12);
  EXPECT_EQ(std::get<DragEnd>(g[1].second).target, std::nullopt);
  press(10, 10, 20);
  move(10, 30, 21);
  g = release(20, 20, 22);
  EXPECT_EQ(std::get<DragEnd>(g[1].second).target, 0);
}

TEST_F(Recognizer, ClickCountsWithinInterval) {
  EXPECT_EQ(click_count(10, 0, 10), 1);
  // Gaps run from the previous release to the next press: 410 - 10 is 400 and still counts, while
  // 911 - 510 is 401 and restarts the count at 1.
  EXPECT_EQ(click_count(10, 410, 420), 2);  // 400 ms from release to press
  EXPECT_EQ(click_count(10, 500, 510), 3);
  EXPECT_EQ(click_count(10, 911, 920), 1);  // 401 ms
  EXPECT_EQ(click_count(60, 930, 940), 1);  // another control restarts
  EXPECT_EQ(click_count(10, 950, 960), 1);
  // With a series already at 255 on control 0, the next click stays at 255 instead of wrapping.
  g_.last_click = LastClick{1000, 0, 255};
  EXPECT_EQ(click_count(10, 1010, 1020), 255);
}

TEST_F(Recognizer, DragBreaksClickSeries) {
  click_count(10, 0, 10);
  press(10, 10, 20);
  move(30, 10, 21);
  release(30, 10, 22);
  // The drag between the two clicks restarts the count, even though they fall within the interval.
  EXPECT_EQ(click_count(10, 30, 40), 1);
}

TEST_F(Recognizer, OtherButtonsNeverClickOrDrag) {
  EXPECT_TRUE(press(150, 150, 0, PointerButton::Right).empty());  // no control: swallowed
  EXPECT_TRUE(release(150, 150, 1, PointerButton::Left).empty());
  // A press of another button parks the state in OtherPress, and a Left release does not end it.
  // Only the release of the matching button returns the state to Idle.
  EXPECT_TRUE(std::holds_alternative<pointer::OtherPress>(g_.state));
  EXPECT_TRUE(release(150, 150, 2, PointerButton::Right).empty());
  EXPECT_TRUE(std::holds_alternative<pointer::Idle>(g_.state));

  EXPECT_EQ(press(10, 10, 10, PointerButton::other(4)).size(), 1u);
  // Motion past the drag threshold and the release of a different other button emit nothing. The
  // matching release emits Release but never Click.
  EXPECT_TRUE(move(40, 40, 11).empty());
  EXPECT_TRUE(release(10, 10, 12, PointerButton::other(5)).empty());
  const Gestures g = release(10, 10, 13, PointerButton::other(4));
  ASSERT_FALSE(g.empty());
  EXPECT_TRUE(std::holds_alternative<Release>(g[0].second));
  for (const auto& [id, ev] : g) EXPECT_FALSE(std::holds_alternative<Click>(ev));
}

TEST_F(Recognizer, HoverHoldFiresOnceAtDelay) {
  Gestures g = move(10, 10, 100);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<HoverEnter>(g[0].second));
  EXPECT_TRUE(std::holds_alternative<HoverMove>(g[1].second));
  EXPECT_TRUE(tick(599).empty());
  // The hold fires 500 ms after the last move, and only once. A later move re-arms it for another
  // 500 ms.
  g = tick(600);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].first, 0);
  EXPECT_TRUE(std::holds_alternative<HoverHold>(g[0].second));
  EXPECT_TRUE(tick(2000).empty());
  move(11, 10, 2000);
  EXPECT_TRUE(tick(2499).empty());
  EXPECT_EQ(tick(2500).size(), 1u);
  g = move(60, 10, 2600);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0], (std::pair<layout::ControlId, ControlEvent>{0, HoverLeave{}}));
  EXPECT_EQ(g[1], (std::pair<layout::ControlId, ControlEvent>{1, HoverEnter{}}));
  g = feed(input::raw::Leave{}, 2700);
  EXPECT_EQ(g, (Gestures{{1, HoverLeave{}}}));
  EXPECT_EQ(g_.hover, std::nullopt);
}

TEST_F(Recognizer, PressCancelsHoverHoldAndHoverDoesNotFollowDuringPress) {
  move(10, 10, 0);
  press(10, 10, 100);
  // While a button is held, no hover hold fires, moves emit nothing and hover stays on the pressed
  // control.
  EXPECT_TRUE(tick(1000).empty());
  EXPECT_TRUE(move(10, 11, 1100).empty());
  EXPECT_TRUE(feed(input::raw::Leave{}, 1200).empty());  // a held button ignores leave
  EXPECT_EQ(g_.hover, 0);
}

TEST_F(Recognizer, FocusLossEndsDragWithoutTarget) {
  press(10, 10, 0);
  move(10, 40, 1);
  const Gestures g = feed(input::raw::FocusLost{}, 2);
  // A drag cut short by focus loss ends with no target and clears both the pointer state and
  // focus.
  EXPECT_EQ(g, (Gestures{{0, DragEnd{std::nullopt, {}}}}));
  EXPECT_TRUE(std::holds_alternative<pointer::Idle>(g_.state));
  EXPECT_EQ(g_.focus, std::nullopt);
  // a pending press is abandoned silently
  press(10, 10, 10);
  EXPECT_TRUE(feed(input::raw::FocusLost{}, 11).empty());
  EXPECT_TRUE(release(10, 10, 12).empty());
}

TEST_F(Recognizer, KeysGoToFocusSetByPress) {
  const input::raw::Key key{input::Key::character(U'a'), {}, true};
  // Before any press there is no focus, so the key is dropped. The press and release on control 1
  // then give it focus.
  EXPECT_TRUE(feed(key, 0).empty());
  press(60, 10, 1);
  release(60, 10, 2);
  EXPECT_EQ(feed(key, 3), (Gestures{{1, Key{input::Key::character(U'a'), {}, true}}}));
  press(150, 150, 4);  // empty faceplate drops the focus
  EXPECT_TRUE(feed(key, 5).empty());
}

TEST_F(Recognizer, WheelAndDropGoToControlUnderPointer) {
  // Wheel and drop events carry their own position and go to the control under it rather than to
  // focus. Over no control they are dropped.
  EXPECT_EQ(feed(input::raw::Wheel{{}, {60, 10}, {0, -2}}, 0), (Gestures{{1, Wheel{{}, {0, -2}}}}));
  EXPECT_TRUE(feed(input::raw::Wheel{{}, {150, 150}, {0, 1}}, 1).empty());
  const input::DroppedFiles files{{"/tmp/a.preset"}};
  EXPECT_EQ(feed(input::raw::Drop{files, {10, 10}}, 2), (Gestures{{0, Drop{files}}}));
}

TEST_F(Recognizer, HidingAPageDropsHoverAndFocusSilently) {
  const std::vector<std::uint16_t> page1{1};
  g_.set_shown_pages(layout_, page1);
  // With page 1 of group 0 shown, control 2 is hit at (10, 110) and takes hover and focus.
  // Switching group 0 back to page 0 clears both without emitting anything, and no hover hold
  // fires later.
  press(10, 110, 0);
  release(10, 110, 1);
  EXPECT_EQ(g_.hover, 2);
  EXPECT_EQ(g_.focus, 2);
  const std::vector<std::uint16_t> page0{0};
  g_.set_shown_pages(layout_, page0);
  EXPECT_EQ(g_.hover, std::nullopt);
  EXPECT_EQ(g_.focus, std::nullopt);
  EXPECT_TRUE(tick(10000).empty());
}

TEST(Key, FromName) {
  using input::Key;
  EXPECT_EQ(Key::from_name("Enter"), Key(Key::Enter));
  EXPECT_EQ(Key::from_name("CapsLock"), Key(Key::Modifier));
  EXPECT_EQ(Key::from_name("+"), Key::character(U'+'));
  EXPECT_EQ(Key::from_name("\xC3\xA9"), Key::character(U'\u00e9'));
  // Only exact, case-sensitive names and single characters are recognised, and CapsLock counts as
  // Modifier. F1, several characters, the empty name and the two raw byte sequences all give
  // Unidentified.
  for (const char* n : {"F1", "ab", "", "enter", "\xC3", "\xED\xA0\x80"})
    EXPECT_EQ(Key::from_name(n), Key(Key::Unidentified)) << n;
}

}  // namespace
}  // namespace quillframe_core::gesture
