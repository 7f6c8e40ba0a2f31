/*
 * Unit tests for the preset browser panel, run through BrowserFixture's panel stack, editor state
 * and in-memory store. The tests cover the layout rects at the full faceplate size and in a narrow
 * frame, the places column built from factory and user folders, which place and preset start
 * selected, search, loading by click or Enter, hover repaints and cursors, dragging user presets
 * between folders, refreshes driven by the editor's status, the debug text, and the free menu_rect
 * helper. Most tests call open() for a browser, send synthetic input through `stack`, then read
 * the browser's accessors or the store's tree(). Footer rects are read only after a render() or
 * draw of the browser at the scale under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "browser_fixture.h"
#include "quillframe-core/pixmap.h"

namespace quillframe::test {
namespace {

using BrowserModel = BrowserFixture;
using BrowserInput = BrowserFixture;
using quillframe_core::cursor::CursorShape;

// Rows are 18 px high and start 3 px below their column's top, with a 1 px inset on each side. So
// place_row(2) sits at 152 + 3 + 2 × 18 = 191, and the presets column starts 4 px after the places
// column: 304 + 170 + 4 = 478.
TEST_F(BrowserModel, GeometryOnTheFaceplate) {
  PresetBrowser& b = open();
  EXPECT_EQ(b.rect(), (Rect{300, 125, 520, 320}));
  EXPECT_EQ(b.places_rect(), (Rect{304, 152, 170, 264}));
  EXPECT_EQ(b.presets_rect(), (Rect{478, 152, 338, 264}));
  EXPECT_EQ(b.place_row(2), (Rect{305, 191, 168, 18}));
  EXPECT_EQ(b.preset_row(1), (Rect{479, 173, 336, 18}));
  EXPECT_EQ(b.search_rect(), (Rect{305, 130, 484, 18}));
  EXPECT_EQ(b.search().rect(), b.search_rect());
  // The close zone is close_rect grown by 4 px on every side: 797 − 4 = 793 and 18 + 8 = 26.
  EXPECT_EQ(b.close_rect(), (Rect{797, 130, 18, 18}));
  EXPECT_EQ(b.close_zone(), (Rect{793, 126, 26, 26}));
  // The opaque area is the browser rect inset by 3 px: 300 + 3 = 303 and 520 − 6 = 514.
  EXPECT_EQ(b.opaque(), (Rect{303, 128, 514, 314}));
  // The dots zone is 22 px wide and ends 8 px before the row's right end: 479 + 336 − 30 = 785.
  EXPECT_EQ(PresetBrowser::dots_zone(b.preset_row(0)), (Rect{785, 155, 22, 18}));
  EXPECT_TRUE(b.takes_text());

  // Without a PresetIo only the four sound buttons, right-aligned 1 px in
  // from the edge with 4 px after each, on one line 25 px above the bottom.
  EXPECT_EQ(b.footer_labels(), (std::vector<std::string>{"Random", "Init", "Save", "Save As\u2026"}));
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    (void)render(b, scale, 1120, 570);
    // Walk the buttons from right to left. Each one must end 4 px short of `right`, and then
    // `right` moves to that button's left edge, so the test checks both the packing and the gaps.
    // The row starts 1 px inside the browser's right edge, at 819.
    float right = 300 + 520 - 1;
    for (std::size_t i = 4; i-- > 0;) {
      const Rect r = b.footer_button(i);
      // 420 is 25 px above the browser's bottom edge, 125 + 320 = 445.
      EXPECT_EQ(r.y, 420);
      EXPECT_EQ(r.h, 20);
      EXPECT_NEAR(r.x + r.w + 4, right, 1.0f) << i;
      // 16 px of padding plus a label at least 10 px wide.
      EXPECT_GT(r.w, 16 + 10);
      right = r.x;
    }
    const Rect status = b.status_rect();
    // The status strip starts 1 px inside the left edge. It stops 4 px before the first footer
    // button and is 28 high from y 416.
    EXPECT_EQ(status, (Rect{301, 416, b.footer_button(0).x - 4 - 301, 28}));
  }
}

TEST_F(BrowserModel, NarrowFramesShrinkTheBrowserAndItsFooterUniformly) {
  Editor small_editor;
  // The faceplate size is the layout's; a browser narrower than its footer
  // gets one shrink factor for every button.
  const quillframe_core::layout::Layout narrow{kControls, kGroups, {200, 150}};
  editor::EditorState state{narrow, kSpecs, bindings(), std::make_unique<RecordingLink>(small_editor.rec)};
  state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), kBrowserFactory);
  auto b = editor::presets::browser_for(state);
  EXPECT_EQ(b->rect(), (Rect{8, 8, 184, 134}));
  EXPECT_EQ(b->places_rect().w, 100) << "0.36 x 184 is below the 100 px floor";
  const auto labels = b->footer_labels();
  float natural_total = 0, shrunk_total = 0;
  const auto lettering = tooltip::Lettering::shared();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // A button's natural width is its label measured at size 11 plus 16 px of padding.
    natural_total += lettering.text->borrow_mut()->width(*lettering.face, labels[i], 11, 1) + 16;
    shrunk_total += b->footer_button(i).w;
  }
  // The shrink factor divides the 178 px the row may use (184 − 6) by the natural widths plus a 4
  // px gap per button.
  const float g = (184 - 6) / (natural_total + 4 * labels.size());
  ASSERT_LT(g, 1);
  // The tolerance allows about 1 px of rounding per button.
  EXPECT_NEAR(shrunk_total, g * natural_total, labels.size());
  EXPECT_NEAR(b->footer_button(0).x, 8 + 5, 1) << "the shrunk row fills all but 6 px";
}

TEST_F(BrowserModel, PlacesListFactoryThenUserFoldersAndTheNewFolderRow) {
  PresetBrowser& b = open();
  EXPECT_EQ(b.place_labels(),
            (std::vector<std::string>{"FACTORY", "   Bass", "   Keys", "   Pads", "USER", "   Uncategorised",
                                      "   Leads", "   Pads", "   + New Folder"}));
  // Only rows 0 and 4, the FACTORY and USER headings, are dimmed.
  for (std::size_t i = 0; i < b.rows().size(); ++i) EXPECT_EQ(b.places().dimmed(i), i == 0 || i == 4) << i;

  // Without factory presets there is no FACTORY heading.
  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  // Replacing the presets with an empty factory set leaves only the user root and the New Folder
  // row.
  EXPECT_EQ(open().place_labels(), (std::vector<std::string>{"USER", "   Uncategorised", "   + New Folder"}));
}

TEST_F(BrowserModel, InitialPlaceAndSelectionFollowTheCurrentPreset) {
  // Nothing current: the first factory folder, nothing selected.
  PresetBrowser& b = open();
  EXPECT_EQ(b.place(), Place::factory("Bass"));
  EXPECT_EQ(b.places().selected(), kRowBass);
  // names() lists the entries shown in the presets column, here the Bass factory folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"Sub", "Growl"}));
  EXPECT_EQ(b.presets().selected(), std::nullopt);

  // A name without a place: where it is first found, factory before user.
  e.state.set_preset_name("Soft");
  EXPECT_EQ(open().place(), Place::user("Pads"));
  // In user Pads the entries sort as PADDED, Soft, Warm Pad, so "Soft" is at index 1.
  EXPECT_EQ(stack.browser().presets().selected(), 1u);

  // The current place wins, even a user folder that is gone: no place row
  // is selected and the column stays empty until the next refresh.
  e.state.set_preset_place(Place::user("Gone"));
  PresetBrowser& gone = open();
  EXPECT_EQ(gone.place(), Place::user("Gone"));
  EXPECT_EQ(gone.places().selected(), std::nullopt);
  EXPECT_TRUE(gone.entries().empty());
  // A new status flash is what makes the browser rebuild at the next refresh. The vanished user
  // folder then falls back to the user root.
  e.state.flash_preset("refresh");
  stack.refresh();
  EXPECT_EQ(gone.place(), Place::user());
  EXPECT_EQ(names(), (std::vector<std::string>{"Mine"}));

  // No factory presets and nothing current: the user root.
  e.state.set_preset_place(std::nullopt);
  e.state.presets().name.reset();
  // The preset name is cleared first, so nothing current can steer the choice.
  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  EXPECT_EQ(open().place(), Place::user());
}

TEST_F(BrowserModel, SearchIsATrimmedLowerCaseSubstringOverEveryPlace) {
  PresetBrowser& b = open();
  stack.type("pad");
  // Typed text goes to the search field because the browser takes text.
  EXPECT_EQ(b.query(), "pad");
  EXPECT_EQ(b.preset_labels(),
            (std::vector<std::string>{"Glass Pad  \u00B7  Factory \u00B7 Pads", "PADDED  \u00B7  User \u00B7 Pads",
                                      "Warm Pad  \u00B7  User \u00B7 Pads"}));
  // Surrounding spaces are ignored; the root is shown as Uncategorised.
  stack.send(keyed(in::Key::Backspace));
  stack.send(keyed(in::Key::Backspace));
  stack.send(keyed(in::Key::Backspace));
  stack.type("  MINE ");
  EXPECT_EQ(b.preset_labels(), (std::vector<std::string>{"Mine  \u00B7  User \u00B7 Uncategorised"}));

  // Only spaces: the place filter again, but the labels keep the search form.
  for (int i = 0; i < 7; ++i) stack.send(keyed(in::Key::Backspace));
  stack.type("   ");
  EXPECT_EQ(names(), (std::vector<std::string>{"Sub", "Growl"}));
  // A query of only spaces filters by place again. The labels still carry the " · place" suffix of
  // the search form.
  EXPECT_EQ(b.preset_labels()[0], "Sub  \u00B7  Factory \u00B7 Bass");

  // Full Unicode lower-casing: "Ä" finds "ä" and the other way round.
  ASSERT_TRUE(store().write(PresetPath::root("Ärger"), preset_text("x", 0.1f)));
  // Three backspaces erase the three spaces.
  for (int i = 0; i < 3; ++i) stack.send(keyed(in::Key::Backspace));
  stack.type("äRG");
  EXPECT_EQ(names(), (std::vector<std::string>{"Ärger"}));
}

TEST_F(BrowserInput, ClickingAPlaceShowsItAndClearsTheSearch) {
  PresetBrowser& b = open();
  stack.type("lead");
  EXPECT_EQ(stack.click(kPlaceX, row_y(kRowUserPads)), "Handled");
  EXPECT_EQ(b.place(), Place::user("Pads"));
  EXPECT_EQ(b.query(), "");
  EXPECT_EQ(b.search().text(), "");
  // The search is cleared, so only the clicked folder's entries are listed.
  EXPECT_EQ(names(), (std::vector<std::string>{"PADDED", "Soft", "Warm Pad"}));
  EXPECT_EQ(b.places().selected(), kRowUserPads);

  // A heading is never a place: the selection comes back.
  stack.click(kPlaceX, row_y(4));
  EXPECT_EQ(b.place(), Place::user("Pads"));
  EXPECT_EQ(b.places().selected(), kRowUserPads);
}

TEST_F(BrowserInput, AClickOrEnterLoadsThePresetUnderItsEntryName) {
  PresetBrowser& b = open();
  e.take_sent();
  // Row 1 of Factory Bass is "Growl".
  EXPECT_EQ(stack.click(kPresetX, row_y(1)), "Handled");
  EXPECT_EQ(e.state.presets().name, "Growl");
  EXPECT_EQ(e.state.presets().place, Place::factory("Bass"));
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.2f);
  EXPECT_EQ(stack.panels.size(), 1u) << "the browser stays open";

  // A user file whose name line differs loads under its file name.
  stack.click(kPlaceX, row_y(kRowLeads));
  // The file is named "Lead 2" but its name line says "Other". The load must use the file name.
  ASSERT_TRUE(store().write(PresetPath::create("Leads", "Lead 2"), preset_text("Other", 0.25f)));
  // Enter then loads "Lead 2", so the two ArrowDown presses end on the second row.
  stack.send(keyed(in::Key::ArrowDown));
  stack.send(keyed(in::Key::ArrowDown));
  EXPECT_EQ(b.search().text(), "") << "arrows never reach the search field";
  EXPECT_EQ(stack.send(keyed(in::Key::Enter)), "Handled");
  EXPECT_EQ(e.state.presets().name, "Lead 2");
  EXPECT_EQ(e.state.presets().place, Place::user("Leads"));
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.25f);

  // A file that went, or that no longer parses, leaves the sound alone.
  ASSERT_TRUE(store().remove(PresetPath::create("Leads", "Lead 1")));
  stack.click(kPresetX, row_y(0));
  EXPECT_EQ(b.message(), "\u201CLead 1\u201D has gone");
  // Overwriting with text that does not parse makes the load fail. The message starts with the
  // quoted name, and the model keeps 0.25.
  ASSERT_TRUE(store().write(PresetPath::create("Leads", "Lead 2"), "not a preset"));
  stack.click(kPresetX, row_y(1));
  ASSERT_TRUE(b.message());
  EXPECT_EQ(b.message()->rfind("\u201CLead 2\u201D: ", 0), 0u) << *b.message();
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.25f);
}

TEST_F(BrowserInput, CloseZoneIsHalfOpenAndFooterButtonsRun) {
  PresetBrowser& b = open();
  // 300 + 520 − 27 = 793 is the close zone's left edge, so this press closes.
  EXPECT_EQ(stack.apply(b.input(press(300 + 520 - 27, 126), e.state)), "Close");
  open();
  // 819 = 793 + 26 is the zone's right edge. It lies outside the zone, so the zone is half-open.
  EXPECT_NE(stack.apply(stack.browser().input(press(300 + 520 - 1, 130), e.state)), "Close");

  // Init and Random load sounds and clear the message.
  PresetBrowser& c = open();
  c.say("old");
  (void)render(c, 1, 1120, 570);
  // Move the parameter away from 0.5 so that Init's reset is visible.
  e.state.edit_once_plain(0, 0.9f);
  const Rect init = c.footer_button(1);
  EXPECT_EQ(stack.send(press(init.x + 3, init.y + 3)), "Handled");
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.5f);
  EXPECT_EQ(c.message(), std::nullopt);
  const Rect random = c.footer_button(0);
  // Footer button 0 is Random.
  stack.send(press(random.x + 3, random.y + 3));
  EXPECT_EQ(e.state.presets().name, "Random");
}

TEST_F(BrowserInput, HoverRepaintsOnlyWhatChangedAndTheCursorPointsAtRows) {
  PresetBrowser& b = open();
  const auto has = [](const std::vector<Rect>& rects, const Rect& r) {
    return std::find(rects.begin(), rects.end(), r) != rects.end();
  };
  const auto first = repainted(stack.top().input(move(kPresetX, row_y(0)), e.state));
  EXPECT_TRUE(has(first, b.preset_row(0)));
  EXPECT_FALSE(has(first, b.close_zone()));
  EXPECT_EQ(b.preset_hover(), 0u);
  // A move within the same hovered row changes nothing, so nothing is repainted.
  EXPECT_TRUE(stack.top().input(move(kPresetX + 5, row_y(0)), e.state).is_ignored());
  // The point (805, 135) lies inside the close zone. The reply repaints the zone it enters and the
  // row it leaves.
  const auto close = repainted(stack.top().input(move(805, 135), e.state));
  EXPECT_TRUE(has(close, b.close_zone()));
  EXPECT_TRUE(has(close, b.preset_row(0)));
  EXPECT_TRUE(b.close_hover());
  EXPECT_EQ(b.cursor(kPresetX, row_y(1)), CursorShape::PointingHand);
  // Row 2 is past Bass's two entries, so the cursor there is a plain arrow.
  EXPECT_EQ(b.cursor(kPresetX, row_y(2)), CursorShape::Arrow) << "past the last entry";
  EXPECT_EQ(b.cursor(kPlaceX, row_y(kRowNewFolder)), CursorShape::PointingHand);
}

TEST_F(BrowserInput, DraggingAUserPresetOntoAFolderMovesItAndTheCurrentPresetFollows) {
  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(kRowLeads));
  stack.click(kPresetX, row_y(0));  // load "Lead 1"
  ASSERT_EQ(e.state.presets().place, Place::user("Leads"));

  stack.send(move(kPresetX, row_y(0)));
  stack.send(press(kPresetX, row_y(0)));
  // Within 4 px it is still a click in the making.
  stack.send(move(kPresetX + 3, row_y(0) + 2));
  EXPECT_FALSE(b.drag());
  // Moving 100 px to the left passes the threshold and starts the drag, which needs a repaint.
  const auto start = stack.top().input(move(kPresetX - 100, row_y(0)), e.state);
  ASSERT_TRUE(b.drag());
  EXPECT_FALSE(repainted(start).empty());
  EXPECT_FALSE(b.drop_target(*b.drag())) << "over the presets column";

  // Onto its own folder, a factory folder, a heading or "+ New Folder": nothing.
  for (const std::size_t row : {kRowLeads, kRowBass, std::size_t{4}, kRowNewFolder}) {
    stack.send(move(kPlaceX, row_y(row)));
    EXPECT_FALSE(b.drop_target(*b.drag())) << row;
  }
  const auto over = stack.top().input(move(kPlaceX, row_y(kRowUserPads)), e.state);
  const auto target = b.drop_target(*b.drag());
  ASSERT_TRUE(target);
  EXPECT_EQ(target->first, kRowUserPads);
  EXPECT_EQ(target->second, "Pads");
  const auto rects = repainted(over);
  EXPECT_NE(std::find(rects.begin(), rects.end(), b.place_row(kRowUserPads)), rects.end());
  const Rect ghost = *b.ghost_rect(*b.drag());
  // The ghost sits 10 px right of the pointer and is centred on it vertically: 18 high, starting 9
  // above.
  EXPECT_EQ(ghost.x, kPlaceX + 10);
  EXPECT_EQ(ghost.y, row_y(kRowUserPads) - 9);
  EXPECT_EQ(ghost.h, 18);

  EXPECT_EQ(stack.send(release(kPlaceX, row_y(kRowUserPads))), "Handled");
  EXPECT_FALSE(b.drag());
  // As the expected lists show, tree()[1] holds Leads and tree()[2] holds Pads. "Lead 1" sorts
  // first among the moved folder's presets.
  EXPECT_EQ(tree()[2].presets, (std::vector<std::string>{"Lead 1", "PADDED", "Soft", "Warm Pad"}));
  EXPECT_EQ(e.state.presets().place, Place::user("Pads"));
  EXPECT_EQ(b.place(), Place::user("Pads"));
  // The moved preset stays current and selected at its new index 0.
  EXPECT_EQ(b.presets().selected(), 0u);

  // A factory preset never drags; releasing a drag over empty space does nothing.
  stack.click(kPlaceX, row_y(kRowBass));
  stack.send(press(kPresetX, row_y(0)));
  // A factory preset ignores even a 200 px move, so no drag starts and the release changes no
  // folder.
  stack.send(move(kPresetX - 200, row_y(kRowUserPads)));
  EXPECT_FALSE(b.drag());
  stack.send(release(kPresetX - 200, row_y(kRowUserPads)));
  EXPECT_EQ(tree()[2].presets.size(), 4u);
}

TEST_F(BrowserInput, ADropMovesThePickedPresetWhenTheListChangedDuringTheDrag) {
  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(kRowLeads));
  stack.send(press(kPresetX, row_y(1)));  // "Lead 2"
  stack.send(move(kPlaceX, row_y(kRowUserPads)));
  ASSERT_TRUE(b.drag());

  // Another writer adds a preset that sorts first, and a status refresh
  // rebuilds the list: "Lead 1" now sits on the pressed row.
  ASSERT_TRUE(store().write(PresetPath::create("Leads", "Lead 0"), preset_text("Lead 0", 0.1f)));
  e.state.flash_preset("Saved elsewhere");
  stack.refresh();
  ASSERT_EQ(names(), (std::vector<std::string>{"Lead 0", "Lead 1", "Lead 2"}));
  // The drag keeps its entry by name, not by row index.
  EXPECT_EQ(b.drag()->entry.name, "Lead 2");

  // Moving first refreshes the drop target before the release.
  stack.send(move(kPlaceX, row_y(kRowUserPads) + 1));
  EXPECT_EQ(stack.send(release(kPlaceX, row_y(kRowUserPads) + 1)), "Handled");
  EXPECT_EQ(tree()[1].presets, (std::vector<std::string>{"Lead 0", "Lead 1"}));
  EXPECT_EQ(tree()[2].presets, (std::vector<std::string>{"Lead 2", "PADDED", "Soft", "Warm Pad"}));
}

TEST_F(BrowserInput, AFailedDropShowsTheStoresMessageAndKeepsThePreset) {
  PresetBrowser& b = open();
  // A preset already named "Lead 1" in Pads makes the store refuse the move.
  ASSERT_TRUE(store().write(PresetPath::create("Pads", "Lead 1"), preset_text("x", 0.1f)));
  stack.click(kPlaceX, row_y(kRowLeads));
  stack.send(press(kPresetX, row_y(0)));
  stack.send(move(kPlaceX, row_y(kRowUserPads)));
  stack.send(release(kPlaceX, row_y(kRowUserPads)));
  EXPECT_EQ(b.message(), "a preset called \"Pads/Lead 1\" already exists");
  // The failed move leaves Leads unchanged.
  EXPECT_EQ(tree()[1].presets, (std::vector<std::string>{"Lead 1", "Lead 2"}));
}

TEST_F(BrowserInput, RefreshFollowsTheEditorsStatusAndStoreChanges) {
  PresetBrowser& b = open();
  // With no new status there is nothing to redraw.
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Nothing>(b.update(e.state).kind));
  e.state.flash_preset("Saved \u201CX\u201D");
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Whole>(b.update(e.state).kind));
  EXPECT_EQ(b.message(), "Saved \u201CX\u201D");
  // The same message is not taken twice.
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Nothing>(b.update(e.state).kind));

  // A report from a dialog selects a place at the next refresh.
  ASSERT_TRUE(store().add_folder("Zed"));
  // This reports the new user folder "Zed" to the browser's shared state, as a dialog's completion
  // would. The browser switches to that place at its next update.
  b.shared()->borrow_mut()->done(std::nullopt, Place::user("Zed"));
  EXPECT_TRUE(std::holds_alternative<panel::Refresh::Whole>(b.update(e.state).kind));
  EXPECT_EQ(b.place(), Place::user("Zed"));
  // "Zed" sorts after Pads into row 8, which pushes "+ New Folder" down to row 9.
  EXPECT_EQ(b.place_labels()[8], "   Zed");
}

TEST_F(BrowserModel, DebugTextNamesRectPlaceQueryAndEntryCount) {
  std::ostringstream os;
  os << open();
  EXPECT_EQ(os.str(),
            "PresetBrowser { rect: Rect { x: 300, y: 125, w: 520, h: 320 }, place: Factory(\"Bass\"), query: \"\", "
            "entries: 2, .. }");
}

TEST(BrowserMenus, MenusOpenBelowTheAnchorInsideTheFrameElseAbove) {
  // Menus are 150 wide and 18 px per row plus 6 high: 2 rows give 42.
  EXPECT_EQ(browser::menu_rect(100, 100, 2, 1120, 570), (Rect{100, 100, 150, 42}));
  // 1100 + 150 would overflow the 1120 frame, so the menu is clamped 2 px inside it: 1120 − 2 −
  // 150 = 968.
  EXPECT_EQ(browser::menu_rect(1100, 100, 2, 1120, 570).x, 1120 - 2 - 150);
  // 550 + 60 passes the 570 bottom, so the menu opens above the anchor: y = 490.
  EXPECT_EQ(browser::menu_rect(100, 550, 3, 1120, 570), (Rect{100, 550 - 60, 150, 60}));
  // A NaN x ends at the same x, 968, as the right-edge clamp.
  EXPECT_EQ(browser::menu_rect(NAN, 20, 1, 1120, 570).x, 968);
  // 40 rows need 726 px, which fits neither below nor above. Both coordinates go to 2, including
  // the negative x.
  EXPECT_EQ(browser::menu_rect(-5, 10, 40, 1120, 570), (Rect{2, 2, 150, 726})) << "too tall either way: at 2";
}

}  // namespace
}  // namespace quillframe::test
