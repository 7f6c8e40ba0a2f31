/*
 * Tests for the SaveAs and Confirm dialogs. They cover the free geometry helpers button_rect,
 * button_at and centred_over, then press, hover and key handling. They also cover the host text
 * prompt, the folder list's placement, selection and scroll, and drawing in theme colours at
 * several zoom steps. A Saves object stands in for the save action: it records each name and
 * folder the dialog passes, and it refuses with a given message when `refuse` is set. DialogTest
 * builds each SaveAs through save_as(), which prefills "Warm Pad" and three folders in a 1120 ×
 * 570 frame, so the tests only vary the chosen folder or the dialog rect.
 */
#include "quillframe/dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "panel_testing.h"
#include "quillframe-core/paint.h"
#include "quillframe/list.h"
#include "quillframe/prompt.h"
#include "quillframe/theme.h"

namespace quillframe::dialog {
namespace {

using quillframe_base::Result;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::PremultipliedRgba8;
using test::keyed;
using test::press;
using test::text_of;
using quillframe_core::cursor::CursorShape;
namespace in = quillframe_core::input;

// The dialog rect that most tests use. Its right edge is at 580 and its bottom at 255.
constexpr Rect kDialog{300, 125, 280, 130};

// One recorded save call. A null folder means the user root, which the list shows as
// Uncategorised.
struct Saved {
  std::string name;
  std::optional<std::string> folder;
};

// A save action that records its calls and answers with the reply (or the
// error message) it is given.
struct Saves {
  std::vector<Saved> calls;
  // When set, every save fails with this text. When reset, every save succeeds with a close.
  std::optional<std::string> refuse;
  OnSave action() {
    // The lambda captures `this`, so this Saves object must outlive any dialog holding the action.
    // The fixture member guarantees that within a test.
    return [this](std::string_view name, std::optional<std::string_view> folder,
                  editor::EditorState&) -> Result<Reply> {
      calls.push_back({std::string(name), folder ? std::optional<std::string>(*folder) : std::nullopt});
      if (refuse) return quillframe_base::err(*refuse);
      return Reply::close();
    };
  }
};

class DialogTest : public ::testing::Test {
 protected:
  test::Editor editor;
  editor::EditorState& state = editor.state;
  Saves saves;
  // The frame passed in is 1120 × 570, which bounds where the folder list may go.
  SaveAs save_as(std::optional<std::string> folder = std::nullopt, Rect r = kDialog) {
    return SaveAs(r, "Warm Pad", std::move(folder), {"Bass", "Keys", "Pads"}, 1120, 570, saves.action());
  }
};

TEST(DialogGeometry, ButtonsAre72By22SixApartAndTenFromTheEdges) {
  // Cancel ends 6 px before the action button, and the action button ends 10 px inside the right
  // edge: 82 − 72 = 10 and 160 − 72 − 82 = 6. Both buttons end 10 px above the bottom: 32 − 22.
  EXPECT_EQ(button_rect(kDialog, kCancel), (Rect{300 + 280 - 160, 125 + 130 - 32, 72, 22}));
  EXPECT_EQ(button_rect(kDialog, kAction), (Rect{300 + 280 - 82, 125 + 130 - 32, 72, 22}));

  struct Probe {
    float dx, dy;  // from the dialog's right and bottom edges
    std::optional<std::size_t> button;
  };
  // The probes check that button rects are half-open: the left and top edges hit, the right and
  // bottom edges miss, and the 6 px gap between the buttons hits nothing.
  const Probe probes[] = {
      {-160, -32, kCancel},         // Cancel's top-left corner is inside
      {-160.01f, -20, std::nullopt}, {-88.01f, -20, kCancel},
      {-88, -20, std::nullopt},      // Cancel's right edge is outside: the gap
      {-85, -20, std::nullopt},      {-82.01f, -20, std::nullopt},
      {-82, -20, kAction},           // the action's left edge is inside
      {-10.01f, -10.01f, kAction},   {-10, -20, std::nullopt},
      {-50, -10, std::nullopt},      // bottom edge outside
      {-50, -32.01f, std::nullopt},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(button_at(kDialog, kDialog.x + kDialog.w + p.dx, kDialog.y + kDialog.h + p.dy), p.button)
        << p.dx << ", " << p.dy;
}

TEST(DialogGeometry, CentredOverKeepsTheBoxInsideTheFrame) {
  // Centred over the whole frame: (1120 − 280) / 2 = 420 and (570 − 130) / 2 = 220.
  EXPECT_EQ(centred_over(280, 130, {0, 0, 1120, 570}, 1120, 570), (Rect{420, 220, 280, 130}));
  // Centring on x 1105 gives 1055, which would overflow, so x is clamped to 1120 − 2 − 100. The y
  // of −10 is raised to 2.
  EXPECT_EQ(centred_over(100, 50, {1100, 10, 10, 10}, 1120, 570), (Rect{1018, 2, 100, 50})) << "2 from the right";
  // A box wider than the frame goes to x 2. Its y centres normally: 205 − 25 = 180.
  EXPECT_EQ(centred_over(2000, 50, {500, 200, 10, 10}, 1120, 570), (Rect{2, 180, 2000, 50})) << "wider than the frame";
  // Centring on 10.2 is rounded to whole pixels.
  EXPECT_EQ(centred_over(101, 51, {10.2f, 10.2f, 100, 50}, 1120, 570), (Rect{10, 10, 101, 51})) << "whole numbers";
}

TEST_F(DialogTest, ButtonPressesCancelSaveOrLandInTheGap) {
  SaveAs d = save_as();
  const float right = kDialog.x + kDialog.w, bottom = kDialog.y + kDialog.h;
  // right − 88 is Cancel's right edge, which lies outside Cancel. The press lands in the gap, is
  // handled, and does nothing.
  EXPECT_EQ(text_of(d.input(press(right - 88, bottom - 20), state)), "Handled") << "the gap";
  EXPECT_EQ(text_of(d.input(press(right - 10, bottom - 20), state)), "Handled") << "past Save's right edge";
  EXPECT_TRUE(saves.calls.empty());
  EXPECT_EQ(text_of(d.input(press(right - 160, bottom - 32), state)), "Close") << "Cancel's corner";
  EXPECT_TRUE(saves.calls.empty());
  // bottom − 11 is still inside, because the button ends at bottom − 10.
  EXPECT_EQ(text_of(d.input(press(right - 82, bottom - 11), state)), "Close") << "Save's left edge saves";
  ASSERT_EQ(saves.calls.size(), 1u);
  EXPECT_EQ(saves.calls[0].name, "Warm Pad");

  int confirmed = 0;
  Confirm c(kDialog, "Delete “Warm Pad”?", "Delete", [&](editor::EditorState&) {
    ++confirmed;
    return Reply::close();
  });
  EXPECT_EQ(text_of(c.input(press(right - 88, bottom - 20), state)), "Handled");
  // Half a pixel left of Cancel's right edge is inside Cancel.
  EXPECT_EQ(text_of(c.input(press(right - 88.5f, bottom - 20), state)), "Close") << "inside Cancel";
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(text_of(c.input(press(right - 82, bottom - 32), state)), "Close");
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(text_of(c.input(keyed(in::Key::Enter), state)), "Close");
  EXPECT_EQ(confirmed, 2);
  // A key event built with false as its third argument, and a typed character, are both ignored by
  // Confirm without running its action.
  EXPECT_EQ(text_of(c.input(keyed(in::Key::Enter, {}, false), state)), "Ignored");
  EXPECT_EQ(text_of(c.input(test::typed(U'x'), state)), "Ignored");
  EXPECT_EQ(confirmed, 2);
}

TEST_F(DialogTest, HoverRepaintsTheButtonsItLeavesAndEnters) {
  Confirm c(kDialog, "Sure?", "Replace", [](editor::EditorState&) { return Reply::close(); });
  SaveAs d = save_as();
  for (panel::Panel* p : std::initializer_list<panel::Panel*>{&c, &d}) {
    const Rect cancel = button_rect(kDialog, kCancel), save = button_rect(kDialog, kAction);
    auto r = p->input(test::move(cancel.x + 5, cancel.y + 5), state);
    ASSERT_EQ(text_of(r), "Repaint(..)");
    // The first hover enters Cancel from nowhere, so only Cancel is repainted.
    EXPECT_EQ(std::get<Reply::Repaint>(r.kind).rects, std::vector<Rect>{cancel});
    r = p->input(test::move(save.x + 5, save.y + 5), state);
    ASSERT_EQ(text_of(r), "Repaint(..)");
    // The reply lists the button left before the one entered.
    EXPECT_EQ(std::get<Reply::Repaint>(r.kind).rects, (std::vector<Rect>{cancel, save}));
    // A move inside the already hovered button needs no repaint.
    EXPECT_EQ(text_of(p->input(test::move(save.x + 20, save.y + 9), state)), "Ignored") << "within Save";
    EXPECT_EQ(p->cursor(save.x + 20, save.y + 9), CursorShape::PointingHand);
    r = p->input(test::move(kDialog.x + 5, kDialog.y + 5), state);
    EXPECT_EQ(std::get<Reply::Repaint>(r.kind).rects, std::vector<Rect>{save});
    EXPECT_EQ(p->cursor(kDialog.x + 5, kDialog.y + 5), CursorShape::Arrow);
    // The opaque area is the dialog inset by 3 px on each side.
    EXPECT_EQ(p->opaque(), (Rect{303, 128, 274, 124}));
  }
  // A dialog 6 px wide has nothing left after the 3 px insets, so it reports no opaque area.
  Confirm tiny({0, 0, 6, 40}, "", "", [](editor::EditorState&) { return Reply::close(); });
  EXPECT_EQ(tiny.opaque(), std::nullopt);
}

TEST_F(DialogTest, EnterSavesTheNameAndFolderEvenWithASelection) {
  SaveAs d = save_as(std::string("Keys"));
  // "Warm Pad" has 8 characters and starts fully selected.
  EXPECT_EQ(d.name().selection(), (std::pair<std::size_t, std::size_t>{0, 8})) << "the whole name selected";
  EXPECT_EQ(d.name().title(), "Save Preset As");
  EXPECT_EQ(text_of(d.input(keyed(in::Key::Enter), state)), "Close");
  ASSERT_EQ(saves.calls.size(), 1u);
  EXPECT_EQ(saves.calls[0].name, "Warm Pad");
  EXPECT_EQ(saves.calls[0].folder, std::optional<std::string>("Keys"));

  // Other keys edit the name.
  EXPECT_EQ(text_of(d.input(test::typed(U'B'), state)), "Handled");
  // The newline changes nothing, so the name holds only the typed "B" that replaced the selection.
  d.input(test::typed(U'\n'), state);
  EXPECT_EQ(d.name().text(), "B");
  EXPECT_EQ(text_of(d.input(keyed(in::Key::Enter, {}, false), state)), "Ignored");
  EXPECT_EQ(saves.calls.size(), 1u);
}

TEST_F(DialogTest, ARefusedSaveShowsItsMessageAndStaysOpen) {
  SaveAs d = save_as();
  saves.refuse = "A preset name cannot be empty";
  // A refused save keeps the dialog open and shows the store's text as its error.
  EXPECT_EQ(text_of(d.input(keyed(in::Key::Enter), state)), "Handled");
  EXPECT_EQ(d.error(), std::optional<std::string>("A preset name cannot be empty"));
  saves.refuse.reset();
  // Calling save() directly after clearing `refuse` closes the dialog. Both attempts are recorded.
  EXPECT_EQ(text_of(d.save(state)), "Close");
  EXPECT_EQ(saves.calls.size(), 2u);
}

TEST_F(DialogTest, PressesGoToTheNameFieldOrOpenTheFolderList) {
  SaveAs d = save_as();
  const Rect name = d.name_rect();
  // The field starts 62 px right of the dialog's left edge and 10 px below its top. It is 208
  // wide, which leaves 10 px on the right: 280 − 62 − 208. The folder box sits 28 px below it.
  EXPECT_EQ(name, (Rect{362, 135, 208, 20}));
  EXPECT_EQ(d.folder_box(), (Rect{362, 163, 208, 20}));
  EXPECT_EQ(text_of(d.input(press(name.x + 2, name.y + 5), state)), "Handled");
  EXPECT_EQ(d.name().caret(), 0u) << "the press placed the caret";
  // Dragging to the field's right end extends the selection from the caret.
  EXPECT_EQ(text_of(d.input(test::move(name.x + name.w - 1, name.y + 5), state)), "Repaint(..)") << "drag selection";
  // Releasing anywhere ends the drag selection, leaving the whole name selected.
  d.input(test::release(0, 0), state);
  EXPECT_EQ(d.name().selection(), (std::pair<std::size_t, std::size_t>{0, 8}));
  // Presses on the labels or beside the field are handled but change nothing.
  EXPECT_EQ(text_of(d.input(press(kDialog.x + 30, kDialog.y + 20), state)), "Handled") << "the Name label";
  EXPECT_EQ(text_of(d.input(press(kDialog.x + kDialog.w - 10, name.y + 5), state)), "Handled") << "right of the zone";
  EXPECT_EQ(text_of(d.input({in::raw::Leave{}}, state)), "Ignored");
}

TEST_F(DialogTest, TheHostPromptAsksOnceAndItsAnswerSaves) {
  SaveAs d = save_as();
  // Without a host prompt, poll does nothing and the dialog edits text itself.
  EXPECT_EQ(text_of(d.poll(state)), "Ignored");
  EXPECT_TRUE(d.takes_text());
  auto host = prompt::ScriptedPrompt::create();
  state.set_text_prompt(host);
  // Once a host prompt is set, the first poll asks it with the title and current name. The dialog
  // then stops taking text.
  EXPECT_EQ(text_of(d.poll(state)), "Ignored");
  EXPECT_FALSE(d.takes_text());
  EXPECT_EQ(host->asked(), (std::vector<std::pair<std::string, std::string>>{{"Save Preset As", "Warm Pad"}}));

  host->answer(std::nullopt);
  EXPECT_EQ(text_of(d.poll(state)), "Ignored") << "a dismissal leaves the dialog open";
  d.poll(state);
  EXPECT_EQ(host->asked().size(), 1u) << "no new question by itself";
  // Only a press on the name field asks the host again, and only when no question is pending.
  EXPECT_EQ(text_of(d.input(press(d.name_rect().x + 3, d.name_rect().y + 3), state)), "Handled");
  EXPECT_EQ(host->asked().size(), 2u) << "a press on the name asks again";
  d.input(press(d.name_rect().x + 3, d.name_rect().y + 3), state);
  EXPECT_EQ(host->asked().size(), 2u) << "not while one is pending";

  // The answer holds a control byte and an invalid UTF-8 byte. The expected name shows the first
  // turned into a space and the second into U+FFFD.
  host->answer("Lead\x01" "Synth\xff");
  EXPECT_EQ(text_of(d.poll(state)), "Close");
  ASSERT_EQ(saves.calls.size(), 1u);
  EXPECT_EQ(saves.calls[0].name, "Lead Synth\uFFFD") << "the answer is cleaned before it is saved";
}

TEST_F(DialogTest, TheFolderListGoesBelowTheBoxElseAboveElseAtTheTop) {
  // The list goes 1 px below the folder box, whose bottom is at 183. It is 18 px per row plus 6
  // high.
  EXPECT_EQ(save_as().folder_list_rect(4), (Rect{362, 184, 208, 4 * 18 + 6}));
  // No room below a dialog low in the frame: above the box.
  SaveAs low = save_as(std::nullopt, {300, 430, 280, 130});
  // 11 rows are capped at 150 px. A dialog at y 430 has its box at 467 (430 + 37), and the list
  // ends at that box's top.
  EXPECT_EQ(low.folder_list_rect(11), (Rect{362, 430 + 37 - 150, 208, 150}));
  // Neither below nor above.
  SaveAs d(Rect{10, 40, 280, 130}, "x", std::nullopt, {}, 300, 200, saves.action());
  // In a 300 × 200 frame, 150 px fits neither below the box (97 + 150 > 200) nor above it (77 −
  // 150 < 0). The list goes to y 2, and x stays 10 + 62.
  EXPECT_EQ(d.folder_list_rect(11), (Rect{72, 2, 208, 150}));
}

TEST_F(DialogTest, TheFolderListPicksTheFolderAndCentresTheChosenOne) {
  SaveAs d = save_as(std::string("Keys"));
  const Rect box = d.folder_box();
  auto reply = d.input(press(box.x + 5, box.y + 5), state);
  ASSERT_EQ(text_of(reply), "Open(..)");
  auto& opened = std::get<Reply::Open>(reply.kind).panel;
  auto* list = dynamic_cast<list::List*>(opened.get());
  ASSERT_NE(list, nullptr);
  // Uncategorised comes first for the root, so "Keys" is at index 2.
  EXPECT_EQ(list->items(), (std::vector<std::string>{"Uncategorised", "Bass", "Keys", "Pads"}));
  EXPECT_EQ(list->selected(), std::optional<std::size_t>(2));
  EXPECT_EQ(list->rect(), d.folder_list_rect(4));

  // Picking "Pads" (row 3) sets the folder and closes the list; the dialog
  // saves with it.
  const Rect r = list->rect();
  // The centre of row 3: 3 px of list padding, three 18 px rows, then half a row.
  const float row3 = r.y + 3 + 3 * 18 + 9;
  list->input(press(r.x + 20, row3), state);
  EXPECT_EQ(text_of(list->input(test::release(r.x + 20, row3), state)), "Close");
  EXPECT_EQ(d.folder(), std::optional<std::string>("Pads"));
  const float row0 = r.y + 3 + 9;
  list->input(press(r.x + 20, row0), state);
  list->input(test::release(r.x + 20, row0), state);
  EXPECT_EQ(d.folder(), std::nullopt) << "Uncategorised is the root";
  d.input(keyed(in::Key::Enter), state);
  ASSERT_EQ(saves.calls.size(), 1u);
  EXPECT_EQ(saves.calls[0].folder, std::nullopt);

  // Ten folders: 11 rows, 8 shown, 150 high; the fourth folder (row 4) opens
  // centred at 4 x 18 - (144 - 18) / 2 = 9, the tenth at the end (54).
  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back("F" + std::to_string(i));
  const auto scroll_for = [&](std::optional<std::string> chosen) {
    SaveAs many(kDialog, "x", std::move(chosen), ten, 1120, 570, saves.action());
    auto panel = many.folder_list();
    auto* l = dynamic_cast<list::List*>(panel.get());
    EXPECT_EQ(l->rect().h, 150);
    return std::pair{l->selected(), l->scroll()};
  };
  EXPECT_EQ(scroll_for(std::string("F3")), (std::pair{std::optional<std::size_t>(4), 9.0f}));
  EXPECT_EQ(scroll_for(std::string("F9")), (std::pair{std::optional<std::size_t>(10), 54.0f}));
  // A folder not among them preselects the root and is still what is saved.
  EXPECT_EQ(scroll_for(std::string("f3")).first, std::optional<std::size_t>(0)) << "exact bytes";
  SaveAs stray(kDialog, "x", std::string("Gone"), ten, 1120, 570, saves.action());
  stray.save(state);
  // A chosen folder that is not in the list is still the one passed to the save.
  EXPECT_EQ(saves.calls.back().folder, std::optional<std::string>("Gone"));
}

// Where the dialogs put their colours at zoom 1 and 2.
TEST_F(DialogTest, DrawsFillOutlineLabelsButtonsAndErrorInTheTheme) {
  // Every role gets its own colour, so each sampled pixel shows which role drew it.
  theme::Theme t;
  t[theme::kFill] = {10, 20, 30, 255};
  t[theme::kOutline] = {250, 200, 0, 255};
  t[theme::kText] = {0, 255, 0, 255};
  t[theme::kSecondaryText] = {255, 0, 255, 255};
  t[theme::kSelection] = {0, 0, 255, 255};
  t[theme::kHover] = {255, 0, 0, 255};
  const Rect r{20, 20, 280, 130};
  for (const float s : {1.0f, 2.0f}) {
    SaveAs d(r, "Warm Pad", std::string("Keys"), {"Keys"}, 400, 200, saves.action());
    // A refused save and a hovered Cancel make the error line and the hover colour appear in the
    // drawing.
    saves.refuse = "Name taken";
    d.save(state);
    d.input(test::move(button_rect(r, kCancel).x + 3, button_rect(r, kCancel).y + 3), state);
    Confirm c({20, 170, 260, 74}, "Replace “Warm Pad”?", "Replace", [](editor::EditorState&) { return Reply::close(); });
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(320 * s), static_cast<std::uint32_t>(260 * s));
    pm.fill({255, 255, 255, 255});
    // The custom theme applies only while both dialogs draw.
    theme::with(t, [&] {
      d.draw(pm, quillframe_core::paint::Transform::from_scale(s, s));
      c.draw(pm, quillframe_core::paint::Transform::from_scale(s, s));
    });
    test::dump_png(pm, "dialogs_themed_zoom" + std::to_string(static_cast<int>(s)));
    const auto px = [&](float x, float y) {
      // Flooring maps a logical point to the device pixel that covers it.
      return pm.pixel(static_cast<std::uint32_t>(std::floor(x * s)), static_cast<std::uint32_t>(std::floor(y * s)));
    };
    // Counts of a colour over a logical box, sampled at every device pixel.
    const auto count = [&](const Rect& box, PremultipliedRgba8 c, bool equal = true) {
      int n = 0;
      // Stepping by 1 / s visits every device pixel once at zoom s.
      for (float y = box.y; y < box.y + box.h; y += 1 / s)
        for (float x = box.x; x < box.x + box.w; x += 1 / s) n += (px(x, y) == c) == equal;
      return n;
    };
    const PremultipliedRgba8 fill{10, 20, 30, 255}, outline{250, 200, 0, 255}, text{0, 255, 0, 255},
        secondary{255, 0, 255, 255}, selection{0, 0, 255, 255}, hover{255, 0, 0, 255};
    EXPECT_EQ(px(r.x + 5, r.y + 5), fill);
    EXPECT_EQ(px(r.x + r.w / 2, r.y), outline) << "outline inside the top edge";
    // The outline lies inside the rect: 1 px above it the white background is untouched.
    EXPECT_EQ(px(r.x + r.w / 2, r.y - 1), (PremultipliedRgba8{255, 255, 255, 255}));
    EXPECT_GT(count({r.x + 10, r.y + 10, 52, 20}, secondary), 0) << "the Name label";
    EXPECT_GT(count({r.x + 10, r.y + 38, 52, 20}, secondary), 0) << "the Folder label";
    const Rect box = d.folder_box();
    EXPECT_EQ(px(box.x + box.w / 2, box.y), outline) << "the folder box's outline";
    // Inside the folder box the dialog's own fill shows through.
    EXPECT_EQ(px(box.x + box.w / 2, box.y + 3), fill) << "the box is not filled";
    EXPECT_GT(count({box.x + 6, box.y, 40, box.h}, text), 0) << "the folder's name";
    EXPECT_GT(count({box.x + box.w - 14, box.y + 7, 8, 6}, fill, false), 0) << "the chevron";
    // The chevron sits only at the box's right end.
    EXPECT_EQ(count({box.x + box.w - 30, box.y + 7, 8, 6}, fill, false), 0) << "nothing left of it";
    EXPECT_GT(count({r.x + 10, r.y + r.h - 32, 60, 22}, text), 0) << "the error line";
    const Rect cancel = button_rect(r, kCancel), save = button_rect(r, kAction);
    EXPECT_EQ(px(cancel.x + 4, cancel.y + 4), hover) << "the hovered Cancel";
    EXPECT_EQ(px(save.x + 4, save.y + 4), selection) << "the primary Save";
    EXPECT_EQ(px(save.x + save.w / 2, save.y), outline);
    EXPECT_GT(count(save, text), 0) << "Save's label";
    EXPECT_GT(count(cancel, text), 0) << "Cancel's label";
    // The label is centred: about as much ink left of the middle as right.
    const int left = count({save.x + 2, save.y + 2, save.w / 2 - 2, save.h - 4}, selection, false);
    const int right = count({save.x + save.w / 2, save.y + 2, save.w / 2 - 2, save.h - 4}, selection, false);
    EXPECT_NEAR(left, right, (left + right) / 3) << "zoom " << s;
    // The name field within it draws its selection.
    EXPECT_GT(count(d.name_rect(), selection), 0);

    const Rect cr{20, 170, 260, 74};
    EXPECT_EQ(px(cr.x + 5, cr.y + 5), fill);
    EXPECT_GT(count({cr.x + 10, cr.y + 10, cr.w - 20, 18}, text), 0) << "the question";
    EXPECT_EQ(px(button_rect(cr, kAction).x + 4, button_rect(cr, kAction).y + 4), selection);
    EXPECT_EQ(px(button_rect(cr, kCancel).x + 4, button_rect(cr, kCancel).y + 4), fill) << "Cancel at rest";
  }
}

TEST_F(DialogTest, EveryZoomStepKeepsFillOutlineAndButtonsInPlace) {
  const theme::Theme t;
  const Rect r{10, 10, 280, 130};
  for (const float s : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f}) {
    SaveAs d(r, "Warm Pad", std::nullopt, {}, 300, 150, saves.action());
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(300 * s), static_cast<std::uint32_t>(150 * s));
    pm.fill({255, 255, 255, 255});
    d.draw(pm, quillframe_core::paint::Transform::from_scale(s, s));
    const auto px = [&](float x, float y) {
      return pm.pixel(static_cast<std::uint32_t>(std::floor(x * s)), static_cast<std::uint32_t>(std::floor(y * s)));
    };
    const PremultipliedRgba8 fill{t[theme::kFill].r, t[theme::kFill].g, t[theme::kFill].b, 255};
    EXPECT_EQ(px(r.x + 5, r.y + r.h / 2), fill) << "zoom " << s;
    // 0.1 px below the top edge falls on the outline at every zoom, even the fractional ones.
    EXPECT_NE(px(r.x + r.w / 2, r.y + 0.1f), fill) << "the outline, zoom " << s;
    // 1.5 px above the rect stays white, so the edge does not bleed outward at any zoom.
    EXPECT_EQ(px(r.x + r.w / 2, r.y - 1.5f), (PremultipliedRgba8{255, 255, 255, 255})) << "zoom " << s;
    const Rect save = button_rect(r, kAction);
    EXPECT_TRUE(test::near(px(save.x + 3, save.y + 3), test::over(t[theme::kSelection], t[theme::kFill])))
        << "the primary button, zoom " << s;
    // 3 px left of Save is the gap, which shows the dialog fill.
    EXPECT_EQ(px(save.x - 3, save.y + 3), fill) << "the gap, zoom " << s;
  }
}

TEST_F(DialogTest, RendersInTheDefaultTheme) {
  for (const float s : {1.0f, 2.0f}) {
    SaveAs d({10, 10, 280, 130}, "Warm Pad", std::nullopt, {}, 300, 240, saves.action());
    saves.refuse = "“Warm Pad” exists in another folder";
    d.save(state);
    d.input(test::move(button_rect(d.rect(), kAction).x + 3, button_rect(d.rect(), kAction).y + 3), state);
    Confirm c({20, 150, 260, 74}, "Delete “Bass” and its 3 presets?", "Delete",
              [](editor::EditorState&) { return Reply::close(); });
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(300 * s), static_cast<std::uint32_t>(240 * s));
    pm.fill({60, 64, 70, 255});
    d.draw(pm, quillframe_core::paint::Transform::from_scale(s, s));
    c.draw(pm, quillframe_core::paint::Transform::from_scale(s, s));
    dots(pm, theme::current()[theme::kText], quillframe_core::paint::Transform::from_scale(s, s), 270, 160);
    test::dump_png(pm, "dialogs_zoom" + std::to_string(static_cast<int>(s)));
    // A point 5 px inside the dialog's corner must hold these exact bytes at both zooms.
    EXPECT_EQ(pm.pixel(static_cast<std::uint32_t>(15 * s), static_cast<std::uint32_t>(15 * s)),
              (PremultipliedRgba8{24, 24, 27, 255}));

    // With its folder list open over it.
    SaveAs folders({10, 10, 280, 130}, "Warm Pad", std::string("Keys"), {"Bass", "Keys", "Pads", "Strings"}, 300, 240,
                   saves.action());
    // folder_list() builds the list panel directly, without a press on the box.
    auto list = folders.folder_list();
    // Hovers row 3 of the list: 3 px padding, three rows, then 5 px in.
    list->input(test::move(list->rect().x + 30, list->rect().y + 3 + 18 * 3 + 5), state);
    Pixmap open = *Pixmap::create(static_cast<std::uint32_t>(300 * s), static_cast<std::uint32_t>(240 * s));
    open.fill({60, 64, 70, 255});
    folders.draw(open, quillframe_core::paint::Transform::from_scale(s, s));
    list->draw(open, quillframe_core::paint::Transform::from_scale(s, s));
    test::dump_png(open, "save_as_folders_zoom" + std::to_string(static_cast<int>(s)));
  }
}

}  // namespace
}  // namespace quillframe::dialog
