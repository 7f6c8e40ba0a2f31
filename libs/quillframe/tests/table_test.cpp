/*
 * Tests the Table panel, which lays out rows of typed cells under named columns, watches every
 * parameter its cells refer to, and turns presses, drags and wheel events into parameter edits,
 * opened menus or scrolling. The fixture builds six rows over four parameters in a 300 by 102
 * rectangle whose 80-pixel body shows four 20-pixel rows, so the table scrolls by up to 40. Row
 * callbacks close over a shared Hooks object, which lets a test change flags and texts or count
 * calls after the table is built. Host changes arrive through state().pump() before update() turns
 * them into repaint rectangles.
 */
#include "quillframe/table.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "panel_render.h"

namespace quillframe::table {
namespace {

using namespace quillframe::test;
using panel::Reply;
using quillframe_core::cursor::CursorShape;

// Modifier sets for the events below: kShift is the fine-adjust modifier in the drag and wheel
// tests, and kCommand is the reset modifier.
constexpr Modifiers kShift{true, false, false, false};
constexpr Modifiers kCommand{false, false, true, true};
// Indices 0..3 of the fixture model's parameters, in the order the table first meets them in
// rows().
enum : ParamIndex { pCutoff, pShape, pSync, pGain };

// The fill of a value cell's bar.
constexpr theme::Colour kValueTrackForTest{255, 255, 255, 22};

// Six rows in a body 80 high: four show, the table scrolls by up to 40.
constexpr Rect kRect{100, 100, 300, 22 + 80};

// Mutable state that the row callbacks read and write. Rows capture a shared_ptr to it, so rows
// built later by rows() still see what the test changes here.
struct Hooks {
  bool flag1 = false;                   // row 1's flag
  std::optional<std::string> text1;     // row 1's dynamic text
  std::vector<std::size_t> edited;      // rows the edited choice was given
  std::vector<std::size_t> glyphs;      // glyph indices painted
  // Counts presses on row 2's Action cell.
  int actions = 0;
};

class TableTest : public ::testing::Test {
 protected:
  Editor editor;
  std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();
  editor::EditorState& state() { return editor.state; }

  // Each call builds fresh rows over the same Hooks. Row 1 supplies flag, text and dimmed
  // callbacks. Rows 3 and 4 both list Shape's items but apply a choice differently, and rows 3 and
  // 5 both show Gain, which the repaint test relies on.
  std::vector<Row> rows() {
    auto h = hooks;
    // The edit function brackets its set with begin and end and writes the index it is handed into
    // Gain. This lets the test see which item was applied and that Shape itself was left alone.
    const auto edit = std::make_shared<const std::function<void(Edit&, std::size_t)>>(
        [h](Edit& e, std::size_t row) {
          h->edited.push_back(row);
          e.begin(pGain);
          e.set(pGain, static_cast<float>(row));
          e.end(pGain);
        });
    // The painter logs each index and fills (index + 1) thirds of the box's width, so item 0 draws
    // a third and item 2 the full width.
    const auto glyph = std::make_shared<const list::GlyphPainter>(
        [h](Pixmap& pm, const Rect& box, std::size_t index, quillframe_core::paint::Color c, const Transform& t) {
          h->glyphs.push_back(index);
          list::List::fill(pm, {box.x, box.y, box.w * (static_cast<float>(index) + 1) / 3, box.h}, c, t);
        });
    std::vector<Row> out(6);
    out[0].cells = {cell::Label{"Cutoff"}, cell::Value{pCutoff}, cell::Toggle{pCutoff}};
    out[1].cells = {cell::Label{"Shape"}, cell::Choice{pShape}, cell::Flag{}};
    out[1].flag = [h](const Model&) { return h->flag1; };
    out[1].text = [h](const Model&) { return h->text1; };
    // Only item 2 of row 1's menu is dimmed; the parameter argument is not used.
    out[1].dimmed = [](const Model&, ParamIndex, std::size_t label) { return label == 2; };
    out[2].cells = {cell::Label{"Sync"}, cell::Toggle{pSync},
                    cell::Action{"Init", [h](editor::EditorState&) {
                                   ++h->actions;
                                   return Reply::handled();
                                 }}};
    out[3].cells = {cell::Label{"Gain"}, cell::Value{pGain}, cell::EditedChoice{edit, pShape}};
    out[4].cells = {cell::Label{"Glyph"}, cell::GlyphChoice{glyph, pShape}, cell::Flag{}};
    out[5].cells = {cell::Label{"Gain again"}, cell::Value{pGain}, cell::Label{"-"}};
    return out;
  }
  Table make(Rect r = kRect) {
    // Column widths 100 + 120 + 78 sum to 298, the body width, so the columns span x 101..201,
    // 201..321 and 321..399.
    return Table(r, {Column("Name", 100), Column("Value", 120), Column("Extra", 78)}, rows(), state());
  }
  // The middle of cell (row, column) at scroll 0.
  static std::pair<float, float> centre(std::size_t row, std::size_t column) {
    // Points inside columns 0, 1 and 2. Rows start at the body top 121 and are 20 high, so row r's
    // middle is at y 131 + 20 r.
    const float xs[] = {150, 260, 359};
    return {xs[column], 121 + 20 * static_cast<float>(row) + 10};
  }
  Reply press_cell(Table& t, std::size_t row, std::size_t column, Modifiers mods = {}) {
    const auto [x, y] = centre(row, column);
    return t.input(press(x, y, mods), state());
  }
  float norm(ParamIndex p) { return state().model().get_normalized(p); }
};

// Each parameter appears once, in order of first reference, although Gain is named twice and Shape
// three times. The body sits inside a one-pixel border below a 20-pixel header: x 101, y 100 + 1 +
// 20 = 121, width 300 - 2, height 102 - 22. The close box is the header's last 20 pixels, starting
// at x 399 - 20 = 379.
TEST_F(TableTest, WatchesEveryReferredParameterOnceInFirstSeenOrder) {
  Table t = make();
  EXPECT_EQ(t.watched(), (std::vector<ParamIndex>{pCutoff, pShape, pSync, pGain}));
  EXPECT_EQ(t.normalized(pCutoff), 0.5f);
  EXPECT_EQ(t.body(), (Rect{101, 121, 298, 80}));
  EXPECT_EQ(t.close_box(), (Rect{379, 101, 20, 20}));
  std::ostringstream os;
  // The edited choice prints as Choice with its parameter index, Shape's 1.
  os << t << " " << rows()[3];
  EXPECT_EQ(os.str(),
            "Table { rect: Rect { x: 100, y: 100, w: 300, h: 102 }, rows: 6, scroll: 0 } "
            "Row { cells: [Label(\"Gain\"), Value(3), Choice(1)] }");
}

TEST_F(TableTest, ToggleFlipsAroundOneHalf) {
  Table t = make();
  // 0.5 counts as on and flips to 0; only values below one half flip up to 1.
  for (const auto& [before, after] : {std::pair{0.7f, 0.0f}, std::pair{0.2f, 1.0f}, std::pair{0.5f, 0.0f}}) {
    state().edit_once_plain(pCutoff, before);
    EXPECT_TRUE(is<Reply::Handled>(press_cell(t, 0, 2)));
    EXPECT_EQ(state().model().value(pCutoff), after) << before;
  }
  // Column 1 of row 2 is Sync's toggle.
  press_cell(t, 2, 1);
  EXPECT_EQ(state().model().value(pSync), 1);
  EXPECT_TRUE(press_cell(t, 0, 0).is_ignored()) << "a label";
  EXPECT_TRUE(press_cell(t, 1, 2).is_ignored()) << "a flag";
}

TEST_F(TableTest, DraggingAValueCoversTheRangeIn300Pixels) {
  struct Case {
    float start, dx;
    Modifiers mods;
    float expected;
  };
  for (const Case& c : {Case{0.25f, 150, {}, 0.75f}, Case{0.25f, 150, kShift, 0.3f}, Case{0.75f, 150, {}, 1.0f},
                        Case{0.25f, -600, {}, 0.0f}}) {
    Table t = make();
    state().edit_once_normalized(pCutoff, c.start);
    const std::size_t steps = state().model().undo_stack().done.size();
    const auto [x, y] = centre(0, 1);
    EXPECT_TRUE(is<Reply::Handled>(t.input(press(x, y), state())));
    EXPECT_TRUE(t.dragging());
    // Moves during a drag change the value but reply Ignored.
    EXPECT_TRUE(t.input(move(x + c.dx / 2, y + 40, c.mods), state()).is_ignored());
    EXPECT_TRUE(t.input(move(x + c.dx, y + 40, c.mods), state()).is_ignored());
    EXPECT_NEAR(norm(pCutoff), c.expected, 1e-6f) << c.start << " + " << c.dx;
    EXPECT_TRUE(is<Reply::Handled>(t.input(release(x + c.dx, y), state())));
    EXPECT_FALSE(t.dragging());
    // However many moves there are, the drag from press to release adds exactly one undo step. A
    // second release, with no drag in progress, is ignored.
    EXPECT_EQ(state().model().undo_stack().done.size(), steps + 1) << "one undo step";
    EXPECT_TRUE(t.input(release(x, y), state()).is_ignored());
  }
}

TEST_F(TableTest, CommandPressResetsAValue) {
  Table t = make();
  state().edit_once_plain(pGain, 3);
  // A press with kCommand on a value cell puts Gain back to its default 1 from 3 and starts no
  // drag.
  EXPECT_TRUE(is<Reply::Handled>(press_cell(t, 3, 1, kCommand)));
  EXPECT_EQ(state().model().value(pGain), 1);
  EXPECT_FALSE(t.dragging());
}

TEST_F(TableTest, AHostChangeRepaintsOnlyTheRowsThatShowIt) {
  Table t = make();
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Nothing>(t.update(state()).kind));
  editor.rec->host.push_back({pGain, 2.0f});
  // Host changes reach the table only through pump(). update() then reports the body rectangles of
  // the rows that show each changed parameter, dropping rows outside the body.
  state().pump();
  const panel::Refresh r = t.update(state());
  ASSERT_TRUE(std::holds_alternative<panel::Refresh::Rects>(r.kind));
  // Rows 3 and 5 show Gain; row 5 is below the body, so only row 3 remains.
  EXPECT_EQ(std::get<panel::Refresh::Rects>(r.kind).rects, (std::vector<Rect>{{101, 181, 298, 20}}));
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Nothing>(t.update(state()).kind));
  // Gain 2 on its 0..4 range is 0.5 normalized.
  EXPECT_EQ(t.normalized(pGain), 0.5f);
  // A row's flag or dynamic text changing repaints that row.
  hooks->flag1 = true;
  // refresh() compares each row's flag and text with the last values it saw and returns the rows
  // that changed, so a third call with nothing new returns none.
  EXPECT_EQ(t.refresh(state().model()), (std::vector<std::size_t>{1}));
  hooks->text1 = "Missing";
  EXPECT_EQ(t.refresh(state().model()), (std::vector<std::size_t>{1}));
  EXPECT_TRUE(t.refresh(state().model()).empty());
}

TEST_F(TableTest, WheelNudgesValuesAndScrollsElsewhere) {
  Table t = make();
  const auto [vx, vy] = centre(0, 1);
  // Over a value cell, one notch adds 0.01 normalized. With shift a notch is 0.001, so -3 notches
  // give 0.51 - 0.003 = 0.509. A zero delta changes nothing and is ignored.
  EXPECT_TRUE(is<Reply::Handled>(t.input(wheel(vx, vy, 1), state())));
  EXPECT_FLOAT_EQ(norm(pCutoff), 0.51f);
  t.input(wheel(vx, vy, -3, kShift), state());
  EXPECT_FLOAT_EQ(norm(pCutoff), 0.509f);
  EXPECT_TRUE(t.input(wheel(vx, vy, 0), state()).is_ignored());

  // Elsewhere: 20 pixels a line, between 0 and 6 x 20 - 80.
  EXPECT_TRUE(t.input(wheel(150, 130, 1), state()).is_ignored()) << "already at the top";
  // A negative delta scrolls down. Five more lines would reach 120 but clamp to the maximum of 40;
  // a wheel at a limit, or a NaN delta, is ignored.
  EXPECT_TRUE(is<Reply::Handled>(t.input(wheel(150, 130, -1), state())));
  EXPECT_EQ(t.scroll(), 20);
  t.input(wheel(150, 130, -5), state());
  EXPECT_EQ(t.scroll(), 40);
  EXPECT_TRUE(t.input(wheel(150, 130, -1), state()).is_ignored());
  EXPECT_TRUE(t.input(wheel(150, 130, NAN), state()).is_ignored());
  // Scrolled by 40, the body's first row is row 2; a value cell there is row 3.
  t.input(wheel(vx, 121 + 30, 1), state());
  EXPECT_FLOAT_EQ(state().model().value(pGain), 1.04f);
  EXPECT_EQ(t.scroll(), 40);

  // A table whose rows all fit never scrolls.
  Table roomy = make({100, 100, 300, 22 + 200});
  // A 200-pixel body holds all 120 pixels of rows, so max_scroll is 0.
  EXPECT_TRUE(roomy.input(wheel(150, 130, -1), state()).is_ignored());
  EXPECT_EQ(roomy.max_scroll(), 0);
}

TEST_F(TableTest, ChoiceCellsOpenTheirMenu) {
  Table t = make();
  // Pressing a Choice cell replies Open with a List panel holding Shape's item names.
  Reply r = press_cell(t, 1, 1);
  ASSERT_TRUE(is<Reply::Open>(r));
  auto& menu = dynamic_cast<list::List&>(*std::get<Reply::Open>(r.kind).panel);
  EXPECT_EQ(menu.items(), (std::vector<std::string>{"Sine", "Tri", "Saw"}));
  // Below the cell (201, 141, 120, 20), 100 wide at least.
  EXPECT_EQ(menu.rect(), (Rect{201, 162, 120, 3 * 18 + 6}));
  // The menu's selection starts at Shape's current value, 0, and row 1's dimmed hook marks item 2.
  EXPECT_EQ(menu.selected(), 0u);
  EXPECT_TRUE(menu.dimmed(2));
  // Enter on item 2 sets Shape to 2 and closes the menu, as one undo step.
  menu = std::move(menu).with_selected(2);
  EXPECT_TRUE(is<Reply::Close>(menu.input(key(quillframe_core::input::Key::Enter), state())));
  EXPECT_EQ(state().model().value(pShape), 2);
  EXPECT_EQ(state().model().undo_stack().done.size(), 1u);

  // The edited form applies the row through its own function.
  Reply e = press_cell(t, 3, 2);
  // The edited menu preselects Shape's new value, 2. Enter hands that item index to the row's edit
  // function, which writes it into Gain and leaves Shape unchanged.
  auto& edited = dynamic_cast<list::List&>(*std::get<Reply::Open>(e.kind).panel);
  EXPECT_EQ(edited.selected(), 2u);
  edited.input(key(quillframe_core::input::Key::Enter), state());
  EXPECT_EQ(hooks->edited, (std::vector<std::size_t>{2}));
  EXPECT_EQ(state().model().value(pGain), 2);
  EXPECT_EQ(state().model().value(pShape), 2) << "left to the edit function";

  // The glyph form's menu is at least 130 wide. Row 4 shows once scrolled by 40.
  t.input(wheel(150, 130, -2), state());
  // Two lines of wheel scroll the body by 40, so row 4 starts at 121 + 80 - 40 = 161 and y 171
  // hits its glyph choice in column 1.
  Reply g = t.input(press(260, 121 + 80 - 40 + 10), state());
  EXPECT_EQ(std::get<Reply::Open>(g.kind).panel->rect().w, 130);

  // At scroll 40, row 2 is the first body row, so this press lands on its Action cell, which runs
  // once.
  EXPECT_TRUE(is<Reply::Handled>(t.input(press(359, 121 + 40 - 40 + 10), state())));
  EXPECT_EQ(hooks->actions, 1);
}

// menu() sizes the list at 18 pixels an item plus 6, at least 100 wide, or 130 with a glyph
// painter. It places the list one pixel below the anchor unless that would pass the frame's
// bottom; in that case the list ends one pixel above the anchor. It is kept 2 pixels inside the
// frame's left and right edges.
TEST_F(TableTest, MenuGoesAboveWhenBelowIsShortAndKeepsInsideTheFrame) {
  const Table t = make();
  const Size frame{1120, 570};
  struct Case {
    const char* what;
    Rect anchor;
    list::SharedGlyph glyph;
    Rect expected;
  };
  const auto glyph = std::make_shared<const list::GlyphPainter>();
  const Case cases[] = {
      {"below", {200, 100, 80, 20}, nullptr, {200, 121, 100, 60}},
      {"near the bottom: above", {200, 530, 80, 20}, nullptr, {200, 529 - 60, 100, 60}},
      {"at the right edge", {1100, 100, 20, 20}, glyph, {1120 - 2 - 130, 121, 130, 60}},
      {"at the left edge", {-50, 100, 20, 20}, nullptr, {2, 121, 100, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(t.menu(state(), pShape, c.anchor, frame, nullptr, c.glyph, {}).rect(), c.expected);
  }
  // All three rows just fit below: below even though there is more room above.
  EXPECT_EQ(t.menu(state(), pShape, {200, 480, 80, 20}, frame, nullptr, nullptr, {}).rect().y, 501);
  // A continuous parameter: no items, one row.
  EXPECT_EQ(t.menu(state(), pCutoff, {200, 100, 80, 20}, frame, nullptr, nullptr, {}).rect().h, 24);
}

TEST_F(TableTest, CloseBoxCursorsAndHover) {
  Table t = make();
  // Without with_closable, the close box is not a target and a press there is ignored.
  EXPECT_TRUE(t.input(press(390, 110), state()).is_ignored()) << "not closable";
  t = make().with_closable(true);
  EXPECT_EQ(t.cursor(390, 110), CursorShape::PointingHand);
  // Moving onto the close box starts its hover and asks to repaint just the box.
  EXPECT_EQ(repainted(t.input(move(390, 110), state())), (std::vector<Rect>{{379, 101, 20, 20}}));
  EXPECT_TRUE(t.close_hover());
  EXPECT_TRUE(is<Reply::Close>(t.input(press(390, 110), state())));

  constexpr CursorShape A = CursorShape::Arrow, H = CursorShape::PointingHand,
                        W = CursorShape::ResizeHorizontal;
  // Expected cursors by row and column: value cells show the horizontal resize cursor for
  // dragging; toggles, choices and actions show a hand; labels and row 1's flag show the arrow.
  const CursorShape expected[4][3] = {{A, W, H}, {A, H, A}, {A, H, H}, {A, W, H}};
  for (std::size_t r = 0; r < 4; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      const auto [x, y] = centre(r, c);
      EXPECT_EQ(t.cursor(x, y), expected[r][c]) << r << ", " << c;
    }
  EXPECT_EQ(t.cursor(150, 110), CursorShape::Arrow) << "the header";

  const auto [x, y] = centre(0, 1);
  // Leaving the close box repaints it, and the newly hovered value cell repaints 2 pixels larger
  // on each side: 201,121,120,20 becomes 199,119,124,24. A move within the same cell asks for
  // nothing.
  EXPECT_EQ(repainted(t.input(move(x, y), state())), (std::vector<Rect>{{379, 101, 20, 20}, {199, 119, 124, 24}}));
  EXPECT_TRUE(t.input(move(x + 1, y), state()).is_ignored());
  EXPECT_EQ(repainted(t.input(move(x, y + 20), state())),
            (std::vector<Rect>{{199, 119, 124, 24}, {199, 139, 124, 24}}));
  // Leave is ignored and keeps the last hovered cell, row 1, column 1.
  EXPECT_TRUE(t.input({raw::Leave{}, 0}, state()).is_ignored());
  EXPECT_EQ(t.hovered(), (std::pair<std::size_t, std::size_t>{1, 1}));
}

// Renders at five scales after turning Sync on, setting Cutoff to 0.75, hovering row 0's value and
// scrolling half a line (10 pixels). Pixels are then sampled through at(), which scales layout
// coordinates by s.
TEST_F(TableTest, DrawsRowsInTheirColoursAndLeavesCutMarksOut) {
  const theme::Theme th;
  const PremultipliedRgba8 fill = over(th[theme::kFill], kBackdrop);
  const theme::Colour fill_c{fill.r, fill.g, fill.b, 255};
  state().edit_once_plain(pSync, 1);
  state().edit_once_normalized(pCutoff, 0.75f);
  for (const float s : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f}) {
    SCOPED_TRACE(s);
    hooks->flag1 = true;
    hooks->text1.reset();
    Table t = make().with_closable(true);
    t.input(move(260, 131), state());  // hover row 0's value
    t.input(wheel(150, 130, -0.5f), state());  // scroll 10: row 0 is cut at the top
    const Pixmap pm = render(t, s, 420, 220);
    dump_png(pm, "table_" + std::to_string(static_cast<int>(s * 100)));
    const auto at = [&](float x, float y) {
      return pm.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s));
    };
    // Row 0 (top 111) is cut: its toggle box (y 116..126) is not drawn, so
    // its cell stays the fill colour.
    for (float y = 122; y < 127; y += 0.5f) EXPECT_TRUE(near(at(359, y), fill)) << y;
    // Row 2's toggle (Sync on) at (359 - 5 .., 151 + 5 ..): the selection colour inside.
    EXPECT_TRUE(near(at(260, 151 + 10), over(th[theme::kSelection], fill_c), 3));
    // Row 3's value bar: Gain 1 of 0..4 fills a quarter from the left.
    const float bar_x = 201 + 6, bar_w = 120 - 12, bar_mid = 171 + 15;  // below the value's text
    const PremultipliedRgba8 track = over(kValueTrackForTest, fill_c);
    EXPECT_TRUE(near(at(bar_x + 24, bar_mid), over(th[theme::kSelection], {track.r, track.g, track.b, 255}), 3));
    EXPECT_TRUE(near(at(bar_x + bar_w * 0.9f, bar_mid), track, 2));
    // The hovered cell of row 0 shows the hover colour in its visible part.
    EXPECT_TRUE(near(at(318, 123), over(th[theme::kHover], fill_c), 2));
    // Row 1 has its flag set: its label is drawn no brighter than colour 3.
    std::uint8_t brightest = 0;
    // Scans row 1's label cell, at 131..151 after the 10-pixel scroll, for its brightest green. It
    // must be clearly above the fill, so the text is drawn, yet no brighter than the
    // secondary-text colour.
    for (float x = 107; x < 180; x += 0.5f)
      for (float y = 132; y < 150; y += 0.5f) brightest = std::max(brightest, at(x, y).g);
    EXPECT_GT(brightest, fill.g + 30);
    EXPECT_LE(brightest, over(th[theme::kSecondaryText], fill_c).g + 12);
    // The scroll bar's track runs down the right side.
    EXPECT_TRUE(near(at(394, 190), over(th[theme::kScrollTrack], fill_c), 2));
  }
  // A dynamic text wins over the flag: row 1 is drawn in colour 7.
  hooks->text1 = "Missing";
  // Unscrolled, row 1 lies at y 141..161. At scale 2 the loop looks there for a pixel within 8 of
  // the dynamic-text colour.
  Table t = make();
  const Pixmap pm = render(t, 2, 420, 220);
  dump_png(pm, "table_text_200");
  bool red = false;
  for (std::uint32_t x = 2 * 107; x < 2 * 180; ++x)
    for (std::uint32_t y = 2 * 141; y < 2 * 161; ++y) red |= near(pm.pixel(x, y), {255, 107, 96, 255}, 8);
  EXPECT_TRUE(red);
}

}  // namespace
}  // namespace quillframe::table
