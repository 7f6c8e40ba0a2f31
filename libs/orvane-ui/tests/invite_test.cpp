/*
 * Checks the invitation through the editor test fixture. at() sets the fixture clock and runs one
 * update, so each expectation reads the pulse and the redraw flag at a chosen time. The tests
 * cover the pulse curve and its redraw threshold, the end after the lifetime, matching of the
 * random-sound prefix, the painted alphas, and the factories that install registers.
 */
#include "orvane-ui/invite.h"

#include <gtest/gtest.h>

#include "quillframe-core/paint.h"
#include "quillframe/tests/editor_fixture.h"

namespace orvane_ui::invite {
namespace {

using quillframe_core::geom::Rect;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using quillframe_core::paint::Transform;

struct InviteTest : ::testing::Test {
  quillframe::test::Editor editor;
  Invite invite{111, 224, 196};

  bool at(double now) {
    editor.state.set_now(now);
    return invite.update(editor.state);
  }
};

TEST_F(InviteTest, PulsesOncePerPeriodAndRedrawsOnlyOnVisibleSteps) {
  editor.state.set_now(5000);
  // The elapsed time is 0 here, so the pulse is 0 and has not changed.
  EXPECT_FALSE(invite.update(editor.state)) << "the start: the pulse is 0 and stays 0";
  EXPECT_EQ(invite.start, 5000);
  EXPECT_TRUE(at(5800));
  EXPECT_FLOAT_EQ(invite.pulse, 1) << "the peak at 800 ms";
  // 805 ms moves the pulse only about 0.0001 below its peak.
  EXPECT_FALSE(at(5805)) << "moved by less than 0.01";
  EXPECT_TRUE(at(5400));
  EXPECT_NEAR(invite.pulse, 0.5f, 1e-6f);
  // 1600 ms is a full period, which brings the pulse back to 0.
  EXPECT_TRUE(at(6600));
  EXPECT_NEAR(invite.pulse, 0.0f, 1e-6f);
}

TEST_F(InviteTest, StopsAfterThirtySecondsWithOneFinalRedraw) {
  EXPECT_FALSE(at(0));
  // 29600 ms is 18.5 periods, which puts the pulse at a peak.
  EXPECT_TRUE(at(29600));
  EXPECT_GT(invite.pulse, 0.99f);
  EXPECT_TRUE(at(30000)) << "the erasing redraw";
  EXPECT_TRUE(invite.finished);
  EXPECT_EQ(invite.pulse, 0);
  // Once finished, no update asks for a redraw.
  EXPECT_FALSE(at(30400));
  EXPECT_FALSE(at(60800));
}

TEST_F(InviteTest, ARandomSoundStopsItAtTheNextUpdate) {
  // Only a comment that starts with the exact, case-sensitive prefix, trailing space included,
  // stops the pulse.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"Random Pad 4KX2A", true}, {"Random ", true},           {"Random, seed 12", false},
      {"Random", false},          {"random Pad", false},       {std::nullopt, false},
      {"", false},                {"A Random Pad", false},
  };
  for (const auto& [comment, stops] : cases) {
    Invite i{1, 2, 3};
    editor.state.presets().comment = comment;
    editor.state.set_now(0);
    // Each case uses a fresh Invite at time 0, so one that does not finish reports no change.
    EXPECT_EQ(i.update(editor.state), stops) << comment.value_or("none");
    EXPECT_EQ(i.finished, stops) << comment.value_or("none");
  }
}

TEST_F(InviteTest, DrawsTheHighlightAtThePulsesAlphasOverThePushLook) {
  ASSERT_FALSE(at(0));
  // 800 ms gives pulse 1, so the fill alpha is 70 and the outline alpha is 220.
  ASSERT_TRUE(at(800));
  auto px = Pixmap::create(100, 40);
  px->fill({0, 0, 0, 0});
  invite.draw(*px, Rect{10, 10, 66, 24}, Transform::identity(), {});
  // Fill alpha 70 inside, premultiplied.
  EXPECT_EQ(px->pixel(40, 20), quillframe_core::paint::premultiply(
                                   quillframe_core::paint::Color::from_u8(111, 224, 196, 70)));
  // The outline (alpha 220) runs along the top edge.
  EXPECT_GT(px->pixel(40, 10).a, 150);
  // (5, 5) lies outside the rectangle that starts at (10, 10).
  EXPECT_EQ(px->pixel(5, 5).a, 0);

  // Finished: no highlight, but the hover look of an action button stays.
  invite.pulse = 0;
  px->fill({0, 0, 0, 0});
  quillframe_core::widget::WidgetState hovered;
  hovered.hovered = true;
  invite.draw(*px, Rect{10, 10, 66, 24}, Transform::identity(), hovered);
  // With pulse 0, only the push hover alpha of 22 is left.
  EXPECT_EQ(px->pixel(40, 20).a, 22);
  px->fill({0, 0, 0, 0});
  invite.draw(*px, Rect{10, 10, 66, 24}, Transform::identity(), {});
  EXPECT_EQ(px->pixel(40, 20).a, 0);
}

TEST_F(InviteTest, InstallReplacesTheFactoriesOfTheListedControls) {
  auto& s = editor.state;
  s.set_widget(1, [](quillframe::editor::EditorState&) { return nullptr; });
  const quillframe_core::layout::ControlId ids[] = {1, 5};
  // 0xC4E06F unpacks to 111, 224, 196.
  install(s, ids, 0xC4E06F);
  // Control 1 already had a factory. There is still one entry per control, so that factory was
  // replaced, not added to.
  ASSERT_EQ(s.widgets().size(), 2u);
  EXPECT_EQ(s.widgets()[0].first, 1);
  EXPECT_EQ(s.widgets()[1].first, 5);
  auto w = s.widgets()[0].second(s);
  auto* i = dynamic_cast<Invite*>(w.get());
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->r, 111);
  EXPECT_EQ(i->g, 224);
  EXPECT_EQ(i->b, 196);
  EXPECT_FALSE(i->start);
  EXPECT_EQ(i->pulse, 0);
  EXPECT_FALSE(i->finished);
}

}  // namespace
}  // namespace orvane_ui::invite
