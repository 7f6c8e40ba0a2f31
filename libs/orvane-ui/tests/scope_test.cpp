/*
 * Tests the scope's window and trigger functions on a ramp, and the widget itself through the
 * editor fixture. The fixture's ring holds 4096 samples, so the default window starts at ring
 * index 2563. read() bumps the live read counter before updating, which is what lets update look
 * at the ring; calling update without it tests the counter check. line_y paints a flat trace as a
 * plain 2-pixel line and measures its centre row, so the mapping from value to height can be
 * checked in whole and half pixels.
 */
#include "orvane-ui/scope.h"

#include <gtest/gtest.h>

#include <cmath>

#include "quillframe-core/paint.h"
#include "quillframe/tests/editor_fixture.h"

namespace orvane_ui::scope {
namespace {

using quillframe_core::geom::Rect;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using quillframe_core::paint::Transform;

// 384 samples, one in four of the ring, at most every 30 ms: a glowing
// line over a centre line.
Scope glowing() {
  Scope s;
  s.n = 384;
  s.stride = 4;
  s.interval_ms = 30;
  s.style.glow = trace::Glow{2.5f, 2.0f, 0.75f, 0.3f};
  s.style.width = 1.3f;
  s.style.r = 111;
  s.style.g = 224;
  s.style.b = 196;
  s.centre_line = true;
  s.centre_colour = {58, 64, 62, 255};
  return s;
}

struct ScopeTest : ::testing::Test {
  quillframe::test::Editor editor;
  Scope scope = glowing();

  auto& ring() { return *editor.state.live().ring; }
  // New samples arrive: the counter moves.
  bool read(double now) {
    ++editor.state.live().scope_reads;
    editor.state.set_now(now);
    return scope.update(editor.state);
  }
};

TEST(ScopeWindow, WindowAndTriggerFigures) {
  std::vector<float> ring(4096);
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<float>(i);
  std::vector<float> w;
  window(ring, 4096, 384, 4, w);
  ASSERT_EQ(w.size(), 384u);
  EXPECT_EQ(w.front(), 4095 - 4 * 383) << "the newest 1533 samples, every 4th";
  EXPECT_EQ(w.back(), 4095);
  window(ring, 1535, 384, 4, w);
  EXPECT_TRUE(w.empty()) << "384 x 4 does not fit in 1535";
  window(ring, 1536, 384, 4, w);
  // 1536 fits exactly: the window starts at 1535 - 1532 = 3.
  EXPECT_EQ(w.front(), 3);
  window(ring, 4096, 0, 4, w);
  EXPECT_TRUE(w.empty());

  const std::vector<float> v = {-1, 0, 1, -1, 0.5f};
  // Index 1 does not count, because values[1] is 0, which is not above 0.
  EXPECT_EQ(first_rising_cross(v, 5, 10), 2u) << "values[i-1] <= 0 and values[i] > 0";
  EXPECT_EQ(first_rising_cross(v, 5, 1), std::nullopt);
  EXPECT_EQ(first_rising_cross(v, 0, 10), std::nullopt);
  EXPECT_EQ(trigger(v, 5, 0.5f), 2u);
  EXPECT_EQ(trigger(v, 5, 0.1f), 0u) << "a limit of 0";
  // Fraction 0.2 gives limit floor(1.0) = 1.
  EXPECT_EQ(trigger(v, 5, 0.2f), 1u) << "no crossing within a limit of 1";
  EXPECT_EQ(trigger(v, 5, -1), 0u);
  const std::vector<float> up = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(trigger(up, 8, 0.5f), 4u) << "no crossing: the limit";
}

TEST_F(ScopeTest, TriggerPicksTheShownSamples) {
  ring().fill(0.5f);
  ASSERT_TRUE(read(0));
  // The limit is floor(384 x 0.25) = 96. With no crossing, 384 - 96 = 288 samples are kept.
  EXPECT_EQ(scope.shown.size(), 288u) << "no crossing in the first quarter: from sample 96";
  // Window sample k is ring index 2563 + 4k: a crossing at window index 10.
  ring().fill(0.5f);
  // Window index 9 is -0.5 and index 10 is 0.5, the first rising crossing, which leaves 384 - 10 =
  // 374 samples.
  ring()[2563 + 4 * 9] = -0.5f;
  ASSERT_TRUE(read(100));
  EXPECT_EQ(scope.shown.size(), 374u);
  EXPECT_EQ(scope.shown.front(), 0.5f);
}

TEST_F(ScopeTest, UpdateThrottleAndCounters) {
  ring().fill(0.25f);
  EXPECT_TRUE(read(0)) << "the first samples";
  EXPECT_FALSE(scope.update(editor.state)) << "the same counter";
  ring().fill(-0.25f);
  EXPECT_FALSE(read(29.9)) << "new samples within 30 ms";
  editor.state.set_now(30);
  // 29.9 - 0 was under 30 ms but 30 - 0 is not, and the counter has still not been taken.
  EXPECT_TRUE(scope.update(editor.state)) << "the counter was not taken: the next tick tries again";
  // The ring has not changed, so the cut window equals shown and accepted_at stays 30.
  EXPECT_FALSE(read(100)) << "identical samples after the trigger";
  ring()[4095] = 0.75f;
  EXPECT_TRUE(read(110)) << "the last accepted update was at 30";
  EXPECT_EQ(scope.shown.back(), 0.75f);
  ring()[4095] = 0.5f;
  // Measured from the accept at 110: 29.9 ms is too soon, 30 ms passes.
  EXPECT_FALSE(read(139.9));
  EXPECT_TRUE(read(140));
}

// Where the trace of a constant sample value lies in a 40 x 20 scope at
// (10, 10), drawn at scale 1 as a plain line 2 pixels wide: the mean of the
// pixel centres it covers fully in one column.
float line_y(Scope& s, float value) {
  // With no glow and width 2, fully covered pixels take exactly green 224, which is what the
  // search below looks for.
  s.centre_line = false;
  s.style.glow.reset();
  s.style.width = 2;
  s.shown.assign(50, value);
  auto px = Pixmap::create(60, 40);
  px->fill({0, 0, 0, 255});
  s.draw(*px, Rect{10, 10, 40, 20}, Transform::identity(), {});
  float sum = 0, n = 0;
  for (std::uint32_t y = 0; y < 40; ++y)
    if (px->pixel(30, y).g == 224) sum += static_cast<float>(y) + 0.5f, ++n;
  // -1 when no pixel in column 30 is fully covered.
  return n > 0 ? sum / n : -1;
}

TEST_F(ScopeTest, DrawingMapsValuesInsideTheRectangle) {
  // 5 is clamped to the range 1, maps to row 10, and is then held at y + 1 = 11.
  EXPECT_FLOAT_EQ(line_y(scope, 5.0f), 11) << "above the range: just inside the top edge (rect y + 1)";
  EXPECT_FLOAT_EQ(line_y(scope, -5.0f), 29) << "below: just inside the bottom edge (rect y + h - 1)";
  EXPECT_FLOAT_EQ(line_y(scope, 0.0f), 20);
  // 10 + 20 x (1 - 0.5) / 2 = 15. The line covers rows 14 and 15, whose centres are 14.5 and 15.5.
  EXPECT_FLOAT_EQ(line_y(scope, 0.5f), 15);
  // A range that is not above 0 skips scaling, so any value sits on the centre row at 20.
  for (float r : {0.0f, -1.0f, NAN}) {
    scope.range = r;
    EXPECT_FLOAT_EQ(line_y(scope, 0.9f), 20) << "range " << r << " draws a flat centre line";
  }
}

TEST_F(ScopeTest, CentreLineAndNothingWithoutSamples) {
  auto px = Pixmap::create(60, 40);
  px->fill({0, 0, 0, 255});
  // A fresh scope has no samples, so only the centre line is painted.
  scope.draw(*px, Rect{10, 10, 40, 20}, Transform::identity(), {});
  // One pixel high from y + h/2 - 0.5: half over rows 19 and 20 at scale 1.
  EXPECT_EQ(px->pixel(30, 19), px->pixel(30, 20));
  // Half coverage of green 64 over black gives about 32.
  EXPECT_NEAR(px->pixel(30, 19).g, 32, 1);
  EXPECT_EQ(px->pixel(30, 18), (PremultipliedRgba8{0, 0, 0, 255}));
  px->fill({0, 0, 0, 255});
  scope.draw(*px, Rect{10, 10, 40, 21}, Transform::identity(), {});
  // 10 + 21/2 - 0.5 = 20 puts the row exactly on pixel 20.
  EXPECT_EQ(px->pixel(30, 20), (PremultipliedRgba8{58, 64, 62, 255})) << "whole at an odd height";
  EXPECT_EQ(px->pixel(5, 19), (PremultipliedRgba8{0, 0, 0, 255}));
}

}  // namespace
}  // namespace orvane_ui::scope
