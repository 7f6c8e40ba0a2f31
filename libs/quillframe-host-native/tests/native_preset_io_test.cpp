/*
 * Exercises NativePresetIo, which keeps at most one file dialog open through a DialogService. When
 * take_event polls it, it turns the dialog's outcome into an IoEvent: imported text, an exported
 * file name or a message. A scripted FakeService and FakeDialog stand in for the desktop; the test
 * sets Script::outcome to end the open dialog and reads Script::alive to see whether
 * NativePresetIo still holds it. Real files are read and written in a fresh temporary directory
 * per test, and the request builders and display_name are checked directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quillframe-host-native/native_preset_io.h"

namespace quillframe_host_native::preset_io {
namespace {

namespace fs = std::filesystem;
using dialog::DialogOutcome;
using dialog::DialogRequest;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Dialogs the test ends by hand.
struct Script {
  std::vector<DialogRequest> started;
  std::optional<DialogOutcome> outcome;  // what the open dialog gives, once set
  int alive = 0;                         // dialogs not yet dropped
};

// Counts itself alive from construction to destruction and reports the script's outcome on every
// poll once it is set.
class FakeDialog final : public dialog::PendingDialog {
 public:
  explicit FakeDialog(Script& s) : s_(s) { ++s_.alive; }
  ~FakeDialog() override { --s_.alive; }
  std::optional<DialogOutcome> poll() override { return s_.outcome; }

 private:
  Script& s_;
};

class FakeService final : public dialog::DialogService {
 public:
  explicit FakeService(Script& s) : s_(s) {}
  std::unique_ptr<dialog::PendingDialog> start(const DialogRequest& r) override {
    s_.started.push_back(r);
    // Each new dialog starts pending, so an outcome left from an earlier dialog in the same test
    // is not reused.
    s_.outcome.reset();
    return std::make_unique<FakeDialog>(s_);
  }

 private:
  Script& s_;
};

struct Window final : DialogParent {
  // Window id the requests must carry as their parent.
  std::uint32_t x11_window() const override { return 0x2a; }
};

std::string slurp(const fs::path& p) {
  std::stringstream ss;
  // Binary mode keeps bytes exactly as written, so a CR or invalid UTF-8 in a file would show.
  ss << std::ifstream(p, std::ios::binary).rdbuf();
  return ss.str();
}

// Flattens an event to one string so each case compares with a single EXPECT_EQ.
std::string describe(const std::optional<IoEvent>& e) {
  if (!e) return "none";
  if (auto* i = std::get_if<IoEvent::Imported>(&e->event)) return "imported " + i->text;
  if (auto* x = std::get_if<IoEvent::Exported>(&e->event)) return "exported " + x->file_name;
  return "message " + std::get<IoEvent::Message>(e->event).text;
}

class NativePresetIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/native-io-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An empty name gives the directory itself, which the import and export cases use to provoke an
  // error.
  DialogOutcome chosen(const std::string& name) { return {DialogOutcome::Kind::Chosen, (dir_ / name).string(), {}}; }

  // script_ is declared before io_, so it is built first and destroyed last; FakeDialog's
  // destructor touches it when io_ drops an open dialog.
  Script script_;
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  NativePresetIo io_{window_, std::make_unique<FakeService>(script_)};
  fs::path dir_;
};

TEST_F(NativePresetIoTest, DialogsFollowTheRequest) {
  struct Case {
    std::string name;
    std::string title, filter;
    std::vector<std::string> extensions;
  };
  // Only a lower-case .presetbank extension after a non-empty stem asks for a library:
  // "LOUD.PRESETBANK" and ".presetbank" get the single-preset dialog, and "a.b.presetbank" goes by
  // its last extension.
  const Case cases[] = {
      {"User presets.presetbank", "Export User Presets", "Preset library", {"presetbank"}},
      {"Warm Pad.preset", "Export Preset", "Preset", {"preset"}},
      {"LOUD.PRESETBANK", "Export Preset", "Preset", {"preset"}},
      {".presetbank", "Export Preset", "Preset", {"preset"}},
      {"a.b.presetbank", "Export User Presets", "Preset library", {"presetbank"}},
  };
  for (const auto& c : cases) {
    const DialogRequest r = export_dialog(c.name, 7);
    EXPECT_EQ(r.kind, DialogRequest::Kind::Save);
    EXPECT_EQ(r.title, c.title) << c.name;
    EXPECT_EQ(r.filter.name, c.filter) << c.name;
    EXPECT_EQ(r.filter.extensions, c.extensions) << c.name;
    EXPECT_EQ(r.proposed_name, c.name);
    EXPECT_EQ(r.parent, 7u);
  }
  const DialogRequest open = import_dialog(0);
  EXPECT_EQ(open.kind, DialogRequest::Kind::Open);
  EXPECT_EQ(open.title, "Import Presets");
  EXPECT_EQ(open.filter.name, "Preset or library");
  EXPECT_THAT(open.filter.extensions, ElementsAre("preset", "presetbank"));
  EXPECT_EQ(open.proposed_name, std::nullopt);
}

TEST_F(NativePresetIoTest, OneDialogAtATimeAndCancelLeavesNoTrace) {
  // While the first dialog is open, the second export and the import start nothing.
  io_.export_file("A.preset", "name = A\n");
  io_.export_file("B.preset", "name = B\n");
  io_.import_file();
  ASSERT_EQ(script_.started.size(), 1u);
  EXPECT_EQ(script_.started[0].parent, 0x2au);
  EXPECT_EQ(io_.debug_text(), "NativePresetIo { open: true, events: 0 }");
  EXPECT_EQ(describe(io_.take_event()), "none");  // still open

  // Cancelling gives no event but still ends and drops the dialog, after which a new one can
  // start.
  script_.outcome = DialogOutcome{DialogOutcome::Kind::Cancelled, {}, {}};
  EXPECT_EQ(describe(io_.take_event()), "none");
  EXPECT_EQ(script_.alive, 0);
  EXPECT_EQ(io_.debug_text(), "NativePresetIo { open: false, events: 0 }");
  io_.import_file();
  EXPECT_EQ(script_.started.size(), 2u);
  EXPECT_EQ(script_.started[1].title, "Import Presets");
}

TEST_F(NativePresetIoTest, ImportReadsTheChosenFile) {
  std::ofstream(dir_ / "a.preset") << "name = A\n";
  // The byte written here is not valid UTF-8, so the import is refused rather than read.
  std::ofstream(dir_ / "latin1.preset") << "name = S\xF8t\n";
  const struct {
    std::string file;
    std::string event;
  } cases[] = {
      {"a.preset", "imported name = A\n"},
      {"latin1.preset", "message Couldn't import: the file isn't UTF-8 text"},
      {"", "message Couldn't import: Is a directory"},
      {"gone.preset", "message Couldn't import: No such file or directory"},
  };
  for (const auto& c : cases) {
    // Each round starts a dialog, chooses a file and expects exactly one event, then none.
    io_.import_file();
    script_.outcome = chosen(c.file);
    EXPECT_EQ(describe(io_.take_event()), c.event) << c.file;
    EXPECT_EQ(describe(io_.take_event()), "none");
  }
}

TEST_F(NativePresetIoTest, ExportWritesAndReplacesTheChosenFile) {
  io_.export_file("Pad.preset", "name = Pad\n");
  script_.outcome = chosen("Pad.preset");
  EXPECT_EQ(describe(io_.take_event()), "exported Pad.preset");
  EXPECT_EQ(slurp(dir_ / "Pad.preset"), "name = Pad\n");

  ::chmod((dir_ / "Pad.preset").c_str(), 0640);
  io_.export_file("Pad.preset", "name = Pad 2\n");
  script_.outcome = chosen("Pad.preset");
  EXPECT_EQ(describe(io_.take_event()), "exported Pad.preset");
  EXPECT_EQ(slurp(dir_ / "Pad.preset"), "name = Pad 2\n");
  EXPECT_EQ(fs::status(dir_ / "Pad.preset").permissions(), fs::perms(0640));

  io_.export_file("x.preset", "name = x\n");
  // A file name that is not UTF-8 is still exported; the reported name has the bad byte replaced.
  script_.outcome = DialogOutcome{DialogOutcome::Kind::Chosen, (dir_ / "caf\xE9.preset").string(), {}};
  EXPECT_EQ(describe(io_.take_event()), "exported caf\xEF\xBF\xBD.preset");

  io_.export_file("x.preset", "name = x\n");
  script_.outcome = chosen("missing/x.preset");
  EXPECT_EQ(describe(io_.take_event()), "message Couldn't export: No such file or directory");
  io_.export_file("x.preset", "name = x\n");
  script_.outcome = chosen("");
  EXPECT_EQ(describe(io_.take_event()), "message Couldn't export: Is a directory");
}

TEST_F(NativePresetIoTest, FailedExportKeepsTheOldFile) {
  std::ofstream(dir_ / "Keep.preset") << "name = old\n";
  // A file size limit makes the write of the new text fail half way.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit;
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // 16 bytes is far below the 1000 written, so the write fails part way.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  io_.export_file("Keep.preset", std::string(1000, 'x'));
  script_.outcome = chosen("Keep.preset");
  // The write happens inside take_event, so the event must be taken before the limit and handler
  // are put back.
  const std::string event = describe(io_.take_event());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(event, "message Couldn't export: File too large");
  EXPECT_EQ(slurp(dir_ / "Keep.preset"), "name = old\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  EXPECT_THAT(left, ElementsAre("Keep.preset"));  // no temporary file stays behind
}

TEST_F(NativePresetIoTest, BrokenOrMissingDialogsSayWhy) {
  io_.export_file("a.preset", "t");
  // The dialog's own reason follows the "Couldn't export: " or "Couldn't import: " prefix.
  script_.outcome = DialogOutcome{DialogOutcome::Kind::Unavailable, {}, "no file dialog is available"};
  EXPECT_EQ(describe(io_.take_event()), "message Couldn't export: no file dialog is available");
  io_.import_file();
  script_.outcome = DialogOutcome{DialogOutcome::Kind::Failed, {}, "the file dialog ended unexpectedly"};
  EXPECT_EQ(describe(io_.take_event()), "message Couldn't import: the file dialog ended unexpectedly");
}

TEST_F(NativePresetIoTest, DroppingTheServiceDropsTheOpenDialogUnwritten) {
  {
    NativePresetIo io(window_, std::make_unique<FakeService>(script_));
    io.export_file("Pad.preset", "name = Pad\n");
    EXPECT_EQ(script_.alive, 1);
    // The outcome is set but never polled; destroying io drops the dialog without acting on it.
    script_.outcome = chosen("Pad.preset");
  }
  EXPECT_EQ(script_.alive, 0);
  EXPECT_FALSE(fs::exists(dir_ / "Pad.preset"));

  // A window that went away gives later dialogs no parent.
  window_.reset();
  // After the test lets go of its window, requests carry parent 0.
  io_.import_file();
  EXPECT_EQ(script_.started.back().parent, 0u);
}

TEST(DisplayName, LastComponentOrWholePath) {
  EXPECT_EQ(display_name("/home/u/Pad.preset"), "Pad.preset");
  EXPECT_EQ(display_name("/home/u/dir/"), "dir");
  // The root and a path ending in ".." come back whole, while a trailing slash is skipped before
  // taking the last component.
  EXPECT_EQ(display_name("/"), "/");
  EXPECT_EQ(display_name("/a/.."), "/a/..");
}

}  // namespace
}  // namespace quillframe_host_native::preset_io
