/*
 * Tests the checks made on preset imports: which file names count as presets, the texts of import
 * and export failures, and how read_import_file either reads a file whole or refuses it with a
 * short reason. The ReadImportFile fixture makes a fresh temporary folder for each test, writes
 * files into it and removes it afterwards. Dropped files go through import_drop, which reports the
 * same reasons in the preset status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "quillframe/preset_io.h"
#include "quillframe/presets.h"

namespace quillframe::presets {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

// A name counts when it ends in .preset or .presetbank, compared without regard to case. A bare
// .preset counts, but a further suffix or a plural does not.
TEST(PresetIo, ImportFileNamesEndInEitherExtensionInAnyCase) {
  const struct {
    const char* name;
    bool import;
  } cases[] = {
      {"Bass.preset", true},         {"All.PRESETBANK", true},     {".preset", true},
      {"x.PreSet", true},            {"bank.presetbaN\xE2\x84\xAA", true},  // Kelvin sign lower-cases to k
      {"Bass.preset.txt", false},    {"Bass.presets", false},      {"Bass", false},
      {"preset", false},             {"Bass.presetbank.bak", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_import_file(c.name), c.import) << c.name;
}

TEST(PresetIo, FailureTexts) {
  EXPECT_EQ(import_failed("No such file or directory"), "Couldn't import: No such file or directory");
  EXPECT_EQ(export_failed("Permission denied"), "Couldn't export: Permission denied");
}

class ReadImportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/preset-io-XXXXXX";
    // mkdtemp replaces the X's in place with a unique name, so the buffer itself becomes the
    // folder path.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string put(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the bytes exactly as given, so a \r\n pair reaches the reader unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string error_of(const std::string& path) {
    auto r = read_import_file(path);
    // An empty string means the read succeeded, which none of the refusal cases below expect.
    return r ? "" : r.error();
  }
  fs::path dir_;
};

TEST_F(ReadImportFile, ReadsRegularUtf8FilesWhole) {
  // The CRLF pair, a two-byte UTF-8 letter and 40000 bytes of padding must all come back byte for
  // byte. An empty file reads as an empty string, not as an error.
  const std::string text = "name = S\xC3\xB8t\r\np0 = 1\n" + std::string(40000, 'x');
  auto r = read_import_file(put("a.preset", text));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, text);
  EXPECT_EQ(*read_import_file(put("empty.preset", "")), "");
}

TEST_F(ReadImportFile, RefusesWhatIsNotASmallTextFile) {
  EXPECT_EQ(error_of((dir_ / "missing.preset").string()), "No such file or directory");
  EXPECT_EQ(error_of(dir_.string()), "Is a directory");
  // Byte F8 standing alone is not valid UTF-8.
  EXPECT_EQ(error_of(put("latin1.preset", "name = S\xF8t\n")), "the file isn't UTF-8 text");
  const std::string fifo = (dir_ / "pipe.preset").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(error_of(fifo), "it isn't a regular file");  // and does not wait for a writer
  const std::string big = put("big.presetbank", "");
  // kMaxImportBytes is itself the limit: one byte over is refused, and a file of exactly that size
  // is read.
  fs::resize_file(big, kMaxImportBytes + 1);
  EXPECT_EQ(error_of(big), "the file is larger than 16 MiB");
  fs::resize_file(big, kMaxImportBytes);
  EXPECT_EQ(read_import_file(big)->size(), kMaxImportBytes);  // zeros are valid UTF-8
}

TEST_F(ReadImportFile, DroppedFilesAreReadWithTheSameChecks) {
  const std::string fifo = (dir_ / "pipe.preset").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string latin1 = put("latin1.preset", "name = S\xF8t\n");
  quillframe::test::Editor e;
  namespace in = quillframe_core::input;
  // import_drop returns true once it has taken a preset file, even when reading it fails. The
  // reason then shows in the status after the "Couldn't import" prefix.
  EXPECT_TRUE(editor::presets::import_drop(e.state, in::DroppedFiles{{fifo}}));  // does not wait for a writer
  EXPECT_EQ(e.state.presets().status, "Couldn't import: it isn't a regular file");
  EXPECT_TRUE(editor::presets::import_drop(e.state, in::DroppedFiles{{latin1}}));
  EXPECT_EQ(e.state.presets().status, "Couldn't import: the file isn't UTF-8 text");
}

}  // namespace
}  // namespace quillframe::presets
