/*
 * Tests DirStore, the preset store over a folder on disk, each against a fresh temporary tree
 * whose preset folder does not exist until a test or the store makes it. Small helpers read,
 * write, list and probe files directly, so each test checks the store's answers against what is
 * really on disk. The tests cover where the default folder lies, which files and folders are
 * listed, reads that refuse odd files, writes through a temporary, refusal of linked folders,
 * failing writes, read-only folders, renames, moves and folder management.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "quillframe-host-native/folder_store.h"

namespace quillframe::presets {
// Found by argument-dependent lookup, this lets gtest print a Folder as its name and presets in
// failure messages.
void PrintTo(const Folder& f, std::ostream* os) {
  *os << (f.name ? *f.name : "(root)") << ":";
  for (const auto& p : f.presets) *os << " [" << p << "]";
}
}  // namespace quillframe::presets

namespace quillframe_host_native::presets {
namespace {

using ::testing::HasSubstr;

// Empty on success, so an expectation can compare the exact error text.
std::string error_of(const Status& s) { return s ? "" : s.error(); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// lstat, so a link counts as present even when it dangles and is never followed.
bool there(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
// Sorted names without . and ..; a folder that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class DirStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dirstore-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    // Only the path is set; the folder stays uncreated so tests can see whether the store creates
    // it.
    base_ = top_ + "/data/Brontalune/presets";
  }
  // Write permission is restored first because one test leaves the preset folder at 0555, which
  // would stop rm from deleting its entries.
  void TearDown() override { std::system(("chmod -R u+w '" + top_ + "'; rm -rf '" + top_ + "'").c_str()); }
  void make_base() { ASSERT_EQ(std::system(("mkdir -p '" + base_ + "'").c_str()), 0); }

  std::string top_, base_;
};

TEST(DirStoreDefault, FolderFromTheEnvironment) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> base;
  };
  // XDG_DATA_HOME counts only when absolute; otherwise HOME plus .local/share is used, and without
  // an absolute HOME there is no store.
  const Case cases[] = {
      {"/data", "/home/u", "/data/Brontalune/presets"},
      {nullptr, "/home/u", "/home/u/.local/share/Brontalune/presets"},
      {"", "/home/u", "/home/u/.local/share/Brontalune/presets"},
      {"rel/dir", "/home/u", "/home/u/.local/share/Brontalune/presets"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {"rel", "home/u", std::nullopt},
  };
  for (const auto& c : cases) {
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    auto store = DirStore::default_for("Orvane Labs", "Brontalune");
    ASSERT_EQ(store.has_value(), c.base.has_value()) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    if (store) {
      EXPECT_EQ(store->base(), *c.base);
    }
  }
  old_xdg ? ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  old_home ? ::setenv("HOME", saved_home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(DirStoreTest, TreeAndReadCreateNothing) {
  DirStore s(base_);
  // A missing folder lists as just the empty root, and neither call creates any directory.
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {}}}));
  EXPECT_FALSE(s.read(PresetPath::root("X")));
  EXPECT_FALSE(there(top_ + "/data"));
}

TEST_F(DirStoreTest, ListsOnlyWhatTheStoreCanFindAgain) {
  make_base();
  for (const char* f : {"Warm Pad.preset", ".hidden.preset", "Lead.PRESET", "Bass.preset.bak", "notes.txt",
                        " Bass.preset", "tab\there.preset", "bad\xff.preset", ".preset", "b.preset", "A.preset"}) {
    put(base_ + "/" + f, "t");
  }
  ASSERT_EQ(::mkdir((base_ + "/dir.preset").c_str(), 0777), 0);
  put(top_ + "/elsewhere.txt", "linked");
  ASSERT_EQ(::symlink((top_ + "/elsewhere.txt").c_str(), (base_ + "/Linked.preset").c_str()), 0);
  for (const char* d : {"Pads", ".git", "Uncategorised", " Spaced", "Pads/Deeper"}) {
    ASSERT_EQ(::mkdir((base_ + "/" + d).c_str(), 0777), 0) << d;
  }
  put(base_ + "/Pads/Soft.preset", "s");
  put(base_ + "/Pads/Deeper/Hidden.preset", "h");
  ASSERT_EQ(::mkdir((top_ + "/outdir").c_str(), 0777), 0);
  ASSERT_EQ(::symlink((top_ + "/outdir").c_str(), (base_ + "/LinkDir").c_str()), 0);

  DirStore s(base_);
  // Listed are plain .preset files and the linked file, ordered ignoring case, plus direct
  // subfolders such as the folder dir.preset; left out are hidden names, other or differently
  // cased extensions, names with a leading blank, a tab or an invalid byte, the empty name, the
  // folder matching the root's name, nested folders and the linked folder.
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {"A", "b", "Linked", "Warm Pad"}}, {"dir.preset", {}}, {"Pads", {"Soft"}}}));
  // Names are trimmed before lookup, and the linked file is read through its link.
  EXPECT_EQ(s.read(PresetPath::root("  Warm Pad ")), "t");
  EXPECT_EQ(s.read(PresetPath::root("Linked")), "linked");
  EXPECT_FALSE(s.read(PresetPath::root("a/b")));
  // dir.preset is a directory, so no preset named dir exists.
  EXPECT_FALSE(s.read(PresetPath::root("dir")));
  // A listed name and its lookup agree: " Bass" is not listed, and deleting
  // the trimmed name finds no "Bass".
  EXPECT_EQ(error_of(s.remove(PresetPath::root(" Bass"))), "no preset \"Bass\"");
  EXPECT_TRUE(there(base_ + "/ Bass.preset"));
}

TEST_F(DirStoreTest, ReadRefusesWhatIsNotARegularFile) {
  make_base();
  ASSERT_EQ(::mkfifo((base_ + "/Pipe.preset").c_str(), 0666), 0);
  put(base_ + "/Latin1.preset", "caf\xe9");
  DirStore s(base_);
  const auto start = std::chrono::steady_clock::now();
  // A FIFO must be refused without blocking on open; the time limit catches a read that waits for
  // a writer.
  EXPECT_FALSE(s.read(PresetPath::root("Pipe")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Bytes that are not UTF-8 make the read fail, yet the file stays listed.
  EXPECT_FALSE(s.read(PresetPath::root("Latin1")));
  EXPECT_EQ(s.tree().front().presets, (std::vector<std::string>{"Latin1"}));
  // What is listed exists although it reads no text, so nothing replaces or
  // renames over it unasked.
  EXPECT_TRUE(s.exists(PresetPath::root(" Latin1 ")));
  EXPECT_FALSE(s.exists(PresetPath::root("Missing")));
  EXPECT_FALSE(s.exists(PresetPath::root("a/b")));
  ASSERT_TRUE(s.write(PresetPath::root("Other"), "o"));
  // The rename is refused, and the unreadable file keeps its bytes.
  EXPECT_EQ(error_of(s.rename(PresetPath::root("Other"), "Latin1")), "a preset called \"Latin1\" already exists");
  EXPECT_EQ(slurp(base_ + "/Latin1.preset"), "caf\xe9");
}

TEST_F(DirStoreTest, WriteCreatesReplacesAndLeavesNoTemporary) {
  DirStore s(base_);
  const std::string text = "# quillframe preset\nname = Warm Pad\n\xc3\xa9\n";
  // The write creates the missing preset and Pads folders and trims the folder name.
  ASSERT_TRUE(s.write(PresetPath::create(" Pads ", "Warm Pad"), text));
  EXPECT_EQ(slurp(base_ + "/Pads/Warm Pad.preset"), text);
  ASSERT_TRUE(s.write(PresetPath::create("Pads", "Warm Pad"), "second"));
  EXPECT_EQ(slurp(base_ + "/Pads/Warm Pad.preset"), "second");
  // Replacing leaves only the final file, so no temporary remains.
  EXPECT_EQ(entries(base_ + "/Pads"), (std::vector<std::string>{"Warm Pad.preset"}));
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {}}, {"Pads", {"Warm Pad"}}}));
  // Dot names and a name with an embedded NUL are refused, with the naming rule quoted in the
  // message.
  EXPECT_EQ(error_of(s.write(PresetPath::root(".."), "x")), "\"..\" can't be a preset name (no / \\ : or leading dot)");
  EXPECT_EQ(error_of(s.write(PresetPath::create("..", "x"), "x")),
            "\"..\" can't be a folder name (no / \\ : or leading dot)");
  EXPECT_EQ(error_of(s.write(PresetPath::root(std::string("a\0b", 3)), "x")),
            "\"" + std::string("a\0b", 3) + "\" can't be a preset name (no / \\ : or leading dot)");
}

TEST_F(DirStoreTest, WriteNeverFollowsAPlantedLinkOrLeavesTheFolder) {
  make_base();
  put(top_ + "/victim.txt", "keep");
  // A link planted at the temporary's name must not be written through: the linked file keeps its
  // text and the preset gets the new text.
  ASSERT_EQ(::symlink((top_ + "/victim.txt").c_str(), (base_ + "/.Warm Pad.preset.tmp").c_str()), 0);
  DirStore s(base_);
  ASSERT_TRUE(s.write(PresetPath::root("Warm Pad"), "new"));
  EXPECT_EQ(slurp(top_ + "/victim.txt"), "keep");
  EXPECT_EQ(slurp(base_ + "/Warm Pad.preset"), "new");

  // A named folder that is a link to elsewhere is refused for every change.
  ASSERT_EQ(::mkdir((top_ + "/outdir").c_str(), 0777), 0);
  ASSERT_EQ(::symlink((top_ + "/outdir").c_str(), (base_ + "/Out").c_str()), 0);
  // A linked folder counts as outside for a write and as not a folder for a move or removal;
  // nothing lands in or leaves its target.
  EXPECT_THAT(error_of(s.write(PresetPath::create("Out", "X"), "x")), HasSubstr("is outside the preset folder"));
  EXPECT_EQ(error_of(s.move_to(PresetPath::root("Warm Pad"), "Out")), "\"Out\" is not a folder");
  EXPECT_EQ(error_of(s.remove_folder("Out")), "\"Out\" is not a folder");
  EXPECT_EQ(entries(top_ + "/outdir"), std::vector<std::string>{});
  EXPECT_TRUE(there(top_ + "/outdir"));
}

TEST_F(DirStoreTest, FailedWriteKeepsTheOldFileAndNoTemporary) {
  DirStore s(base_);
  ASSERT_TRUE(s.write(PresetPath::root("Keep"), "old"));
  // A file-size limit makes the write fail the way a full disk does.
  struct rlimit old_limit;
  // A 4-byte file size limit makes the longer write fail; SIGXFSZ is ignored so the write returns
  // EFBIG, os error 27, instead of ending the process.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status written = s.write(PresetPath::root("Keep"), "much longer text");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_THAT(error_of(written), HasSubstr("(os error 27)"));
  // The error names the temporary, a hidden file beside the preset whose name begins with the
  // preset's file name.
  EXPECT_THAT(error_of(written), HasSubstr(base_ + "/.Keep.preset."));
  EXPECT_EQ(slurp(base_ + "/Keep.preset"), "old");
  // The old text survives and the temporary was removed.
  EXPECT_EQ(entries(base_), (std::vector<std::string>{"Keep.preset"}));

  // A replace that fails (a folder stands at the preset's file name) also
  // leaves no temporary behind.
  ASSERT_EQ(::mkdir((base_ + "/Dir.preset").c_str(), 0777), 0);
  put(base_ + "/Dir.preset/inside", "x");
  // Replacing a non-empty folder fails; the error names the target, and the folder and its
  // contents survive.
  EXPECT_THAT(error_of(s.write(PresetPath::root("Dir"), "text")), HasSubstr(base_ + "/Dir.preset: "));
  EXPECT_EQ(entries(base_), (std::vector<std::string>{"Dir.preset", "Keep.preset"}));
  EXPECT_EQ(slurp(base_ + "/Dir.preset/inside"), "x");
}

TEST_F(DirStoreTest, ReadOnlyFolderRefusesAndKeepsEverything) {
  DirStore s(base_);
  ASSERT_TRUE(s.write(PresetPath::root("Keep"), "old"));
  ASSERT_TRUE(s.add_folder("Pads"));
  ASSERT_EQ(::chmod(base_.c_str(), 0555), 0);
  // Permissions do not bind the superuser: a child that gives up root tries
  // the changes instead.
  const bool root = ::geteuid() == 0;
  if (root) {
    // The unprivileged child must still be able to reach the tree to try the changes.
    ASSERT_EQ(std::system(("chmod -R a+rX '" + top_ + "'").c_str()), 0);
  }
  // Without root, pid stays 0 and the same branch runs in this process, where EXPECT reports
  // directly.
  const pid_t pid = root ? ::fork() : 0;
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit code 3 marks a failed setuid and 1 a change that was not refused; the parent checks for
    // 0.
    if (root && ::setuid(65534) != 0) ::_exit(3);
    // Each change must fail with EACCES, os error 13, the message ending with the system's text.
    const bool refused =
        error_of(s.write(PresetPath::root("Keep"), "new")).ends_with("Permission denied (os error 13)") &&
        error_of(s.rename(PresetPath::root("Keep"), "Other")).ends_with("Permission denied (os error 13)") &&
        error_of(s.remove(PresetPath::root("Keep"))).ends_with("Permission denied (os error 13)") &&
        error_of(s.remove_folder("Pads")).ends_with("Permission denied (os error 13)");
    if (!root) {
      EXPECT_TRUE(refused);
    } else {
      ::_exit(refused ? 0 : 1);
    }
  } else {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  ::chmod(base_.c_str(), 0755);
  // With the folder writable again, the file and folder are unchanged.
  EXPECT_EQ(slurp(base_ + "/Keep.preset"), "old");
  EXPECT_EQ(entries(base_), (std::vector<std::string>{"Keep.preset", "Pads"}));
}

TEST_F(DirStoreTest, RenameAndMove) {
  DirStore s(base_);
  ASSERT_TRUE(s.write(PresetPath::root("Warm Pad"), "w"));
  ASSERT_TRUE(s.write(PresetPath::root("Other"), "o"));
  // Moving into a missing folder fails and leaves the preset in place.
  EXPECT_EQ(error_of(s.move_to(PresetPath::root("Warm Pad"), "Pads")), "no folder \"Pads\"");
  EXPECT_TRUE(there(base_ + "/Warm Pad.preset"));
  ASSERT_TRUE(s.add_folder("Pads"));
  // The target folder name is trimmed.
  ASSERT_TRUE(s.move_to(PresetPath::root("Warm Pad"), " Pads "));
  EXPECT_EQ(s.read(PresetPath::create("Pads", "Warm Pad")), "w");
  EXPECT_FALSE(there(base_ + "/Warm Pad.preset"));
  EXPECT_EQ(error_of(s.rename(PresetPath::create("Pads", "Ghost"), "X")), "no preset \"Pads/Ghost\"");
  EXPECT_EQ(error_of(s.rename(PresetPath::create("Pads", "Warm Pad"), "a:b")),
            "\"a:b\" can't be a preset name (no / \\ : or leading dot)");
  // Case-only rename on a file system that tells case apart.
  ASSERT_TRUE(s.rename(PresetPath::create("Pads", "Warm Pad"), "warm pad"));
  ASSERT_TRUE(s.write(PresetPath::create("Pads", "Warm Pad"), "w2"));
  // Once both names exist, a case-only rename would replace the other file, so it is refused and
  // both keep their text.
  EXPECT_EQ(error_of(s.rename(PresetPath::create("Pads", "Warm Pad"), "warm pad")),
            "a preset called \"Pads/warm pad\" already exists");
  EXPECT_EQ(s.read(PresetPath::create("Pads", "Warm Pad")), "w2");
  EXPECT_EQ(s.read(PresetPath::create("Pads", "warm pad")), "w");
  // nullopt moves the preset to the root, where it lists after Other, ignoring case.
  ASSERT_TRUE(s.move_to(PresetPath::create("Pads", "warm pad"), std::nullopt));
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {"Other", "warm pad"}}, {"Pads", {"Warm Pad"}}}));
}

TEST_F(DirStoreTest, Folders) {
  DirStore s(base_);
  ASSERT_TRUE(s.write(PresetPath::create("Pads", "Soft"), "s"));
  put(base_ + "/Pads/notes.txt", "n");
  put(base_ + "/File", "f");
  // A plain file or a folder already at the name blocks add_folder, and the name is trimmed before
  // the check.
  EXPECT_EQ(error_of(s.add_folder("File")), "a folder called \"File\" already exists");
  EXPECT_EQ(error_of(s.add_folder(" Pads")), "a folder called \"Pads\" already exists");
  EXPECT_EQ(error_of(s.remove_folder("File")), "\"File\" is not a folder");
  // Empty, dot and nested paths are not folders of the store and are reported as missing.
  for (const char* bad : {"", ".", "Nope", "Pads/..", "Pads/../Pads"}) {
    EXPECT_EQ(error_of(s.remove_folder(bad)), "no folder \"" + std::string(bad) + "\"");
  }
  // Only .. is reported as outside the preset folder.
  EXPECT_THAT(error_of(s.remove_folder("..")), HasSubstr("is outside the preset folder"));
  EXPECT_TRUE(there(base_ + "/Pads/Soft.preset"));

  ASSERT_TRUE(s.add_folder("Keys"));
  EXPECT_EQ(error_of(s.rename_folder("Pads", "Keys")), "a folder called \"Keys\" already exists");
  // A case-only rename must not replace a different folder that holds that name.
  ASSERT_TRUE(s.add_folder("PADS"));
  // A case-only rename onto another existing folder is refused, and the source keeps its presets.
  EXPECT_EQ(error_of(s.rename_folder("Pads", "PADS")), "a folder called \"PADS\" already exists");
  EXPECT_TRUE(there(base_ + "/Pads/Soft.preset"));
  ASSERT_TRUE(s.remove_folder("PADS"));
  ASSERT_TRUE(s.rename_folder("Pads", " PADS "));
  EXPECT_EQ(s.read(PresetPath::create("PADS", "Soft")), "s");
  EXPECT_EQ(error_of(s.rename_folder("Nope", "X")), "no folder \"Nope\"");
  // The root's name is reserved ignoring case.
  EXPECT_EQ(error_of(s.rename_folder("PADS", "uncategorised")), "\"uncategorised\" is the root's name; choose another");

  // Removal deletes a folder that still holds a preset and another file.
  ASSERT_TRUE(s.remove_folder("PADS"));
  EXPECT_FALSE(there(base_ + "/PADS"));
  EXPECT_EQ(s.tree(), (std::vector<Folder>{{std::nullopt, {}}, {"Keys", {}}}));
}

TEST_F(DirStoreTest, CreateFolderOnDisk) {
  DirStore s(base_);
  ASSERT_TRUE(s.add_folder("New Folder"));
  ASSERT_TRUE(s.add_folder("new folder 2"));
  // With New Folder and new folder 2 taken, matched ignoring case, the next free name is New
  // Folder 3.
  EXPECT_EQ(*s.create_folder(), "New Folder 3");
  EXPECT_TRUE(there(base_ + "/New Folder 3"));
}

}  // namespace
}  // namespace quillframe_host_native::presets
