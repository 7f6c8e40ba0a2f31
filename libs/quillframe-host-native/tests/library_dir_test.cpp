// Preset libraries through the folder store: what lands on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quillframe-host-native/folder_store.h"
#include "quillframe/library.h"

namespace quillframe_host_native::presets {
namespace {

namespace lib = quillframe::library;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Application name and version handed to both export and import.
const lib::AppVersion kApp{"Brontalune", "0.1.7"};

struct Stored {
  const char* folder;  // empty: the root
  const char* name;
  const char* text;
};
// Texts chosen to test what the round trip keeps: a header comment, trailing blank lines, a
// leading empty line, a repeated key, a CRLF line end, a non-ASCII name and brackets in a name.
const Stored kPresets[] = {
    {"", "Init", "# quillframe preset\nformat = 1\nname = Init\np0 = 0.5  # Volume\n"},
    {"", "b", "name = b\n\n  \n"},
    {"Bass", "Sub", "\nname = Sub\ncomment = deep # low\np3 = -1\np3 = 2\n"},
    {"Bass", "Søt Bass", "name = Søt Bass\r\np7 = 1e3\n"},
    {"Pads", "Warm [Pad]", "name = Warm [Pad]\n"},
};
quillframe::presets::PresetPath path_of(const Stored& s) {
  // An empty folder string means the root, given as no folder.
  return quillframe::presets::PresetPath::create(*s.folder ? std::optional<std::string>(s.folder) : std::nullopt, s.name);
}

// Every file and folder under `dir`, relative to it, sorted.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
  // Sorted so two trees compare equal whatever order the directory iterator walks them in.
  std::sort(out.begin(), out.end());
  return out;
}

class LibraryDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp makes a fresh directory per test and writes its name into the template.
    char tmpl[] = "/tmp/library-dir-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    fs::create_directories(top_ / "data");
  }
  void TearDown() override { fs::remove_all(top_); }

  fs::path top_;
};

TEST_F(LibraryDirTest, ExportAndReimportRecreateTheFolder) {
  DirStore source((top_ / "a" / "presets").string());
  for (const auto& s : kPresets) ASSERT_TRUE(source.write(path_of(s), s.text));
  // A folder with no presets must still come back after import; it adds nothing to the exported
  // count.
  ASSERT_TRUE(source.add_folder("Empty"));
  const auto [text, count] = lib::export_library(source, kApp);
  ASSERT_EQ(count, std::size(kPresets));

  auto library = lib::parse_library(text);
  ASSERT_TRUE(library) << library.error();
  DirStore target((top_ / "b" / "presets").string());
  EXPECT_EQ(lib::import_library(target, *library, kApp).summary(),
            "Imported " + std::to_string(count) + " presets");
  EXPECT_EQ(target.tree(), source.tree());
  EXPECT_EQ(listing(top_ / "b" / "presets"), listing(top_ / "a" / "presets"));
  for (const auto& s : kPresets) {
    // Stored texts come back apart from empty lines at their start, white
    // space at their end and "\r" before line ends.
    std::string want(s.text);
    std::erase(want, '\r');
    want.erase(0, want.find_first_not_of('\n'));
    // For "b", the text "name = b\n\n  \n" is cut back to "name = b" and one "\n" is added, giving
    // "name = b\n"; for "Sub" the leading "\n" goes as well.
    want.erase(want.find_last_not_of("\n ") + 1);
    EXPECT_EQ(target.read(path_of(s)), want + "\n") << s.name;
  }

  // Importing the same library again numbers every preset and overwrites nothing.
  const auto again = lib::import_library(target, *library, kApp);
  // Every name already exists, so each preset lands under a numbered name such as "Søt Bass 2",
  // with the same normalised text.
  EXPECT_EQ(again.imported, count);
  EXPECT_EQ(again.numbered, count);
  EXPECT_EQ(target.read(quillframe::presets::PresetPath::create("Bass", "Søt Bass 2")), "name = Søt Bass\np7 = 1e3\n");
}

TEST_F(LibraryDirTest, HostileSectionsTouchNothingOutsideThePresetFolder) {
  fs::create_directories(top_ / "data" / "presets");
  // A preset beside the store's folder, whose content must be unchanged afterwards.
  std::ofstream(top_ / "data" / "x.preset") << "name = keep\n";
  DirStore store((top_ / "data" / "presets").string());

  std::string text = "# quillframe preset library\nlibrary = 1\n[../]\n[..//]\n[/]\n";
  // The three sections above plus these seven make the ten skipped below; none of them may create
  // or overwrite a file, including the one next to the store's folder.
  for (const char* path : {"../x", "a/b/c", "/etc/passwd", "..", "./x", "a\\..\\b", "x\x01y"})
    text += "[" + std::string(path) + "]\nname = evil\n";
  auto library = lib::parse_library(text);
  ASSERT_TRUE(library) << library.error();
  const auto result = lib::import_library(store, *library, kApp);
  EXPECT_EQ(result.imported, 0u);
  EXPECT_EQ(result.skipped.size(), 10u);
  EXPECT_THAT(listing(top_ / "data"), ElementsAre("presets", "x.preset"));
  std::stringstream kept;
  kept << std::ifstream(top_ / "data" / "x.preset").rdbuf();
  EXPECT_EQ(kept.str(), "name = keep\n");
}

TEST_F(LibraryDirTest, HugeNumbersOfBadSectionsAreEachSkipped) {
  DirStore store((top_ / "data" / "presets").string());
  std::string text = "# quillframe preset library\nlibrary = 1\n";
  constexpr std::size_t kSections = 20000;
  // Each round adds a section whose name climbs out of the folder and a bare numbered section with
  // no keys; both are skipped, hence twice kSections.
  for (std::size_t i = 0; i < kSections; ++i) text += "[../" + std::to_string(i) + "]\nname = x\n[" + std::to_string(i) + "]\n";
  auto library = lib::parse_library(text);
  ASSERT_TRUE(library);
  const auto result = lib::import_library(store, *library, kApp);
  EXPECT_EQ(result.imported, 0u);
  EXPECT_EQ(result.skipped.size(), 2 * kSections);
  // The summary gives the total skipped and only the first reason.
  EXPECT_EQ(result.summary(),
            "Imported 0 presets (40000 skipped: \u201C../0\u201D: \"..\" can't be a folder name (no / \\ : or leading dot))");
  // With nothing imported, the store's folder is never created.
  EXPECT_FALSE(fs::exists(top_ / "data" / "presets"));
}

}  // namespace
}  // namespace quillframe_host_native::presets
