/*
 * Tests the scrolling, selectable row list: its geometry, mouse, wheel and key handling, repaint
 * regions, opaque area, debug text and rendering. Each test builds a List through the fixture with
 * rows named "Row i" and a pick action that records the row index and answers Close. So
 * `pick.picks` shows exactly which rows were picked. Geometry numbers follow fixed insets: rows
 * start 1 in and 3 down, each row is 18 high, and the scroll bar sits 8 in from the right edge.
 */
#include "quillframe/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "panel_render.h"

namespace quillframe::list {
namespace {

using namespace quillframe::test;
using quillframe_core::input::Key;
using panel::Reply;
using quillframe_core::cursor::CursorShape;

// Builds n distinct labels "Row 0" .. "Row n-1"; an n of zero gives an empty list.
std::vector<std::string> rows(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("Row " + std::to_string(i));
  return out;
}

// A list whose pick action records the row and answers Close.
struct Picking {
  // Shared with every action made by `action()`, so picks made through a list that holds a copy of
  // the callback are still seen by the test.
  std::shared_ptr<std::vector<std::size_t>> picks = std::make_shared<std::vector<std::size_t>>();
  OnPick action() {
    return [picks = picks](std::size_t row, editor::EditorState&) {
      picks->push_back(row);
      return Reply::close();
    };
  }
};

class ListTest : public ::testing::Test {
 protected:
  Editor editor;
  Picking pick;
  editor::EditorState& state() { return editor.state; }
  // Every list built here shares the one Picking, so picks from several lists in a test pile up in
  // the same vector.
  List make(Rect r, std::size_t n) { return List(r, rows(n), pick.action()); }
};

// Rect {10,20,120,150}: rows are inset to {x+1, y+3, w-2, h-6}, so view = 150 - 6 = 144, content =
// 20 x 18 = 360 and overflow = 360 - 144 = 216. The bar sits at 10 + 120 - 8 = 122, and the track
// runs from y + 5 = 25 for h - 10 = 140. The thumb is 140 x 144 / 360 = 56 long, leaving 84 of
// travel, and rows lose the bar's 8 columns: 118 - 8 = 110.
TEST_F(ListTest, GeometryOfAnOverflowingAndAFittingList) {
  // 20 rows in a 150-high list: view 144, overflow 216.
  const List tall = make({10, 20, 120, 150}, 20);
  const ListGeometry g = tall.geometry();
  EXPECT_EQ(g.rows, (Rect{11, 23, 118, 144}));
  EXPECT_EQ(g.view, 144);
  EXPECT_EQ(g.content, 360);
  EXPECT_EQ(g.overflow, 216);
  EXPECT_TRUE(g.bar);
  EXPECT_EQ(g.bar_x, 122);
  EXPECT_EQ(g.track_top, 25);
  EXPECT_EQ(g.track, 140);
  EXPECT_EQ(g.thumb_top, 25);
  EXPECT_EQ(g.thumb_bottom, 25 + 56);
  EXPECT_EQ(g.travel(), 84);
  EXPECT_EQ(g.row_width, 110);

  // Eight rows in 8 x 18 + 6: no bar, rows w - 2 wide, the wheel does nothing.
  List fits = make({0, 0, 100, 8 * 18 + 6}, 8);
  EXPECT_FALSE(fits.geometry().bar);
  EXPECT_EQ(fits.geometry().row_width, 98);
  EXPECT_TRUE(fits.input(wheel(50, 50, -3), state()).is_ignored());
  EXPECT_EQ(fits.scroll(), 0);
  // Rows reach the inner right edge without a bar.
  EXPECT_EQ(fits.row_at(98.5f, 4), 0u);
  EXPECT_EQ(fits.row_at(99, 4), std::nullopt);
}

TEST_F(ListTest, DraggingTheThumbByItsTravelScrollsToTheEnd) {
  // The press at (124, 40) lands inside the thumb, which spans 25..81 in the bar column from 122.
  List l = make({10, 20, 120, 150}, 20);
  EXPECT_TRUE(is<Reply::Handled>(l.input(press(124, 40), state())));
  EXPECT_TRUE(l.dragging());
  // Moving half the 84 of travel scrolls half the 216 of overflow: 108.
  EXPECT_TRUE(is<Reply::Handled>(l.input(move(124, 40 + 42), state())));
  EXPECT_FLOAT_EQ(l.scroll(), 108);
  // While dragging, only the vertical distance counts; x leaves the bar entirely.
  EXPECT_TRUE(is<Reply::Handled>(l.input(move(0, 40 + 84), state())));
  EXPECT_FLOAT_EQ(l.scroll(), 216);
  EXPECT_EQ(l.geometry().thumb_bottom, 25 + 140);
  l.input(move(0, 900), state());
  EXPECT_FLOAT_EQ(l.scroll(), 216) << "clamped";
  EXPECT_TRUE(is<Reply::Handled>(l.input(release(0, 900), state())));
  EXPECT_FALSE(l.dragging());
  // A drag on the thumb neither selects nor picks a row.
  EXPECT_EQ(l.selected(), std::nullopt);
  EXPECT_TRUE(pick.picks->empty());
}

TEST_F(ListTest, WheelScrollsByRowsWithinTheOverflow) {
  List l = make({0, 0, 100, 150}, 20);
  // A positive delta scrolls up, so at scroll 0 it has no effect and is ignored.
  EXPECT_TRUE(l.input(wheel(50, 50, 1), state()).is_ignored()) << "already at the top";
  // Each unit of wheel delta scrolls one 18-unit row: -2 gives 36.
  EXPECT_TRUE(is<Reply::Handled>(l.input(wheel(50, 50, -2), state())));
  EXPECT_EQ(l.scroll(), 36);
  l.input(wheel(50, 50, -100), state());
  EXPECT_EQ(l.scroll(), 216);
  // A NaN delta is ignored and the scroll is kept.
  EXPECT_TRUE(l.input(wheel(50, 50, NAN), state()).is_ignored());
  EXPECT_EQ(l.scroll(), 216);
}

TEST_F(ListTest, PickNeedsPressAndReleaseOnTheSameRow) {
  // With rect {0,0,100,150}, row i spans 3 + 18i .. 3 + 18(i + 1).
  List l = make({0, 0, 100, 150}, 20);
  // Row 3 spans 3 + 54 .. 3 + 72.
  EXPECT_TRUE(is<Reply::Handled>(l.input(press(20, 60), state())));
  // The press alone both marks row 3 as pressed and selects it; picking waits for the release.
  EXPECT_EQ(l.pressed(), 3u);
  EXPECT_EQ(l.selected(), 3u);
  l.input(move(20, 80), state());
  EXPECT_EQ(l.hover(), 4u);
  // Releasing on another row clears the press but keeps the selection from the press.
  EXPECT_TRUE(l.input(release(20, 80), state()).is_ignored()) << "released on row 4";
  EXPECT_EQ(l.selected(), 3u);
  EXPECT_EQ(l.pressed(), std::nullopt);
  EXPECT_TRUE(pick.picks->empty());

  l.input(press(20, 60), state());
  // Releasing at y 70 is still inside row 3 (57..75), so the pick action runs and its Close reply
  // is returned.
  EXPECT_TRUE(is<Reply::Close>(l.input(release(20, 70), state())));
  EXPECT_EQ(*pick.picks, (std::vector<std::size_t>{3}));

  // A press below the last row or outside the row area hits nothing.
  List few = make({0, 0, 100, 150}, 2);
  EXPECT_TRUE(few.input(press(20, 100), state()).is_ignored());
  EXPECT_TRUE(few.input(press(20, 1), state()).is_ignored());
  // A dimmed row can still be picked.
  List dim = make({0, 0, 100, 150}, 3).with_dimmed({false, true});
  // Flags are given per row from row 0, and rows beyond the flag vector count as not dimmed.
  EXPECT_TRUE(dim.dimmed(1));
  EXPECT_FALSE(dim.dimmed(2)) << "past the flags";
  dim.input(press(20, 25), state());
  EXPECT_TRUE(is<Reply::Close>(dim.input(release(20, 25), state())));
  EXPECT_EQ(pick.picks->back(), 1u);
}

TEST_F(ListTest, APressOnTheScrollBarColumnNeverActsOnARow) {
  List l = make({0, 0, 100, 150}, 20);
  // Ten rows down is 180, and the thumb top is 5 + 84 x 180 / 216 = 75.
  l.input(wheel(0, 0, -10), state());  // scroll 180: thumb at 5 + 84 x 180 / 216 = 75
  ASSERT_EQ(l.geometry().thumb_top, 75);

  // Above the thumb: one page up, no selection.
  EXPECT_TRUE(is<Reply::Handled>(l.input(press(94, 20), state())));
  EXPECT_EQ(l.scroll(), 180 - 126);
  EXPECT_EQ(l.selected(), std::nullopt);
  // Below the thumb: one page down, clamped.
  l.input(press(99.5f, 140), state());
  EXPECT_EQ(l.scroll(), 180);

  // Every column of the bar zone, at every height of the row area, with a
  // row pressed before (another button still held): nothing is picked.
  for (float x = 91; x < 100; x += 0.5f) {
    for (float y = 3; y < 147; y += 6) {
      l.input(press(20, 40), state());
      ASSERT_TRUE(l.pressed());
      // A press on the bar clears any pending row press, so the later release over row 2 cannot
      // pick it.
      const Reply on_bar = l.input(press(x, y), state());
      EXPECT_TRUE(is<Reply::Handled>(on_bar)) << x << ", " << y;
      EXPECT_EQ(l.pressed(), std::nullopt);
      l.input(move(20, 40), state());
      l.input(release(20, 40), state());  // back over the first row
      // Scrolls back toward the end, so each press meets a bar state with overflow.
      l.input(wheel(0, 0, -10), state());
    }
  }
  EXPECT_TRUE(pick.picks->empty());
  // Only the rows show a pointing hand; the bar column shows the arrow.
  EXPECT_EQ(l.cursor(95, 60), CursorShape::Arrow);
  EXPECT_EQ(l.cursor(90.5f, 60), CursorShape::PointingHand);
}

struct KeyCase {
  const char* what;
  std::size_t n;
  float height;
  std::optional<std::size_t> selected;
  Key key;
  // When this is empty, the key is expected to be ignored and the selection is not checked.
  std::optional<std::size_t> expected;  // none: the key was ignored
};

TEST_F(ListTest, KeysMoveTheSelectionAndKeepItInView) {
  const KeyCase cases[] = {
      {"down on the last row stays", 5, 150, 4, Key::ArrowDown, 4},
      {"up with nothing selected", 5, 150, std::nullopt, Key::ArrowUp, 0},
      {"down with nothing selected", 5, 150, std::nullopt, Key::ArrowDown, 0},
      {"up stops at 0", 5, 150, 0, Key::ArrowUp, 0},
      {"home", 20, 150, 9, Key::Home, 0},
      {"end", 20, 150, 2, Key::End, 19},
      {"page down by floor(144 / 18)", 20, 150, 2, Key::PageDown, 10},
      {"page down stops at the end", 20, 150, 15, Key::PageDown, 19},
      {"page up", 20, 150, 10, Key::PageUp, 2},
      {"page up stops at 0", 20, 150, 5, Key::PageUp, 0},
      {"page up with nothing selected", 20, 150, std::nullopt, Key::PageUp, 0},
      {"a view under 18 pages by one row", 20, 20, 3, Key::PageDown, 4},
      {"another key", 20, 150, 3, Key::character(U'a'), std::nullopt},
      {"an empty list", 0, 150, std::nullopt, Key::ArrowDown, std::nullopt},
      {"enter without a selection", 5, 150, std::nullopt, Key::Enter, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    List l = make({0, 0, 100, c.height}, c.n);
    // with_selected consumes the list and returns it, so the result is assigned back.
    if (c.selected) l = std::move(l).with_selected(*c.selected);
    const Reply r = l.input(key(c.key), state());
    if (!c.expected) {
      EXPECT_TRUE(r.is_ignored());
      continue;
    }
    EXPECT_TRUE(is<Reply::Handled>(r));
    EXPECT_EQ(l.selected(), c.expected);
    // Scrolled into view.
    const float top = 18.0f * static_cast<float>(*c.expected);
    // A view shorter than a row cannot show the row's top and bottom together, so the top check
    // applies only when the view holds a whole row.
    if (l.geometry().view >= 18) {
      EXPECT_LE(l.scroll(), top);
    }
    // The row's bottom, capped at the content height, must be within the visible range.
    EXPECT_GE(l.scroll() + l.geometry().view, std::min(top + 18, l.geometry().content));
    // Moving the selection by key clears the mouse hover.
    EXPECT_EQ(l.hover(), std::nullopt);
  }

  List l = make({0, 0, 100, 150}, 5).with_selected(2);
  // The second argument marks a key release, which the list ignores.
  EXPECT_TRUE(l.input(key(Key::ArrowDown, false), state()).is_ignored()) << "a key release";
  EXPECT_TRUE(is<Reply::Close>(l.input(key(Key::Enter), state())));
  EXPECT_EQ(*pick.picks, (std::vector<std::size_t>{2}));
}

TEST_F(ListTest, SelectingCentresTheRow) {
  // Row 10's centre is 180 + 9 = 189, and 189 - 144 / 2 = 117 = 180 - 63. Rows 1 and 19 give
  // values that clamp to 0 and to the 216 overflow.
  EXPECT_EQ(make({0, 0, 100, 150}, 20).with_selected(10).scroll(), 180 - 63);
  EXPECT_EQ(make({0, 0, 100, 150}, 20).with_selected(1).scroll(), 0);
  EXPECT_EQ(make({0, 0, 100, 150}, 20).with_selected(19).scroll(), 216);
  // An index equal to the row count is out of range: no selection and no scroll.
  const List past = make({0, 0, 100, 150}, 20).with_selected(20);
  EXPECT_EQ(past.selected(), std::nullopt);
  EXPECT_EQ(past.scroll(), 0);
}

TEST_F(ListTest, HoverRepaintsTheOldAndNewRowsClippedToTheView) {
  List l = make({10, 20, 120, 150}, 20);
  l.input(wheel(0, 0, -0.5f), state());  // scroll 9: row 0 shows its lower half
  // Row 0 spans 14..32 on screen at scroll 9. The repaint is clipped to the row area's top at 23,
  // giving height 9, over the full 118 row-area width.
  EXPECT_EQ(repainted(l.input(move(30, 25), state())), (std::vector<Rect>{{11, 23, 118, 9}}));
  EXPECT_TRUE(l.input(move(40, 26), state()).is_ignored()) << "same row";
  // Moving to another row repaints both the old and the new hover row.
  EXPECT_EQ(repainted(l.input(move(30, 40), state())), (std::vector<Rect>{{11, 23, 118, 9}, {11, 32, 118, 18}}));
  EXPECT_EQ(l.hover(), 1u);
  // Onto the bar: only the old row.
  EXPECT_EQ(repainted(l.input(move(125, 40), state())), (std::vector<Rect>{{11, 32, 118, 18}}));
  EXPECT_EQ(l.hover(), std::nullopt);
  EXPECT_TRUE(l.input(move(500, 500), state()).is_ignored());
  l.input(move(30, 40), state());
  // A Leave event is ignored and leaves the hover as it was.
  EXPECT_TRUE(l.input({raw::Leave{}, 0}, state()).is_ignored());
  EXPECT_EQ(l.hover(), 1u) << "leave keeps the hover";
}

TEST_F(ListTest, OpaqueAreaAndDebugText) {
  // The opaque area is the rect inset by 3 on each side: {13, 23, 120 - 6, 150 - 6}.
  EXPECT_EQ(make({10, 20, 120, 150}, 2).opaque(), (Rect{13, 23, 114, 144}));
  // A width of 6 leaves nothing after the inset, so there is no opaque area.
  EXPECT_EQ(make({10, 20, 6, 150}, 2).opaque(), std::nullopt);
  std::ostringstream os;
  os << make({10, 20, 120, 150}, 20).with_selected(3);
  EXPECT_EQ(os.str(), "List { rect: Rect { x: 10, y: 20, w: 120, h: 150 }, items: 20, scroll: 0, selected: 3, .. }");
}

// Brightest red channel in a device-pixel box.
std::uint8_t brightest(const Pixmap& pm, float x0, float y0, float x1, float y1, float s) {
  // Scans device pixels from x0 x s up to, but not including, x1 x s, and likewise for y.
  std::uint8_t best = 0;
  for (auto y = static_cast<std::uint32_t>(y0 * s); y < static_cast<std::uint32_t>(y1 * s); ++y)
    for (auto x = static_cast<std::uint32_t>(x0 * s); x < static_cast<std::uint32_t>(x1 * s); ++x)
      best = std::max(best, pm.pixel(x, y).r);
  return best;
}

// Leftmost device column in a box whose pixel differs from `bg`.
std::optional<std::uint32_t> first_ink(const Pixmap& pm, float x0, float y0, float x1, float y1, float s,
                                       PremultipliedRgba8 bg) {
  // The scan goes column by column, so the first column that differs is the leftmost ink, within a
  // tolerance of 1.
  for (auto x = static_cast<std::uint32_t>(x0 * s); x < static_cast<std::uint32_t>(x1 * s); ++x)
    for (auto y = static_cast<std::uint32_t>(y0 * s); y < static_cast<std::uint32_t>(y1 * s); ++y)
      if (!near(pm.pixel(x, y), bg, 1)) return x;
  return std::nullopt;
}

TEST_F(ListTest, DrawsRowsSelectionBarAndOutlineInTheThemeColours) {
  const theme::Theme t;
  const PremultipliedRgba8 fill = over(t[theme::kFill], kBackdrop);
  // Includes fractional scales, where logical edges fall between device pixels.
  for (const float s : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f}) {
    SCOPED_TRACE(s);
    std::vector<std::string> items = {"Uncategorised", "Bass", "Leads", "Pads", "Plucks", "Keys",
                                      "Drones", "Textures", "Arps", "Effects", "Percussion", "Archive"};
    List l = List({8, 8, 160, 150}, items, pick.action()).with_selected(2).with_dimmed({false, false, false, true});
    // y 8 + 3 + 18 + 9 is the middle of row 1.
    l.input(move(40, 8 + 3 + 18 * 1 + 9), state());  // hover row 1
    const Pixmap pm = render(l, s, 176, 166);
    dump_png(pm, "list_" + std::to_string(static_cast<int>(s * 100)));

    const auto at = [&](float x, float y) {
      return pm.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s));
    };
    const theme::Colour fill_c{fill.r, fill.g, fill.b, 255};
    // Background, selection and hover in the row's right end, away from text.
    EXPECT_TRUE(near(at(150, 8 + 3 + 18 * 4 + 9), fill));
    EXPECT_TRUE(near(at(150, 8 + 3 + 18 * 2 + 9), over(t[theme::kSelection], fill_c)));
    EXPECT_TRUE(near(at(150, 8 + 3 + 18 * 1 + 9), over(t[theme::kHover], fill_c)));
    // Outside the list the backdrop is untouched.
    EXPECT_EQ(at(4, 4), (PremultipliedRgba8{kBackdrop.r, kBackdrop.g, kBackdrop.b, 255}));
    // Track and thumb (scroll 0: the thumb starts at the track's top).
    const float bar_x = 8 + 160 - 8;
    const PremultipliedRgba8 track = over(t[theme::kScrollTrack], fill_c);
    EXPECT_TRUE(near(at(bar_x + 2, 8 + 150 - 7), track));
    // y 8 + 5 + 1 is one unit below the track's top, which at scroll 0 is inside the thumb.
    EXPECT_TRUE(near(at(bar_x + 2, 8 + 5 + 1), over(t[theme::kScrollThumb], {track.r, track.g, track.b, 255})));
    // The outline: one device pixel on the left edge, halfway down, over the
    // fill that is inset by half of that pixel.
    const PremultipliedRgba8 edge = pm.pixel(static_cast<std::uint32_t>(std::lround(8 * s)),
                                             static_cast<std::uint32_t>(80 * s));
    // The edge pixel is half covered by the fill, so the fill's coverage is modelled as alpha 128
    // over the backdrop before the outline is laid on top.
    const PremultipliedRgba8 half = over({fill.r, fill.g, fill.b, 128}, kBackdrop);
    EXPECT_TRUE(near(edge, over(t[theme::kOutline], {half.r, half.g, half.b, 255}), 3));
    // Text in the text colour; the dimmed row never brighter than colour 3.
    const float row4 = 8 + 3 + 18 * 4, row3 = 8 + 3 + 18 * 3;
    EXPECT_GE(brightest(pm, 17, row4, 100, row4 + 18, s), 200);
    const PremultipliedRgba8 dim = over(t[theme::kSecondaryText], fill_c);
    const std::uint8_t dim_max = brightest(pm, 17, row3, 100, row3 + 18, s);
    // The dimmed text must still be visible (40 above the fill) but no brighter than secondary
    // text, with 12 of slack.
    EXPECT_GT(dim_max, fill.r + 40);
    EXPECT_LE(dim_max, dim.r + 12) << "overlapping glyph edges may add up a little";
    // The text starts at x + 9.
    const auto ink = first_ink(pm, 12, row4, 100, row4 + 18, s, fill);
    ASSERT_TRUE(ink);
    EXPECT_GE(*ink, static_cast<std::uint32_t>(17 * s));
    EXPECT_LE(*ink, static_cast<std::uint32_t>(20 * s));
  }
}

TEST_F(ListTest, GlyphRowsStartTheirTextAt33EvenWhenTheGlyphIsCutOff) {
  auto calls = std::make_shared<std::vector<std::pair<std::size_t, Rect>>>();
  const auto painter = std::make_shared<const GlyphPainter>(
      [calls](Pixmap& pm, const Rect& box, std::size_t row, Color colour, const Transform& tr) {
        calls->emplace_back(row, box);
        List::fill(pm, box, colour, tr);
        // A painter may measure or draw text with the shared lettering.
        const tooltip::Lettering l = tooltip::Lettering::shared();
        // Uses the shared lettering inside the paint callback, so that painting text while the
        // list draws is exercised at the same time.
        l.text->borrow_mut()->width(*l.face, "A", 11, tr.scale());
      });
  List l = make({0, 0, 120, 80}, 10).with_glyph(painter);
  // Scroll 9 puts row 0's top at 3 - 9 = -6, so its glyph box would cross the row area's top.
  l.input(wheel(0, 0, -0.5f), state());  // scroll 9: row 0's glyph box starts at -6, cut off
  const Pixmap pm = render(l, 2, 130, 90);
  dump_png(pm, "list_glyph_200");
  ASSERT_FALSE(calls->empty());
  EXPECT_EQ(calls->front().first, 1u) << "row 0's glyph does not fit";
  // Row 1's top is 3 + 18 - 9 = 12. Its glyph box is 3 lower, at x 9, and 18 x 12 in size.
  EXPECT_EQ(calls->front().second, (Rect{9, 3 + 18 - 9 + 3, 18, 12}));
  // No glyph box extends past the row area's bottom at 80 - 3 = 77.
  for (const auto& [row, box] : *calls) EXPECT_LE(box.y + box.h, 77);
  // Row 0's visible half holds text that starts after the glyph column.
  const theme::Theme t;
  // At scale 2, rows 3..12 are row 0's visible lower half. Its text must start at 33 units (66
  // device pixels, less 1 of tolerance) even though its glyph was skipped.
  const auto ink = first_ink(pm, 1, 3, 100, 12, 2, over(t[theme::kFill], kBackdrop));
  ASSERT_TRUE(ink);
  EXPECT_GE(*ink, 2u * 33 - 1);
}

}  // namespace
}  // namespace quillframe::list
