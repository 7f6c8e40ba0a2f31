/*
 * Checks the preset naming rules and the preset stores built on them. Names and folder names are
 * trimmed, then refused with a fixed message if empty, holding a control character or malformed
 * UTF-8, containing a slash, backslash or colon, or starting with a dot; folders also may not take
 * the root's name. MemoryStore is driven through writes, reads, renames, moves and folder
 * operations, and its tree() listing is compared whole. SharedStore is checked to forward calls to
 * the one store held in a shared cell, and to abort when that cell is already borrowed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "quillframe-model/preset_chars.h"
#include "quillframe/store.h"
#include "quillframe/store_memory.h"
#include "quillframe/store_shared.h"

namespace quillframe::presets {
namespace {

// Success maps to the empty string, so one EXPECT_EQ checks both the outcome and the message: an
// expected "" means the call must succeed.
std::string error_of(const Status& s) { return s ? "" : s.error(); }
// Same for a value-carrying Result; the value itself is checked separately, and only when present.
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? "" : r.error();
}

// Each case gives the raw input and either the trimmed name or the exact error. The error quotes
// the input after trimming, so " .x" is reported as ".x". The two non-ASCII characters at the ends
// of the second case are trimmed like ASCII spaces, and whitespace-only input counts as empty.
TEST(PresetNames, ValidNameTrimsAndRefuses) {
  struct Case {
    std::string in, name, error;
  };
  const Case cases[] = {
      {"  Lead 1  ", "Lead 1", ""},
      {"\u3000Søt Bass\u2009", "Søt Bass", ""},
      {"   ", "", "a preset needs a name"},
      {"", "", "a preset needs a name"},
      {" .x", "", "\".x\" can't be a preset name (no / \\ : or leading dot)"},
      {"..", "", "\"..\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\tb", "", "\"a\tb\" can't be a preset name (no / \\ : or leading dot)"},
      {std::string("a\0b", 3), "", "\"" + std::string("a\0b", 3) + "\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\u0085b", "", "\"a\u0085b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\x7f", "", "\"a\x7f\" can't be a preset name (no / \\ : or leading dot)"},
      {"a/b", "", "\"a/b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\\b", "", "\"a\\b\" can't be a preset name (no / \\ : or leading dot)"},
      {"c:d", "", "\"c:d\" can't be a preset name (no / \\ : or leading dot)"},
      {"bad\xff", "", "\"bad\xff\" can't be a preset name (no / \\ : or leading dot)"},
  };
  for (const auto& c : cases) {
    auto r = valid_name(c.in);
    EXPECT_EQ(error_of(r), c.error) << c.in;
    // Dereference only on success; a refused case leaves its expected name empty and it is never
    // compared.
    if (r) {
      EXPECT_EQ(*r, c.name);
    }
  }
}

// Folder names share the preset rules but use their own wording. A name equal to the root's after
// trimming is refused with the trimmed text quoted (upper and lower case are both refused across
// these tests), while a longer name that merely starts with it passes.
TEST(PresetNames, FolderRulesUseTheFolderWordAndGuardTheRootName) {
  EXPECT_EQ(error_of(valid_folder_name(" ")), "a folder needs a name");
  EXPECT_EQ(error_of(valid_folder_name("a/b")), "\"a/b\" can't be a folder name (no / \\ : or leading dot)");
  EXPECT_EQ(error_of(valid_folder_name("preset/1")), "\"preset/1\" can't be a folder name (no / \\ : or leading dot)");
  EXPECT_EQ(error_of(valid_folder_name(" UNCATEGORISED ")), "\"UNCATEGORISED\" is the root's name; choose another");
  EXPECT_EQ(*valid_folder_name("Uncategorised 2"), "Uncategorised 2");
}

// valid_path reports the folder's error before looking at the preset name, which is also empty
// here. display() joins folder and name with a slash and shows a root preset by its bare name.
TEST(PresetNames, ValidPathChecksFolderFirstAndTrimsBoth) {
  EXPECT_EQ(error_of(valid_path(PresetPath::create("..", ""))), "\"..\" can't be a folder name (no / \\ : or leading dot)");
  EXPECT_EQ(*valid_path(PresetPath::create(" Pads ", " Warm Pad ")), PresetPath::create("Pads", "Warm Pad"));
  EXPECT_EQ(PresetPath::root("Warm Pad").display(), "Warm Pad");
  EXPECT_EQ(PresetPath::create("Pads", "Warm Pad").display(), "Pads/Warm Pad");
}

// Names compare by their lower-case form first and by raw bytes only to break ties: "A" (0x41)
// precedes "a" (0x61), and "a" precedes "ab" as a prefix. The accented pair lands after "z"
// because its UTF-8 lead byte is above every ASCII byte, with the capital first on the following
// byte.
TEST(PresetNames, SortByLowerCaseThenBytes) {
  std::vector<std::string> names{"b", "B", "a", "A", "ab", "Ä", "ä", "z"};
  sort_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "ab", "B", "b", "z", "Ä", "ä"}));
}

TEST(PresetNames, LowerCaseIsTheFullMapping) {
  using quillframe_model::preset::to_lower;
  EXPECT_EQ(to_lower("ÀÉÎ ΣΑΣ ΟΔΟΣ."), "àéî σας οδος.");
  EXPECT_EQ(to_lower("İ"), "i\u0307");
  EXPECT_EQ(to_lower("ǅ Ⅻ Ａ 𐐀"), "ǆ ⅻ ａ 𐐨");
  EXPECT_EQ(to_lower("\xff" "A"), "\xff" "a");
}

// A fresh store lists exactly one folder, the root, whose name is nullopt and which holds no
// presets.
TEST(MemoryStore, StartsWithAnEmptyRoot) {
  MemoryStore s;
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {}}}));
  EXPECT_FALSE(s.problem());
}

// write trims both path parts and makes the folder on first use. The tree lists the root first,
// then the folders and their presets in sort_names order, so "Bass" and "bass" are distinct
// folders with the capital first.
TEST(MemoryStore, WriteReadRemoveAndListing) {
  MemoryStore s;
  ASSERT_TRUE(s.write(PresetPath::create(" Pads", "Warm Pad "), "text 1"));
  ASSERT_TRUE(s.write(PresetPath::root("b"), "x"));
  ASSERT_TRUE(s.write(PresetPath::root("A"), "y"));
  ASSERT_TRUE(s.add_folder("bass"));
  ASSERT_TRUE(s.add_folder("Bass"));
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {"A", "b"}},
                                           {"Bass", {}},
                                           {"bass", {}},
                                           {"Pads", {"Warm Pad"}}}));
  EXPECT_EQ(s.read(PresetPath::create("Pads", "Warm Pad")), "text 1");
  EXPECT_FALSE(s.read(PresetPath::create("Pads", " Warm Pad")));  // lookups are exact
  EXPECT_TRUE(s.exists(PresetPath::root("b")));
  // Writing to an existing path overwrites its text instead of failing.
  ASSERT_TRUE(s.write(PresetPath::create("Pads", "Warm Pad"), "text 2"));
  EXPECT_EQ(s.read(PresetPath::create("Pads", "Warm Pad")), "text 2");
  EXPECT_EQ(error_of(s.write(PresetPath::root("a/b"), "z")), "\"a/b\" can't be a preset name (no / \\ : or leading dot)");
  // The error names the missing preset by its display form, folder/name.
  EXPECT_EQ(error_of(s.remove(PresetPath::create("Pads", "Nope"))), "no preset \"Pads/Nope\"");
  EXPECT_TRUE(s.remove(PresetPath::create("Pads", "Warm Pad")));
  EXPECT_FALSE(s.exists(PresetPath::create("Pads", "Warm Pad")));
}

TEST(MemoryStore, FolderOperations) {
  MemoryStore s;
  ASSERT_TRUE(s.write(PresetPath::create("Bass", "Sub"), "t"));
  EXPECT_EQ(error_of(s.add_folder(" Bass ")), "a folder called \"Bass\" already exists");
  // rename_folder validates the new name before looking up the old folder, so an invalid target is
  // reported even for a folder that does not exist.
  EXPECT_EQ(error_of(s.rename_folder("Nope", "..")), "\"..\" can't be a folder name (no / \\ : or leading dot)");
  EXPECT_EQ(error_of(s.rename_folder("Nope", "X")), "no folder \"Nope\"");
  // Renaming to the same name succeeds. A case-only rename is allowed and carries the folder's
  // presets along.
  EXPECT_TRUE(s.rename_folder("Bass", "Bass"));
  EXPECT_TRUE(s.rename_folder("Bass", "bass"));
  EXPECT_TRUE(s.has_folder("bass"));
  EXPECT_FALSE(s.has_folder("Bass"));
  EXPECT_EQ(s.read(PresetPath::create("bass", "Sub")), "t");
  ASSERT_TRUE(s.add_folder("Keys"));
  EXPECT_EQ(error_of(s.rename_folder("bass", "Keys")), "a folder called \"Keys\" already exists");
  EXPECT_EQ(error_of(s.remove_folder("Nope")), "no folder \"Nope\"");
  // Removing a folder deletes its presets too; the tree keeps only the root and "Keys".
  EXPECT_TRUE(s.remove_folder("bass"));
  EXPECT_FALSE(s.read(PresetPath::create("bass", "Sub")));
  EXPECT_EQ(s.tree().size(), 2u);
}

TEST(PresetStoreDefaults, RenameAndMoveThroughRelocate) {
  MemoryStore s;
  ASSERT_TRUE(s.write(PresetPath::root("A"), "a"));
  ASSERT_TRUE(s.write(PresetPath::root("B"), "b"));
  // After trimming, an unchanged path succeeds before existence is checked, so a missing preset
  // renamed to itself is not an error.
  EXPECT_TRUE(s.rename(PresetPath::root("Ghost"), " Ghost "));  // same path: nothing to do
  EXPECT_EQ(error_of(s.rename(PresetPath::root("A"), "B")), "a preset called \"B\" already exists");
  EXPECT_EQ(error_of(s.rename(PresetPath::root("Ghost"), "C")), "no preset \"Ghost\"");
  EXPECT_EQ(error_of(s.rename(PresetPath::root("A"), "")), "a preset needs a name");
  ASSERT_TRUE(s.rename(PresetPath::root("A"), " C "));
  EXPECT_EQ(s.read(PresetPath::root("C")), "a");
  EXPECT_FALSE(s.exists(PresetPath::root("A")));
  // move_to applies the folder-name rules, so the root's name in lower case is refused.
  EXPECT_EQ(error_of(s.move_to(PresetPath::root("C"), "uncategorised")),
            "\"uncategorised\" is the root's name; choose another");
  ASSERT_TRUE(s.move_to(PresetPath::root("C"), " New "));  // the memory store makes the folder
  EXPECT_EQ(s.read(PresetPath::create("New", "C")), "a");
  // nullopt as the target folder means the root.
  ASSERT_TRUE(s.move_to(PresetPath::create("New", "C"), std::nullopt));
  EXPECT_EQ(s.read(PresetPath::root("C")), "a");
}

// create_folder tries "New Folder", then appends " 2", " 3" and so on until a name is free. "NEW
// FOLDER" already blocks the bare name, so with "New Folder 2" also taken the result is "New
// Folder 3". The folder is created as well as named.
TEST(PresetStoreDefaults, CreateFolderFindsAFreeName) {
  MemoryStore s;
  EXPECT_EQ(*s.create_folder(), "New Folder");
  MemoryStore t;
  ASSERT_TRUE(t.add_folder("NEW FOLDER"));
  ASSERT_TRUE(t.add_folder("New Folder 2"));
  EXPECT_EQ(*t.create_folder(), "New Folder 3");
  EXPECT_TRUE(t.has_folder("New Folder 3"));
}

TEST(SharedStore, ForwardsToTheStoreInTheCell) {
  auto cell = quillframe_base::make_shared_cell<std::unique_ptr<PresetStore>>(std::make_unique<MemoryStore>());
  // Both handles wrap the same cell, so a write through a is read through b. b's rename of X to Y
  // makes a's remove of X fail, and the tree holds the root plus the "New Folder" that a created.
  SharedStore a(cell), b(cell);
  ASSERT_TRUE(a.write(PresetPath::root("X"), "x"));
  EXPECT_EQ(b.read(PresetPath::root("X")), "x");
  EXPECT_TRUE(b.rename(PresetPath::root("X"), "Y"));
  EXPECT_EQ(error_of(a.remove(PresetPath::root("X"))), "no preset \"X\"");
  EXPECT_EQ(*a.create_folder(), "New Folder");
  EXPECT_EQ(b.tree().size(), 2u);
  EXPECT_FALSE(a.problem());
}

TEST(SharedStoreDeathTest, StopsWhenTheCellIsBusy) {
  auto cell = quillframe_base::make_shared_cell<std::unique_ptr<PresetStore>>(std::make_unique<MemoryStore>());
  SharedStore s(cell);
  // The borrow guard stays alive in held until the end of the test, so the cell is still borrowed
  // when write runs; the forwarded call must abort with a message containing "cell is busy".
  auto held = cell->borrow();
  EXPECT_DEATH((void)s.write(PresetPath::root("X"), "x"), "cell is busy");
}

}  // namespace
}  // namespace quillframe::presets
