/*
 * Covers the preset library text format: recognising the header, parsing the header lines and the
 * [folder/name] sections, errors that name a line and return no library, exporting a store, and
 * importing into a MemoryStore. The import tests check that clashing names are numbered rather
 * than overwritten, that bad sections are skipped with their reasons, and that product and version
 * checks apply only when a running app is given. The import summary text, check_library and
 * folder_index are also checked. MemoryStore acts as both the source and the target, so round
 * trips can compare trees and texts directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quillframe/library.h"
#include "quillframe/store_memory.h"

namespace quillframe::library {
namespace {

using quillframe::presets::MemoryStore;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// The running product and version that imports are checked against.
const AppVersion kApp{"Brontalune", "0.1.7"};
const std::string kHead = "# quillframe preset library\nlibrary = 1\n";

// A minimal preset text; any extra lines go between the name and the single parameter line.
std::string preset(const std::string& name, const std::string& extra = "") {
  return "# quillframe preset\nformat = 1\nname = " + name + "\n" + extra + "p0 = 0.5\n";
}

// Gives an empty string on success, so each case can compare against one error text.
std::string error_of(const Result<Library>& r) { return r ? "" : r.error(); }

TEST(Library, RecognisesOnlyTheHeaderAsFirstNonBlankLine) {
  const struct {
    std::string text;
    bool library;
  } cases[] = {
      {"# quillframe preset library\n", true},
      {"\n  \r\n   # quillframe preset library  \nlibrary = 1", true},
      {"# quillframe preset library v2\n", false},
      {"# quillframe preset\n# quillframe preset library\n", false},
      {"", false},
      {"\n\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_library(c.text), c.library) << c.text;
}

TEST(Library, ParsesSectionsFoldersAndHeaderLines) {
  const std::string text =
      "# quillframe preset library\r\n"
      "library = +01  # a comment\n"
      "product = Brontalune\n"
      "version = 0.1.3\n"
      "\n"
      "[Pads/]\n"
      "version = 0.1.4\n"
      "[Bass/Sub]\n"
      "\n"
      "name = Sub\n"
      "  \n"
      "p1 = 2\n"
      "\n\n"
      "[Solo]\n"
      "[]\n"
      "[a/b/c]\n"
      "name = x\n"
      "[/]\n";
  auto lib = parse_library(text);
  ASSERT_TRUE(lib) << lib.error();
  // Only sections ending in a slash become folders, in file order: "[Pads/]" gives "Pads" and
  // "[/]" gives "".
  EXPECT_THAT(lib->folders, ElementsAre("Pads", ""));
  EXPECT_EQ(lib->product, "Brontalune");
  EXPECT_EQ(lib->version, "0.1.4");  // a later line replaces an earlier one, also after a folder
  ASSERT_EQ(lib->presets.size(), 3u);
  EXPECT_EQ(lib->presets[0].first, presets::PresetPath::create("Bass", "Sub"));
  // Blank lines before and after the Bass/Sub body are dropped.
  EXPECT_EQ(lib->presets[0].second, "name = Sub\n  \np1 = 2\n");  // a line of spaces stays
  EXPECT_EQ(lib->presets[1].first, presets::PresetPath::root("Solo"));
  EXPECT_EQ(lib->presets[1].second, "\n");
  // Only the first slash splits the folder from the name, so "a/b/c" parses as folder a with name
  // "b/c", which import later rejects.
  EXPECT_EQ(lib->presets[2].first, presets::PresetPath::create("a", "b/c"));
  EXPECT_EQ(lib->presets[2].second, "name = x\n");
}

TEST(Library, ParseErrorsNameTheLineAndDiscardEverything) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"# quillframe preset\nname = x\n",
       "not a preset library (its first line isn't \"# quillframe preset library\")"},
      {"# quillframe preset library\n", "no `library = ...` line"},
      {kHead + "[A/]\np0 = 1\n", "line 4: expected `library = 1` or a `[folder/name]` section, found \"p0 = 1\""},
      {kHead + " [x]\n", "line 3: expected `library = 1` or a `[folder/name]` section, found \"[x]\""},
      {kHead + "just words # and a comment\n",
       "line 3: expected `library = 1` or a `[folder/name]` section, found \"just words\""},
      {"# quillframe preset library\nlibrary = 2\n",
       "line 2: preset library version \"2\" is not supported (this build reads version 1)"},
      {"# quillframe preset library\nlibrary = one\n[x]\nname = x\n",
       "line 2: preset library version \"one\" is not supported (this build reads version 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(parse_library(c.text)), c.error) << c.text;
}

TEST(Library, SpacedSectionLineInsideASectionBelongsToThePreset) {
  auto lib = parse_library(kHead + "[x]\nname = x\n [y]\n");
  ASSERT_TRUE(lib);
  ASSERT_EQ(lib->presets.size(), 1u);
  MemoryStore store;
  const auto result = import_library(store, *lib, kApp);
  EXPECT_EQ(result.imported, 0u);
  EXPECT_THAT(result.skipped, ElementsAre("\u201Cx\u201D: line 2: expected `key = value`, found \"[y]\""));
}

TEST(Library, ExportWritesFoldersAndTrimmedTexts) {
  MemoryStore empty;
  // An empty store exports only the header and a count of 0; passing an app adds product and
  // version lines.
  EXPECT_EQ(export_library(empty, std::nullopt), std::make_pair(kHead, std::size_t{0}));
  EXPECT_EQ(export_library(empty, kApp).first, kHead + "product = Brontalune\nversion = 0.1.7\n");

  MemoryStore store;
  ASSERT_TRUE(store.write(presets::PresetPath::root("b"), "name = b\n\n  \t\n"));
  ASSERT_TRUE(store.write(presets::PresetPath::root("A"), "name = A"));
  ASSERT_TRUE(store.add_folder("Empty"));
  ASSERT_TRUE(store.write(presets::PresetPath::create("Keys", "EP"), "\nname = EP\n"));
  // The count is presets only; each section follows a blank line, trailing blank or whitespace
  // lines are trimmed, a leading newline is kept, and an empty folder is written as "[Empty/]".
  const auto [text, count] = export_library(store, std::nullopt);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(text, kHead +
                      "\n[A]\nname = A\n"
                      "\n[b]\nname = b\n"
                      "\n[Empty/]\n"
                      "\n[Keys/EP]\n\nname = EP\n");
}

TEST(Library, RoundTripRecreatesFoldersAndPresets) {
  MemoryStore source;
  ASSERT_TRUE(source.write(presets::PresetPath::root("Init"), preset("Init")));
  // A "#" inside a value and a bracketed preset name both survive the round trip.
  ASSERT_TRUE(source.write(presets::PresetPath::create("Pads", "Warm Pad"), preset("Warm Pad", "comment = soft # pad\n")));
  ASSERT_TRUE(source.write(presets::PresetPath::create("Pads", "[odd]"), preset("[odd]")));
  ASSERT_TRUE(source.add_folder("Later"));
  const auto [text, count] = export_library(source, kApp);
  ASSERT_EQ(count, 3u);

  auto lib = parse_library(text);
  ASSERT_TRUE(lib) << lib.error();
  MemoryStore target;
  const auto result = import_library(target, *lib, kApp);
  EXPECT_EQ(result.summary(), "Imported 3 presets");
  EXPECT_EQ(target.tree(), source.tree());
  for (const auto& folder : source.tree())
    for (const auto& name : folder.presets) {
      const auto path = presets::PresetPath::create(folder.name, name);
      EXPECT_EQ(target.read(path), source.read(path)) << path.display();
    }
}

TEST(Library, ClashingNamesAreNumberedNeverOverwritten) {
  MemoryStore store;
  ASSERT_TRUE(store.write(presets::PresetPath::create("Bass", "bass"), "name = old\n"));
  ASSERT_TRUE(store.write(presets::PresetPath::create("Bass", "Bass 2"), "name = old2\n"));
  ASSERT_TRUE(store.write(presets::PresetPath::root("Lead"), "name = lead\n"));
  // Folder names match ignoring case and names are trimmed, so both "Bass" sections clash with
  // "bass" and skip the taken "Bass 2", becoming Bass 3 and Bass 4; the second Solo becomes Solo
  // 2, three renames in all.
  auto lib = parse_library(kHead + "[BASS/Bass]\nname = a\n[bass/  Bass  ]\nname = b\n[Bass/Other]\nname = c\n" +
                           "[Solo]\nname = d\n[Solo]\nname = e\n");
  ASSERT_TRUE(lib);
  const auto result = import_library(store, *lib, kApp);
  EXPECT_EQ(result.imported, 5u);
  EXPECT_EQ(result.numbered, 3u);
  EXPECT_EQ(result.summary(), "Imported 5 presets (3 renamed)");
  EXPECT_EQ(store.read(presets::PresetPath::create("Bass", "bass")), "name = old\n");
  EXPECT_EQ(store.read(presets::PresetPath::create("Bass", "Bass 2")), "name = old2\n");
  EXPECT_EQ(store.read(presets::PresetPath::create("Bass", "Bass 3")), "name = a\n");
  EXPECT_EQ(store.read(presets::PresetPath::create("Bass", "Bass 4")), "name = b\n");
  EXPECT_EQ(store.read(presets::PresetPath::create("Bass", "Other")), "name = c\n");
  EXPECT_EQ(store.read(presets::PresetPath::root("Solo")), "name = d\n");
  EXPECT_EQ(store.read(presets::PresetPath::root("Solo 2")), "name = e\n");
  // No new folder is made for the differently cased spellings.
  EXPECT_FALSE(store.has_folder("BASS"));
  EXPECT_FALSE(store.has_folder("bass"));
}

TEST(Library, ManySameNamesStayFastAndDistinct) {
  std::string text = kHead;
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) text += "[x]\nname = x\n";
  auto lib = parse_library(text);
  ASSERT_TRUE(lib);
  MemoryStore store;
  const auto result = import_library(store, *lib, kApp);
  EXPECT_EQ(result.imported, std::size_t{kCount});
  EXPECT_EQ(result.numbered, std::size_t{kCount - 1});
  // 3000 copies of x become x, x 2 and so on up to x 3000, so 2999 of them are renamed.
  EXPECT_TRUE(store.exists(presets::PresetPath::root("x " + std::to_string(kCount))));
  EXPECT_EQ(store.tree().front().presets.size(), std::size_t{kCount});
}

TEST(Library, BadSectionsAreSkippedWithTheirReasons) {
  MemoryStore store;
  auto lib = parse_library(kHead +
                           "[/]\n[../]\n[Uncategorised/]\n"
                           "[../x]\nname = x\n"
                           "[a/b/c]\nname = x\n"
                           "[.hidden]\nname = x\n"
                           "[broken]\np0 = 1\n"
                           "[future]\nname = f\nversion = 0.2.0\n"
                           "[other]\nname = o\nproduct = Elsewhere\n"
                           "[fine]\nname = fine\n");
  ASSERT_TRUE(lib);
  const auto result = import_library(store, *lib, kApp);
  // Reasons come in section order, with folders shown as "folder" plus the name; "[a/b/c]" fails
  // on its name "b/c".
  EXPECT_THAT(result.skipped,
              ElementsAre("folder \u201C\u201D: a folder needs a name",
                          "folder \u201C..\u201D: \"..\" can't be a folder name (no / \\ : or leading dot)",
                          "folder \u201CUncategorised\u201D: \"Uncategorised\" is the root's name; choose another",
                          "\u201C../x\u201D: \"..\" can't be a folder name (no / \\ : or leading dot)",
                          "\u201Ca/b/c\u201D: \"b/c\" can't be a preset name (no / \\ : or leading dot)",
                          "\u201C.hidden\u201D: \".hidden\" can't be a preset name (no / \\ : or leading dot)",
                          "\u201Cbroken\u201D: no `name = ...` line",
                          "\u201Cfuture\u201D: it was made by Brontalune 0.2.0; this is 0.1.7, which reads 0.1.x",
                          "\u201Cother\u201D: it is a Elsewhere preset, not Brontalune"));
  EXPECT_EQ(result.imported, 1u);
  // The summary gives the count and only the first reason.
  EXPECT_EQ(result.summary(),
            "Imported 1 preset (9 skipped: folder \u201C\u201D: a folder needs a name)");
  // Only the root is in the tree, so no folder was created.
  EXPECT_EQ(store.tree().size(), 1u);  // no folder was made

  // Without a running product, versions and products are not checked.
  MemoryStore open;
  // Without an app, the future and other sections import as well: fine plus those two is 3.
  EXPECT_EQ(import_library(open, *lib, std::nullopt).imported, 3u);
}

TEST(Library, SummaryForms) {
  LibraryImport none;
  EXPECT_EQ(none.summary(), "Imported 0 presets");
  LibraryImport mixed{{"\u201Ca\u201D: first", "\u201Cb\u201D: second"}, 1, 1};
  // One preset takes the singular form; the skipped count comes with the first reason.
  EXPECT_EQ(mixed.summary(), "Imported 1 preset (1 renamed, 2 skipped: \u201Ca\u201D: first)");
}

TEST(Library, CheckLibraryTestsProductAndVersion) {
  Library lib;
  EXPECT_EQ(check_library(lib, kApp), std::nullopt);
  lib.product = "brontalune";
  lib.version = "0.1.0";
  // The product is compared ignoring case, and 0.1.0 is readable by 0.1.7.
  EXPECT_EQ(check_library(lib, kApp), std::nullopt);
  lib.product = "Other";
  EXPECT_THAT(check_library(lib, kApp).value_or(""), HasSubstr("it is a Other preset"));
  lib.product.reset();
  lib.version = "1.0.0";
  // A missing product is not checked, but version 1.0.0 falls outside 0.1.x.
  EXPECT_THAT(check_library(lib, kApp).value_or(""), HasSubstr("it was made by Brontalune 1.0.0"));
}

TEST(Library, FolderIndexJoinsFoldersIgnoringCase) {
  MemoryStore store;
  ASSERT_TRUE(store.add_folder("Pads"));
  std::vector<KnownFolder> known;
  known.push_back(KnownFolder{std::nullopt, {}, {}});
  known.push_back(KnownFolder{"Pads", {}, {}});
  // No name means the root at index 0; a name is trimmed and matched ignoring case.
  EXPECT_EQ(*folder_index(store, known, std::nullopt), 0u);
  EXPECT_EQ(*folder_index(store, known, std::string(" PADS ")), 1u);
  // An unknown name is appended to known and created in the store; a later lookup in a different
  // case finds that same entry.
  EXPECT_EQ(*folder_index(store, known, std::string(" Keys ")), 2u);
  EXPECT_EQ(known[2].name, "Keys");
  EXPECT_TRUE(store.has_folder("Keys"));
  EXPECT_EQ(*folder_index(store, known, std::string("keys")), 2u);
  // A name that cannot be a folder returns an error and is not added.
  EXPECT_EQ(folder_index(store, known, std::string("a:b")).error(),
            "\"a:b\" can't be a folder name (no / \\ : or leading dot)");
}

}  // namespace
}  // namespace quillframe::library
