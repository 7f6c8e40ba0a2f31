/*
 * Tests the file dialog layer: URI-to-path decoding and zenity argument building as plain
 * functions, then the service from desktop_dialogs run against the recording zenity script from
 * dialog_env.h. Each service test starts a dialog, polls it to its outcome with wait_for, and
 * reads back the arguments, process id and descriptor check that the script recorded. The last
 * test runs NativePresetIo's export and import through the same script.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include "dialog_env.h"
#include "quillframe-host-native/native_preset_io.h"

namespace quillframe_host_native::dialog {
namespace {

using namespace std::chrono_literals;
using testing::EnvVar;
using testing::StandIn;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Only a file scheme in any letter case, with an empty or localhost host, no query and well-formed
// percent escapes, yields a path; a NUL byte, raw or as %00, rejects the URI.
TEST(FileDialog, OnlyLocalFileUrisGiveAPath) {
  const struct {
    std::string_view uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/u/Warm%20Pad.preset", "/home/u/Warm Pad.preset"},
      {std::string_view("file:///tmp/a\0b", 16), std::nullopt},
      {"file://localhost/tmp/a.preset", "/tmp/a.preset"},
      {"FILE:///tmp/%C3%B8.preset", "/tmp/\xC3\xB8.preset"},
      {"file:///tmp/100%25", "/tmp/100%"},
      {"file://evil.example/share/x.preset", std::nullopt},
      {"http://example.com/x.preset", std::nullopt},
      {"/tmp/x.preset", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%zz", std::nullopt},
      {"file:///tmp/a.preset?x=1", std::nullopt},
      {"file://", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(path_from_uri(c.uri), c.path) << c.uri;
}

TEST(FileDialog, ZenityGetsOneArgumentPerOption) {
  // Each option is its own argument, so the shell syntax in the proposed name reaches zenity
  // unchanged, while the expected filename lacks the name's slash and its escaped bytes.
  auto save = testing::save_request("a/b\x01\x7f\xC2\x85 $(rm -rf ~) `id`;.preset");
  EXPECT_THAT(zenity_arguments(save),
              ElementsAre("zenity", "--file-selection", "--title=Export Preset", "--save", "--confirm-overwrite",
                          "--filename=ab $(rm -rf ~) `id`;.preset", "--file-filter=Preset | *.preset"));
  EXPECT_THAT(zenity_arguments(testing::open_request()),
              ElementsAre("zenity", "--file-selection", "--title=Import Presets",
                          "--file-filter=Preset or library | *.preset *.presetbank"));
  EXPECT_EQ(portal_parent(0x2a), "x11:2a");
  EXPECT_EQ(portal_parent(0), "");
  EXPECT_EQ(safe_file_name("S\xC3\xB8t \xC2\xA0" "Bass"), "S\xC3\xB8t \xC2\xA0" "Bass");  // not a control
}

// Without a session bus the dialogs go straight to zenity.
class ZenityTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the bus variables are cleared and the script is
  // first on PATH before the service is created, and all are restored after it is destroyed.
  EnvVar bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  EnvVar runtime_{"XDG_RUNTIME_DIR", std::nullopt};
  StandIn zenity_;
  std::unique_ptr<DialogService> service_ = desktop_dialogs(2000);
};

TEST_F(ZenityTest, HostileNamesReachZenityInertAndTheAnswerComesBack) {
  const std::string marker = (zenity_.dir() / "pwned").string();
  zenity_.mode("answer", "/home/u/My Pad.preset");
  auto d = service_->start(testing::save_request("$(touch " + marker + ")`touch " + marker + "`;touch x"));
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Chosen);
  EXPECT_EQ(outcome->path, "/home/u/My Pad.preset");
  const auto args = zenity_.args();
  ASSERT_GE(args.size(), 5u);
  std::string flat = marker;  // the name loses its "/"
  std::erase(flat, '/');
  EXPECT_EQ(args[4], "--filename=$(touch " + flat + ")`touch " + flat + "`;touch x");
  // The marker file would exist only if a shell had run the command substitutions in the name.
  EXPECT_FALSE(fs::exists(marker));
  // The script records whether descriptor kProbeFd was open in it; clean means the dialog program
  // did not inherit it.
  EXPECT_EQ(zenity_.fd_check(), "clean");
}

TEST_F(ZenityTest, CancelDeathAndAbsenceAreTold) {
  const struct {
    const char* mode;
    DialogOutcome::Kind kind;
    const char* reason;
  } cases[] = {
      {"cancel", DialogOutcome::Kind::Cancelled, ""},
      {"die", DialogOutcome::Kind::Failed, "the file dialog ended unexpectedly"},
      {"other", DialogOutcome::Kind::Failed, "the file dialog ended unexpectedly"},
  };
  for (const auto& c : cases) {
    // The script exits 1 on cancel, kills itself on die and exits 3 on an unknown mode; only exit
    // 1 is reported as a cancel.
    zenity_.mode(c.mode);
    auto d = service_->start(testing::open_request());
    const auto outcome = testing::wait_for(*d);
    ASSERT_TRUE(outcome) << c.mode;
    EXPECT_EQ(outcome->kind, c.kind) << c.mode;
    EXPECT_EQ(outcome->reason, c.reason) << c.mode;
  }
  // An answer that is not an absolute path is reported as a failure, not a choice.
  zenity_.mode("answer", "relative/path.preset");
  auto odd = service_->start(testing::open_request());
  EXPECT_EQ(testing::wait_for(*odd)->kind, DialogOutcome::Kind::Failed);

  zenity_.remove();
  auto none = service_->start(testing::open_request());
  const auto outcome = testing::wait_for(*none);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Unavailable);
  EXPECT_EQ(outcome->reason, "no file dialog is available (it needs the desktop portal or zenity)");
}

TEST_F(ZenityTest, DroppingAnOpenDialogEndsTheProgramAndJoins) {
  zenity_.mode("hang");
  auto d = service_->start(testing::open_request());
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (zenity_.pid() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  const pid_t pid = zenity_.pid();
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(d->poll());
  const auto start = std::chrono::steady_clock::now();
  // The script would sleep 30 s; dropping the handle must end it well within 3 s.
  d.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // kill with signal 0 still succeeds on a zombie, so its failure shows the process was also
  // reaped.
  EXPECT_NE(::kill(pid, 0), 0);  // gone and reaped
}

TEST_F(ZenityTest, PresetIoExportsAndImportsThroughTheDialogs) {
  preset_io::NativePresetIo io({}, desktop_dialogs(2000));
  auto next_event = [&] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (auto e = io.take_event()) return e;
      std::this_thread::sleep_for(5ms);
    }
    return std::optional<quillframe::presets::IoEvent>();
  };
  const std::string target = (zenity_.dir() / "out.preset").string();
  zenity_.mode("answer", target);
  io.export_file("$(reboot).preset", "name = $(reboot)\n");
  auto e = next_event();
  ASSERT_TRUE(e);
  // The event carries the last component of the chosen path.
  EXPECT_EQ(std::get<quillframe::presets::IoEvent::Exported>(e->event).file_name, "out.preset");
  EXPECT_EQ(zenity_.args()[4], "--filename=$(reboot).preset");

  // The script still answers the exported file's path, so the import reads back exactly the text
  // just written.
  io.import_file();
  e = next_event();
  ASSERT_TRUE(e);
  EXPECT_EQ(std::get<quillframe::presets::IoEvent::Imported>(e->event).text, "name = $(reboot)\n");

  zenity_.remove();
  io.import_file();
  e = next_event();
  ASSERT_TRUE(e);
  EXPECT_EQ(std::get<quillframe::presets::IoEvent::Message>(e->event).text,
            "Couldn't import: no file dialog is available (it needs the desktop portal or zenity)");
}

}  // namespace
}  // namespace quillframe_host_native::dialog
