/*
 * Drives the preset browser through the fixture's panel stack the way a user would: right-click
 * and dots menus on folder and preset rows, rename fields, delete and replace confirmations, the
 * new-folder row, the footer buttons and the save-as dialog. BrowserOps adds helpers that find the
 * top panel by its type (List menu, TextField, Confirm, SaveAs) and click or type into it at
 * computed coordinates, returning the reply's text that Stack::apply gives after changing the
 * stack. A change the browser shows (message, selection, place) is read only after
 * stack.refresh(), which runs each panel's update. Refusals come from a store wrapper, and the
 * last tests repeat the operations on a directory store under a temporary HOME.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser_fixture.h"
#include "quillframe-host-native/folder_store.h"
#include "quillframe/dialog.h"
#include "quillframe/list.h"
#include "quillframe/text_field.h"

namespace quillframe::test {
namespace {

namespace fs = std::filesystem;
using dialog::Confirm;
using dialog::SaveAs;
using list::List;
using textfield::TextField;

// Stands in for the platform preset I/O: it records exports, counts import requests and can be
// made to fail a share, so the footer's Export, Import and Share paths can be checked without
// files or a network.
class FakeIo final : public quillframe::presets::PresetIo {
 public:
  void export_file(std::string_view file_name, std::string_view text) override {
    exported.emplace_back(file_name, text);
  }
  void import_file() override { ++imports; }
  bool can_share() const override { return sharing; }
  // The text is kept even when the share then fails, so a test can check what was handed over in
  // both outcomes.
  quillframe_base::Status share(std::string_view text) override {
    shared = text;
    if (share_error) return quillframe_base::err(*share_error);
    return {};
  }
  // Always empty, so no import ever completes through this fake; the import test only counts the
  // request.
  std::optional<quillframe::presets::IoEvent> take_event() override { return std::nullopt; }

  std::vector<std::pair<std::string, std::string>> exported;
  int imports = 0;
  bool sharing = false;
  std::optional<std::string> share_error;
  std::string shared;
};

// Adds menu, field, dialog and footer helpers over the browser fixture; every helper acts on
// whatever panel is on top of the stack.
struct BrowserOps : BrowserFixture {
  // The rows of the top panel when it is a menu.
  std::vector<std::string> menu_rows() {
    auto* l = stack.top_as<List>();
    // An empty list when the top is not a List, so comparing it to expected rows fails instead of
    // crashing.
    return l ? l->items() : std::vector<std::string>{};
  }
  // Picks row i of the menu on top.
  std::string pick(std::size_t i) {
    const Rect r = stack.top().rect();
    // Menus have a 3 px inset above 18 px rows, and the click goes to a row's centre. For a menu
    // anchored at row_y(6) = 155 + 108 + 9 = 272, pick(1) clicks y = 272 + 3 + 18 + 9 = 302. The
    // same layout gives the menu heights asserted below: 42 for two rows, 60 for three.
    const float y = r.y + 3 + 18 * static_cast<float>(i) + 9;
    return stack.click(r.x + 20, y);
  }
  // Replaces the text of the field on top and presses Enter.
  std::string submit(std::string_view text) {
    auto* f = stack.top_as<TextField>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void and this one returns the reply text.
    EXPECT_TRUE(f);
    if (!f) return "";
    f->set_text(text);
    // Enter commits the field: the reply is "Handled" when the name is refused and the field
    // stays, "Close" when it is taken.
    return stack.send(keyed(in::Key::Enter));
  }
  std::string confirm() {
    auto* c = stack.top_as<Confirm>();
    EXPECT_TRUE(c);
    if (!c) return "";
    // The action button's rect comes from the dialog's own rect, so the press follows the dialog
    // wherever it is placed.
    const Rect b = dialog::button_rect(c->rect(), dialog::kAction);
    return stack.send(press(b.x + 4, b.y + 4));  // a dialog button acts on the press
  }
  std::string question() {
    auto* c = stack.top_as<Confirm>();
    return c ? c->message() : "";
  }
  // Finds a footer button by its label rather than a fixed index, since the set of footer buttons
  // differs between setups, as the Export test shows.
  std::string footer(std::string_view label) {
    PresetBrowser& b = stack.browser();
    const auto labels = b.footer_labels();
    const auto at = std::find(labels.begin(), labels.end(), label);
    EXPECT_NE(at, labels.end()) << label;
    const Rect r = b.footer_button(static_cast<std::size_t>(at - labels.begin()));
    // A single press is sent because the footer button replies on the press, as the tests'
    // "Open(..)" answers to footer() show.
    return stack.send(press(r.x + 2, r.y + 2));
  }
};

TEST_F(BrowserOps, FolderMenuRenamesTheFolderInPlaceAndTheSelectionFollows) {
  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(kRowLeads));
  stack.click(kPresetX, row_y(0));  // "Lead 1" is current
  // The context menu is pushed on top of the browser; its rect starts at the pointer, so its
  // origin is (kPlaceX, row_y(6)) = (360, 272).
  EXPECT_EQ(stack.right_click(kPlaceX, row_y(kRowLeads)), "Open(..)");
  EXPECT_EQ(menu_rows(), (std::vector<std::string>{"Rename", "Delete"}));
  EXPECT_EQ(stack.top().rect(), (Rect{kPlaceX, row_y(kRowLeads), 150, 42})) << "anchored at the pointer";

  // Choosing Rename swaps the menu for a name field, so the stack stays two deep.
  EXPECT_EQ(pick(0), "Replace(..)");
  auto* field = stack.top_as<TextField>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->rect(), b.place_row(kRowLeads));
  EXPECT_EQ(field->text(), "Leads");
  EXPECT_EQ(field->title(), "Folder Name");

  // A refused name keeps the field open with the store's message.
  EXPECT_EQ(submit("Pads"), "Handled");
  stack.refresh();
  EXPECT_EQ(b.message(), "a folder called \"Pads\" already exists");
  EXPECT_EQ(submit("  Solo  "), "Close");
  stack.refresh();
  EXPECT_EQ(e.state.presets().place, Place::user("Solo")) << "the name the store used, trimmed";
  EXPECT_EQ(b.place(), Place::user("Solo"));
  // With Leads renamed, user folders sort as Pads (row 6) then Solo (row 7), so the selection
  // moves one row down to follow the renamed folder.
  EXPECT_EQ(b.places().selected(), kRowLeads + 1) << "Pads < Solo";
  EXPECT_EQ(b.message(), std::nullopt);
  EXPECT_EQ(names(), (std::vector<std::string>{"Lead 1", "Lead 2"}));

  // Renaming a folder that is not selected leaves the selection alone.
  const std::size_t pads = kRowLeads;  // Pads now sorts before Solo
  stack.right_click(kPlaceX, row_y(pads));
  pick(0);
  EXPECT_EQ(submit("Zones"), "Close");
  stack.refresh();
  EXPECT_EQ(b.place(), Place::user("Solo"));
  // After this rename the user folders are Solo (row 6) and Zones (row 7); place labels carry a
  // three-space indent.
  EXPECT_EQ(b.place_labels()[kRowLeads + 1], "   Zones");
}

TEST_F(BrowserOps, OnlyNamedUserFoldersAndUserPresetsHaveMenus) {
  open();
  // Header rows (FACTORY at 0, USER at 4), a factory folder, the root and the new-folder row give
  // no menu: the right-click is handled and nothing is pushed.
  for (const std::size_t row : {std::size_t{0}, kRowBass, std::size_t{4}, kRowUserRoot, kRowNewFolder}) {
    EXPECT_EQ(stack.right_click(kPlaceX, row_y(row)), "Handled") << row;
    EXPECT_EQ(stack.panels.size(), 1u);
  }
  stack.click(kPlaceX, row_y(kRowBass));
  EXPECT_EQ(stack.right_click(kPresetX, row_y(0)), "Handled") << "a factory preset";
  // The dots zone opens the same menus with the left button.
  stack.click(kPlaceX, row_y(kRowLeads));
  const Rect row = stack.browser().preset_row(1);
  // Pressing 20 px inside the right edge of a preset row hits its dots zone; this is a press only,
  // which is enough to open the menu.
  EXPECT_EQ(stack.send(press(row.x + row.w - 20, row_y(1))), "Open(..)");
  EXPECT_EQ(menu_rows(), (std::vector<std::string>{"Rename", "Move to\u2026", "Delete"}));
  // A preset menu has three rows, one more than a folder menu, hence 60 rather than 42.
  EXPECT_EQ(stack.top().rect().h, 60);
}

TEST_F(BrowserOps, DeletingAFolderAsksWithItsPresetCount) {
  ASSERT_TRUE(store().add_folder("Empty"));
  ASSERT_TRUE(store().write(PresetPath::create("One", "Only"), preset_text("Only", 0.1f)));
  PresetBrowser& b = open();
  // Rows now: ... 5 Uncategorised, 6 Empty, 7 Leads, 8 One, 9 Pads, 10 + New Folder.
  const struct {
    std::size_t row;
    const char* question;
  } cases[] = {
      {6, "Delete \u201CEmpty\u201D?"},
      {8, "Delete \u201COne\u201D and its preset?"},
      {9, "Delete \u201CPads\u201D and its 3 presets?"},
  };
  for (const auto& c : cases) {
    stack.right_click(kPlaceX, row_y(c.row));
    EXPECT_EQ(pick(1), "Replace(..)");
    EXPECT_EQ(question(), c.question);
    // The confirm dialog is centred on the 1120 x 570 faceplate: (1120 - 260) / 2 = 430 and (570 -
    // 74) / 2 = 248.
    EXPECT_EQ(stack.top().rect(), (Rect{430, 248, 260, 74}));
    EXPECT_EQ(stack.top_as<Confirm>()->confirm_label(), "Delete");
    const Rect cancel = dialog::button_rect(stack.top().rect(), dialog::kCancel);
    // Cancel closes the dialog without deleting, so each case starts again from the browser alone.
    stack.send(press(cancel.x + 3, cancel.y + 3));
    ASSERT_EQ(stack.panels.size(), 1u);
  }

  // Deleting the folder of the current preset forgets its place; the
  // browser, showing it, falls back to the root.
  stack.click(kPlaceX, row_y(9));
  // Presets in Pads sort as PADDED, Soft, Warm Pad, so row 1 is "Soft".
  stack.click(kPresetX, row_y(1));
  ASSERT_EQ(e.state.presets().place, Place::user("Pads"));
  stack.right_click(kPlaceX, row_y(9));
  pick(1);
  EXPECT_EQ(confirm(), "Close");
  stack.refresh();
  EXPECT_EQ(e.state.presets().place, std::nullopt);
  // The loaded sound keeps its name; only its place is dropped with the folder.
  EXPECT_EQ(e.state.presets().name, "Soft");
  EXPECT_EQ(b.message(), "Deleted \u201CPads\u201D");
  EXPECT_EQ(b.place(), Place::user());
  // The tree counts the root as an entry: root, Empty, Leads and One remain.
  EXPECT_EQ(tree().size(), 4u);
}

TEST_F(BrowserOps, PresetRenameDeleteAndMoveKeepTheCurrentPresetInStep) {
  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(kRowUserPads));
  stack.click(kPresetX, row_y(1));  // "Soft"
  ASSERT_EQ(e.state.presets().name, "Soft");

  stack.right_click(kPresetX, row_y(1));
  pick(0);
  auto* field = stack.top_as<TextField>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->title(), "Preset Name");
  EXPECT_EQ(field->rect(), b.preset_row(1));
  EXPECT_EQ(submit("Warm Pad"), "Handled");
  stack.refresh();
  // The preset collision message names the folder and preset as one path.
  EXPECT_EQ(b.message(), "a preset called \"Pads/Warm Pad\" already exists");
  EXPECT_EQ(submit(" Softer  "), "Close");
  stack.refresh();
  EXPECT_EQ(e.state.presets().name, "Softer");
  EXPECT_EQ(names(), (std::vector<std::string>{"PADDED", "Softer", "Warm Pad"}));
  // The renamed preset sorts into PADDED, Softer, Warm Pad, and the selection follows it to index
  // 1.
  EXPECT_EQ(b.presets().selected(), 1u);

  // Move to…: never the preset's own folder, and the place follows.
  stack.right_click(kPresetX, row_y(1));
  const Rect menu = stack.top().rect();
  pick(1);
  // The destination list leaves out the preset's own folder, Pads, and offers the root under the
  // name Uncategorised.
  EXPECT_EQ(menu_rows(), (std::vector<std::string>{"Uncategorised", "Leads"}));
  // The folder list replaces the preset menu at the same origin, sized for its two rows.
  EXPECT_EQ(stack.top().rect(), (Rect{menu.x, menu.y, 150, 42}));
  // Row 1 is Leads; the move closes the menu and both the editor's place and the browser's shown
  // folder go to Leads.
  EXPECT_EQ(pick(1), "Close");
  stack.refresh();
  EXPECT_EQ(e.state.presets().place, Place::user("Leads"));
  EXPECT_EQ(b.place(), Place::user("Leads"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Lead 1", "Lead 2", "Softer"}));

  // Delete names the preset alone; the sound keeps its name, not its place.
  stack.right_click(kPresetX, row_y(2));
  pick(2);
  EXPECT_EQ(question(), "Delete \u201CSofter\u201D?");
  EXPECT_EQ(confirm(), "Close");
  stack.refresh();
  EXPECT_EQ(b.message(), "Deleted \u201CSofter\u201D");
  EXPECT_EQ(e.state.presets().place, std::nullopt);
  // The sound is still loaded under its name, but it has no stored place after the delete.
  EXPECT_EQ(e.state.presets().name, "Softer");
  EXPECT_EQ(names(), (std::vector<std::string>{"Lead 1", "Lead 2"}));
}

TEST_F(BrowserOps, MoveMenuOfARootPresetWithoutFoldersIsOneEmptyRowHigh) {
  // An empty store and an empty factory table, so the only destination a root preset could move to
  // is its own place.
  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), {});
  ASSERT_TRUE(store().write(PresetPath::root("Solo"), preset_text("Solo", 0.1f)));
  open();
  stack.right_click(kPresetX, row_y(0));
  pick(1);
  EXPECT_TRUE(menu_rows().empty());
  // With no rows the menu still keeps one row of height: 24 = 3 + 18 + 3.
  EXPECT_EQ(stack.top().rect().h, 24);
}

TEST_F(BrowserOps, NewFolderRowMakesAFolderAndOpensItsNameField) {
  PresetBrowser& b = open();
  // The new-folder row creates the folder at once and opens a name field over its row, so the
  // folder exists before a name is typed.
  EXPECT_EQ(stack.click(kPlaceX, row_y(kRowNewFolder)), "Open(..)");
  EXPECT_EQ(b.place(), Place::user("New Folder"));
  auto* field = stack.top_as<TextField>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "New Folder");
  EXPECT_EQ(field->rect(), b.place_row(7)) << "Leads, New Folder, Pads";
  EXPECT_EQ(submit("Drums"), "Close");
  stack.refresh();
  EXPECT_EQ(b.place(), Place::user("Drums"));
  // Drums sorts first among Drums, Leads, Pads, so it sits at row 6.
  EXPECT_EQ(b.places().selected(), 6u);

  // The next one takes the first free number.
  stack.click(kPlaceX, row_y(9));
  EXPECT_EQ(b.place(), Place::user("New Folder"));
  stack.panels.pop_back();  // the name field, left as it is
  stack.click(kPlaceX, row_y(10));
  // The field is dropped without a submit, so "New Folder" stays taken and the next one gets the
  // number 2.
  EXPECT_EQ(b.place(), Place::user("New Folder 2"));
}

TEST_F(BrowserOps, SaveWritesAUserPresetInPlaceAndAsksForANameOtherwise) {
  PresetBrowser& b = open();
  stack.click(kPresetX, row_y(0));  // factory "Sub"
  EXPECT_EQ(footer("Save"), "Open(..)");
  auto* dialog = stack.top_as<SaveAs>();
  ASSERT_TRUE(dialog);
  // The save-as dialog is centred too: (1120 - 280) / 2 = 420 and (570 - 130) / 2 = 220.
  EXPECT_EQ(dialog->rect(), (Rect{420, 220, 280, 130}));
  EXPECT_EQ(dialog->name().text(), "Sub");
  EXPECT_EQ(dialog->folder(), std::nullopt) << "a factory folder is not offered";
  stack.panels.pop_back();

  stack.click(kPlaceX, row_y(kRowLeads));
  stack.click(kPresetX, row_y(1));
  // Changing parameter 0 marks the sound modified, so the save has something to write.
  e.state.edit_once_plain(0, 0.33f);
  ASSERT_TRUE(e.state.presets().modified);
  // A user preset with a place is saved in place: no dialog, the reply is only "Handled".
  EXPECT_EQ(footer("Save"), "Handled");
  EXPECT_EQ(e.state.presets().status, "Saved \u201CLead 2\u201D");
  EXPECT_FALSE(e.state.presets().modified);
  // The new value 0.33 shows up in the stored text of Lead 2.
  EXPECT_NE(store().read(PresetPath::create("Leads", "Lead 2"))->find("0.33"), std::string::npos);
  stack.refresh();
  EXPECT_EQ(b.message(), "Saved \u201CLead 2\u201D") << "the editor's status shows in the browser";
}

TEST_F(BrowserOps, SaveAsProposesTheSelectedFolderAndAsksBeforeReplacing) {
  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(kRowUserPads));
  // After init the sound has no user place, so the dialog proposes the folder selected in the
  // browser.
  e.state.init_preset();
  EXPECT_EQ(footer("Save As\u2026"), "Open(..)");
  auto* dialog = stack.top_as<SaveAs>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->name().text(), "New Preset");
  EXPECT_EQ(dialog->folder(), "Pads");
  dialog->name().set_text("Soft");
  // "Soft" already exists in Pads, so Enter swaps the dialog for a replace question instead of
  // writing.
  EXPECT_EQ(stack.send(keyed(in::Key::Enter)), "Replace(..)");
  EXPECT_EQ(question(), "Replace \u201CSoft\u201D?");
  EXPECT_EQ(stack.top_as<Confirm>()->confirm_label(), "Replace");
  EXPECT_EQ(stack.top().rect(), (Rect{430, 248, 260, 74}));
  EXPECT_EQ(confirm(), "Close");
  EXPECT_EQ(e.state.presets().status, "Saved \u201CSoft\u201D");
  EXPECT_EQ(e.state.presets().place, Place::user("Pads"));
  stack.refresh();
  EXPECT_EQ(b.presets().selected(), 1u);
  // Index 2 of the tree is Pads (root, Leads, Pads); it still holds three presets because Soft was
  // overwritten, not added.
  EXPECT_EQ(tree()[2].presets.size(), 3u);
}

TEST_F(BrowserOps, SaveAsAfterARandomSoundProposesItsFlavourFolder) {
  struct Case {
    const char* category;
    std::optional<std::string> proposed;
    std::vector<std::string> folders;
  } cases[] = {
      {"pads", "Pads", {"Leads", "Pads"}},
      {"Keys", "Keys", {"Keys", "Leads", "Pads"}},
      {"zz", "zz", {"Leads", "Pads", "zz"}},
  };
  for (const auto& c : cases) {
    e.state.randomise_preset();
    e.state.presets().category = c.category;
    // The last argument is the caller's folder, used only when the sound has neither a user place
    // nor a category.
    auto dialog = browser::save_as_dialog(e.state, {300, 125, 520, 320}, "Leads");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->folder(), c.proposed) << c.category;
    auto list = dialog->folder_list();
    auto* l = dynamic_cast<List*>(list.get());
    ASSERT_TRUE(l);
    // Uncategorised always heads the folder list, before the sorted folders.
    std::vector<std::string> expected{"Uncategorised"};
    expected.insert(expected.end(), c.folders.begin(), c.folders.end());
    EXPECT_EQ(l->items(), expected) << c.category;
  }
  // Neither a user place nor a category: the caller's folder.
  e.state.init_preset();
  EXPECT_EQ(browser::save_as_dialog(e.state, {300, 125, 520, 320}, "Leads")->folder(), "Leads");
  // No user store: no dialog.
  Editor bare;
  // Without a preset store the function gives no dialog at all.
  EXPECT_FALSE(browser::save_as_dialog(bare.state, {300, 125, 520, 320}, std::nullopt));
}

TEST_F(BrowserOps, ExportImportAndShareGoThroughThePresetIo) {
  auto io = std::make_shared<FakeIo>();
  io->sharing = true;
  e.state.set_preset_io(io);
  PresetBrowser& b = open();
  EXPECT_EQ(b.footer_labels(),
            (std::vector<std::string>{"Export", "Import", "Share", "Random", "Init", "Save", "Save As\u2026"}));
  stack.click(kPresetX, row_y(1));  // "Growl"

  EXPECT_EQ(footer("Export"), "Open(..)");
  const Rect exp = b.footer_button(0);
  // The export menu opens upward from its button: its top is the button's y minus the two-row
  // height of 42.
  EXPECT_EQ(stack.top().rect(), (Rect{exp.x, exp.y - 42, 150, 42}));
  EXPECT_EQ(menu_rows(), (std::vector<std::string>{"This preset\u2026", "All user presets\u2026"}));
  EXPECT_EQ(pick(0), "Close");
  ASSERT_EQ(io->exported.size(), 1u);
  // A single export is named after the preset with the .preset extension.
  EXPECT_EQ(io->exported[0].first, "Growl.preset");
  EXPECT_EQ(io->exported[0].second, e.state.current_preset_text().second);

  footer("Export");
  pick(1);
  ASSERT_EQ(io->exported.size(), 2u);
  // Exporting all user presets writes one bank file holding every preset, so it contains "Warm
  // Pad".
  EXPECT_EQ(io->exported[1].first, "User presets.presetbank");
  EXPECT_NE(io->exported[1].second.find("Warm Pad"), std::string::npos);

  EXPECT_EQ(footer("Import"), "Handled");
  EXPECT_EQ(io->imports, 1);

  footer("Share");
  EXPECT_EQ(b.message(), "Link copied");
  EXPECT_EQ(io->shared, e.state.current_preset_text().second);
  io->share_error = "no network";
  // A failing share shows the I/O's error text as the browser message.
  footer("Share");
  EXPECT_EQ(b.message(), "no network");

  // Nothing to export: said, not written.
  e.state.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), kBrowserFactory);
  open();
  footer("Export");
  pick(1);
  stack.refresh();
  EXPECT_EQ(stack.browser().message(), "No user presets to export");
  EXPECT_EQ(io->exported.size(), 2u);
}

// A store that refuses every change, to show that a refusal is said and
// nothing is lost.
class RefusingStore final : public quillframe::presets::PresetStore {
 public:
  // Reads pass straight to the inner store; only changes are refused, each with a fixed message.
  std::vector<quillframe::presets::Folder> tree() const override { return inner.tree(); }
  std::optional<std::string> read(const PresetPath& p) const override { return inner.read(p); }
  quillframe_base::Status write(const PresetPath& p, std::string_view t) override {
    return refuse ? quillframe_base::err("disk full") : inner.write(p, t);
  }
  quillframe_base::Status remove(const PresetPath& p) override {
    return refuse ? quillframe_base::err("read-only") : inner.remove(p);
  }
  quillframe_base::Status add_folder(std::string_view n) override {
    return refuse ? quillframe_base::err("disk full") : inner.add_folder(n);
  }
  quillframe_base::Status rename_folder(std::string_view a, std::string_view b) override {
    return refuse ? quillframe_base::err("read-only") : inner.rename_folder(a, b);
  }
  quillframe_base::Status remove_folder(std::string_view n) override {
    return refuse ? quillframe_base::err("read-only") : inner.remove_folder(n);
  }
  // Filled through the wrapper before refuse is set, so the store starts with the usual fixture
  // contents.
  quillframe::presets::MemoryStore inner;
  bool refuse = false;
};

TEST_F(BrowserOps, StoreRefusalsAreSaidAndLoseNothing) {
  auto owned = std::make_unique<RefusingStore>();
  RefusingStore* refusing = owned.get();
  fill_store(*owned);
  e.state.set_presets(std::move(owned), kBrowserFactory);
  // Refusal starts only after the store is installed and filled, so the browser opens on the full
  // tree.
  refusing->refuse = true;
  PresetBrowser& b = open();
  const auto before = tree();

  // The folder is never created, so no name field is pushed and the browser stays alone.
  stack.click(kPlaceX, row_y(kRowNewFolder));
  EXPECT_EQ(b.message(), "disk full");
  EXPECT_EQ(stack.panels.size(), 1u);

  stack.click(kPlaceX, row_y(kRowLeads));
  // Dragging Lead 1 onto the user Pads folder is a move; it surfaces as the write refusal.
  stack.send(press(kPresetX, row_y(0)));
  stack.send(move(kPlaceX, row_y(kRowUserPads)));
  stack.send(release(kPlaceX, row_y(kRowUserPads)));
  EXPECT_EQ(b.message(), "disk full");

  stack.right_click(kPlaceX, row_y(kRowUserPads));
  pick(1);
  // Deleting Pads asks first, then the folder removal is refused with "read-only".
  confirm();
  stack.refresh();
  EXPECT_EQ(b.message(), "read-only");

  stack.right_click(kPresetX, row_y(0));
  pick(0);
  EXPECT_EQ(submit("Renamed"), "Handled");
  stack.refresh();
  EXPECT_EQ(b.message(), "disk full");
  // After every refused change the tree equals the one read before any attempt.
  EXPECT_EQ(tree(), before);
}

// --- On the folder store ------------------------------------------------------

// A temporary HOME with the folder store under it, removed afterwards.
struct TempHome {
  fs::path home;
  std::optional<std::string> old_home, old_xdg;
  TempHome() {
    char templ[] = "/tmp/qf-browser-XXXXXX";
    // mkdtemp creates a unique directory and rewrites the template with its name.
    home = mkdtemp(templ);
    if (const char* h = std::getenv("HOME")) old_home = h;
    if (const char* x = std::getenv("XDG_DATA_HOME")) old_xdg = x;
    setenv("HOME", home.c_str(), 1);
    // Clearing XDG_DATA_HOME makes the store path fall under HOME/.local/share.
    unsetenv("XDG_DATA_HOME");
  }
  ~TempHome() {
    if (old_home) setenv("HOME", old_home->c_str(), 1);
    if (old_xdg) setenv("XDG_DATA_HOME", old_xdg->c_str(), 1);
    fs::remove_all(home);
  }
  fs::path base() const { return home / ".local/share/Brontalune/presets"; }
  // Every file and folder under HOME, as paths relative to it.
  std::vector<std::string> everything() const {
    std::vector<std::string> out;
    // Paths are made relative to HOME and sorted so the whole tree can be compared as one list.
    for (const auto& entry : fs::recursive_directory_iterator(home)) out.push_back(fs::relative(entry.path(), home));
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Swaps the fixture's memory store for a directory store; the base SetUp is not called, so the
// user area starts empty.
struct BrowserOnDisk : BrowserOps {
  TempHome home;
  void SetUp() override {
    // This reads HOME, which the TempHome member has already redirected, since members are built
    // before SetUp runs.
    auto store = quillframe_host_native::presets::DirStore::default_for("Orvane Labs", "Brontalune");
    ASSERT_TRUE(store);
    e.state.set_presets(std::make_unique<quillframe_host_native::presets::DirStore>(std::move(*store)),
                        kBrowserFactory);
  }
};

TEST_F(BrowserOnDisk, OneRoundOfOperationsLandsInThePresetFolder) {
  PresetBrowser& b = open();
  // A factory sound saved into a new folder, renamed, moved and deleted.
  stack.click(kPlaceX, row_y(4 + 2));  // "+ New Folder" right under the empty root
  ASSERT_TRUE(stack.top_as<TextField>());
  EXPECT_EQ(submit("Basses"), "Close");
  stack.refresh();
  EXPECT_TRUE(fs::is_directory(home.base() / "Basses"));
  EXPECT_EQ(b.place(), Place::user("Basses"));

  stack.click(kPlaceX, row_y(kRowBass));
  stack.click(kPresetX, row_y(1));  // "Growl"
  // With one user folder, row 6 is Basses and the new-folder row moves to 7.
  stack.click(kPlaceX, row_y(6));   // Basses
  footer("Save As\u2026");
  ASSERT_TRUE(stack.top_as<SaveAs>());
  EXPECT_EQ(stack.top_as<SaveAs>()->folder(), "Basses");
  // No file of that name exists in Basses, so Enter saves directly and closes the dialog.
  EXPECT_EQ(stack.send(keyed(in::Key::Enter)), "Close");
  stack.refresh();
  EXPECT_TRUE(fs::is_regular_file(home.base() / "Basses" / "Growl.preset"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Growl"}));
  EXPECT_EQ(b.presets().selected(), 0u);

  stack.right_click(kPresetX, row_y(0));
  pick(0);
  EXPECT_EQ(submit("Growler"), "Close");
  stack.refresh();
  EXPECT_EQ(e.state.presets().name, "Growler");

  // Drag it to the root.
  stack.send(press(kPresetX, row_y(0)));
  stack.send(move(kPlaceX, row_y(kRowUserRoot)));
  stack.send(release(kPlaceX, row_y(kRowUserRoot)));
  EXPECT_EQ(b.message(), std::nullopt);
  EXPECT_TRUE(fs::is_regular_file(home.base() / "Growler.preset"));
  EXPECT_EQ(e.state.presets().place, Place::user());

  stack.right_click(kPlaceX, row_y(6));
  pick(1);
  EXPECT_EQ(question(), "Delete \u201CBasses\u201D?");
  confirm();
  stack.refresh();
  EXPECT_EQ(b.message(), "Deleted \u201CBasses\u201D");
  // Removing Basses leaves only the moved preset; no empty folder or stray file remains.
  EXPECT_EQ(home.everything(), (std::vector<std::string>{".local", ".local/share", ".local/share/Brontalune",
                                                         ".local/share/Brontalune/presets",
                                                         ".local/share/Brontalune/presets/Growler.preset"}));
}

TEST_F(BrowserOnDisk, AFileThatCannotBeReadIsListedSaidSoAndNeverReplacedUnasked) {
  // Hand-edited with one Latin-1 byte: not UTF-8, so the store reads no text.
  const std::string latin = "# quillframe preset\nname = Latin\ncomment = caf\xe9\np0 = 0.5\n";
  ASSERT_TRUE(store().add_folder("Pads"));
  std::ofstream(home.base() / "Pads" / "Latin.preset", std::ios::binary) << latin;
  // Reads the file as raw bytes so the comparison sees any change, even one that breaks the text.
  const auto on_disk = [&] {
    std::ifstream in(home.base() / "Pads" / "Latin.preset", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  PresetBrowser& b = open();
  stack.click(kPlaceX, row_y(6));  // USER Pads, under the root
  ASSERT_EQ(names(), (std::vector<std::string>{"Latin"}));
  stack.click(kPresetX, row_y(0));
  EXPECT_EQ(b.message(), "\u201CLatin\u201D can't be read");
  EXPECT_EQ(e.state.presets().name, std::nullopt) << "nothing loaded";

  e.state.init_preset();
  footer("Save As\u2026");
  auto* dialog = stack.top_as<SaveAs>();
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->folder(), "Pads");
  dialog->name().set_text("Latin");
  // The file is unreadable but still exists, so saving over it asks first.
  EXPECT_EQ(stack.send(keyed(in::Key::Enter)), "Replace(..)");
  EXPECT_EQ(question(), "Replace \u201CLatin\u201D?");
  EXPECT_EQ(on_disk(), latin) << "asking changes nothing";
  EXPECT_EQ(confirm(), "Close");
  EXPECT_NE(on_disk(), latin) << "replaced once confirmed";
}

TEST_F(BrowserOnDisk, HostileNamesNeverMakeAFileOutsideThePresetFolder) {
  ASSERT_TRUE(store().add_folder("Safe"));
  ASSERT_TRUE(store().write(PresetPath::create("Safe", "Victim"), preset_text("Victim", 0.1f)));
  const std::string long_name(300, 'x');
  // Names carrying separators, dot segments, a drive colon, control characters, a leading dot, a
  // 300-character name and a non-ASCII two-byte sequence, each tried as a folder name, a preset
  // name and an imported name.
  const std::vector<std::string> hostile = {
      "../../escape", "..", ".", "/etc/passwd", "a/b", "a\\b", "c:d", ".hidden", " ..", "tab\tname", "nul\x01name",
      "new\nline", "del\x7fname", long_name, "..\\..\\escape", "\xC2\x85" "next",
  };
  open();
  int imports = 0;
  for (const auto& name : hostile) {
    // The trace is shortened for the long name so failure output stays readable.
    SCOPED_TRACE(name.size() > 40 ? "300 characters" : name);
    // Typed into the folder and preset rename fields.
    stack.click(kPlaceX, row_y(6));  // "Safe"
    stack.right_click(kPlaceX, row_y(6));
    pick(0);
    submit(name);
    // A refused name leaves its field on top; it is dropped so the next step starts at the
    // browser.
    if (stack.panels.size() > 1) stack.panels.pop_back();
    stack.refresh();
    stack.click(kPlaceX, row_y(6));
    stack.right_click(kPresetX, row_y(0));
    pick(0);
    submit(name);
    if (stack.panels.size() > 1) stack.panels.pop_back();
    stack.refresh();

    // Imported as a preset's own name, then saved under it.
    const auto imported = e.state.import_preset_text("# quillframe preset\nname = " + name + "\np0 = 0.5\n");
    if (imported) {
      ++imports;
      EXPECT_EQ(footer("Save"), "Open(..)") << "no user place: the save-as dialog, holding the whole name";
      auto* dialog = stack.top_as<SaveAs>();
      ASSERT_TRUE(dialog);
      // The 300-character name passes the name rules but is longer than common file systems allow
      // for one file name, so it must be refused at saving.
      const bool refused = !quillframe::presets::valid_name(dialog->name().text()) || name == long_name;
      const std::string answer = stack.send(keyed(in::Key::Enter));
      // A name the rules refuse, or one the file system can't hold, stays
      // in the dialog with the reason.
      if (refused) {
        EXPECT_EQ(answer, "Handled");
        EXPECT_TRUE(stack.top_as<SaveAs>() && stack.top_as<SaveAs>()->error());
      }
      while (stack.panels.size() > 1) stack.panels.pop_back();
    }
    stack.refresh();
  }
  // Most names are expected to import, so the save path is exercised many times.
  EXPECT_GE(imports, 5);
  for (const auto& path : home.everything()) {
    // Each path must be inside the preset folder or be one of its ancestors.
    const bool inside = path.rfind(".local/share/Brontalune/presets/", 0) == 0 ||
                        path == ".local/share/Brontalune/presets" || path == ".local/share/Brontalune" ||
                        path == ".local/share" || path == ".local";
    EXPECT_TRUE(inside) << path;
    const auto rel = path.substr(std::min(path.size(), std::string(".local/share/Brontalune/presets/").size()));
    // After the folder prefix at most one slash may remain: "Safe/Victim.preset" has its slash at
    // 4 and none after it.
    EXPECT_EQ(rel.find('/', rel.find('/') + 1), std::string::npos) << "one folder level at most: " << path;
  }
  // The folder and its preset are still there, whatever names they took.
  const auto folders = tree();
  // The root and the one folder remain, whatever name the folder ended up with.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_FALSE(folders[1].presets.empty());
}

}  // namespace
}  // namespace quillframe::test
