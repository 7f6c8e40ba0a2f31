// The portal dialogs against a real session bus started here, with a small
// FileChooser service of the test's own on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "dialog_env.h"
#include "quillframe-host-native/file_dialog_dbus.h"

// The current environment, handed to posix_spawn so the daemon inherits it.
extern char** environ;

namespace quillframe_host_native::dialog {
namespace {

using namespace std::chrono_literals;
using testing::EnvVar;
using testing::StandIn;
using ::testing::Contains;
using ::testing::IsSupersetOf;
namespace fs = std::filesystem;

// A session bus listening on a fresh socket under /tmp, with a policy open enough for the fake to
// own the portal's well-known name and for any connection to send anywhere.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Looks for an executable dbus-daemon in three usual places; without one the whole suite is
// skipped.
std::optional<std::string> find_daemon() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string p = std::string(dir) + "/dbus-daemon";
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// A private session bus for the tests of this file; no service activation.
class TestBus {
 public:
  // Spawns dbus-daemon with the config above and succeeds once it prints a non-empty address as
  // its first stdout line.
  bool start(const std::string& dir) {
    const auto daemon = find_daemon();
    if (!daemon) return false;
    const std::string config = dir + "/bus.conf";
    std::ofstream(config) << kConfig;
    int out[2];
    // O_CLOEXEC keeps the pipe ends out of the child apart from the write end that dup2 places on
    // its stdout.
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::string config_arg = "--config-file=" + config;
    std::vector<char*> argv{const_cast<char*>(daemon->c_str()), const_cast<char*>(config_arg.c_str()),
                            const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
    const int rc = ::posix_spawn(&pid_, daemon->c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      return false;
    }
    // The parent closed its write end above, so if the daemon exits without printing, read sees
    // end of file instead of blocking.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    address_ = line;
    return !address_.empty();
  }
  // Stops and reaps the daemon if one was spawned.
  ~TestBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

// What the fake recorded of the last OpenFile or SaveFile call: its arguments, every option key,
// the handle_token and current_name values and the caller's unique name.
struct Call {
  std::string method, parent, title, token, current_name;
  std::vector<std::string> options;
  std::string sender;
};

// The portal's FileChooser as the test scripts it.
class FakePortal {
  // Allow replacement, replace an earlier fake, do not queue.
  static constexpr unsigned kTakeOver = 1 | 2 | 4;

 public:
  // Answer and Cancel reply and then respond with code 0 or 1; Spoof first sends a success from
  // the second connection; Silent replies but never responds; NoReply does not even return from
  // the call.
  enum class Act { Answer, Cancel, Spoof, Silent, NoReply };

  // Opens two connections: conn_ owns the portal's name and serves calls, while spoofer_ owns
  // nothing and only sends the Spoof response from a different sender; owned_ needs both open and
  // a name request result of 1.
  FakePortal(const dbus::Api& a, const std::string& address, Act act, std::string uri)
      : a_(a), act_(act), uri_(std::move(uri)) {
    conn_ = dbus::open_bus(a_, address);
    spoofer_ = dbus::open_bus(a_, address);
    dbus::Error e;
    a_.error_init(&e);
    owned_ = conn_ && spoofer_ && a_.bus_request_name(conn_, "org.freedesktop.portal.Desktop", kTakeOver, &e) == 1;
    a_.error_free(&e);
    // The serving thread starts last, after every member it reads is set.
    thread_ = std::thread([this] { run(); });
  }
  ~FakePortal() {
    // The loop checks stop_ about every 10 ms, so join returns soon, and the connections close
    // only after the thread has stopped using them.
    stop_ = true;
    thread_.join();
    for (auto* c : {conn_, spoofer_})
      if (c) {
        a_.connection_close(c);
        a_.connection_unref(c);
      }
  }
  bool owned() const { return owned_; }
  std::optional<Call> call() {
    std::lock_guard lock(m_);
    return call_;
  }
  bool closed() const { return closed_; }

 private:
  // Returns "" for any argument that is not a string or object path.
  std::string get_string(dbus::Iter* it) {
    const char* s = nullptr;
    if (a_.message_iter_get_arg_type(it) == dbus::kString || a_.message_iter_get_arg_type(it) == dbus::kObjectPath)
      a_.message_iter_get_basic(it, &s);
    return s ? s : "";
  }

  // Reads the parent window and title strings, then walks the options dictionary, keeping every
  // key and the values of handle_token and current_name from inside their variants.
  Call read_call(dbus::Message* m, const char* method) {
    Call c;
    c.method = method;
    c.sender = a_.message_get_sender(m);
    dbus::Iter it;
    a_.message_iter_init(m, &it);
    c.parent = get_string(&it);
    a_.message_iter_next(&it);
    c.title = get_string(&it);
    a_.message_iter_next(&it);
    dbus::Iter dict;
    a_.message_iter_recurse(&it, &dict);
    while (a_.message_iter_get_arg_type(&dict) == dbus::kDictEntry) {
      dbus::Iter e, v;
      a_.message_iter_recurse(&dict, &e);
      const std::string key = get_string(&e);
      c.options.push_back(key);
      a_.message_iter_next(&e);
      a_.message_iter_recurse(&e, &v);
      if (key == "handle_token") c.token = get_string(&v);
      if (key == "current_name") c.current_name = get_string(&v);
      a_.message_iter_next(&dict);
    }
    return c;
  }

  // Emits Request.Response on path from the given connection: the code, then a results dictionary
  // that holds a one-element "uris" list only when uri is non-empty.
  void respond(dbus::Connection* from, const std::string& path, std::uint32_t code, const std::string& uri) {
    dbus::MessagePtr s(a_, a_.message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response"));
    dbus::Iter it, dict, entry, variant, list;
    a_.message_iter_init_append(s.get(), &it);
    a_.message_iter_append_basic(&it, dbus::kUint32, &code);
    a_.message_iter_open_container(&it, dbus::kArray, "{sv}", &dict);
    if (!uri.empty()) {
      a_.message_iter_open_container(&dict, dbus::kDictEntry, nullptr, &entry);
      const char* key = "uris";
      a_.message_iter_append_basic(&entry, dbus::kString, &key);
      a_.message_iter_open_container(&entry, dbus::kVariant, "as", &variant);
      a_.message_iter_open_container(&variant, dbus::kArray, "s", &list);
      const char* u = uri.c_str();
      a_.message_iter_append_basic(&list, dbus::kString, &u);
      a_.message_iter_close_container(&variant, &list);
      a_.message_iter_close_container(&entry, &variant);
      a_.message_iter_close_container(&dict, &entry);
    }
    a_.message_iter_close_container(&it, &dict);
    a_.connection_send(from, s.get(), nullptr);
    a_.connection_flush(from);
  }

  void run() {
    if (!owned_) return;
    while (!stop_) {
      // Waits up to 10 ms for traffic on the serving connection and only pumps the other one.
      a_.connection_read_write(conn_, 10);
      a_.connection_read_write(spoofer_, 0);
      while (dbus::Message* raw = a_.connection_pop_message(spoofer_)) a_.message_unref(raw);
      while (dbus::Message* raw = a_.connection_pop_message(conn_)) {
        dbus::MessagePtr m(a_, raw);
        // A Close on the request object is what dropping an open dialog must send.
        if (a_.message_is_method_call(m.get(), "org.freedesktop.portal.Request", "Close")) closed_ = true;
        const char* method = a_.message_is_method_call(m.get(), "org.freedesktop.portal.FileChooser", "OpenFile") ? "OpenFile"
                             : a_.message_is_method_call(m.get(), "org.freedesktop.portal.FileChooser", "SaveFile")
                                 ? "SaveFile"
                                 : nullptr;
        if (!method) continue;
        Call c = read_call(m.get(), method);
        // Builds the request handle as the portal does: the sender's unique name without its
        // leading colon and with dots turned to underscores, then the token, so ":1.42" with token
        // "t" ends in "request/1_42/t".
        std::string sender = c.sender.substr(1);
        for (char& ch : sender)
          if (ch == '.') ch = '_';
        const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + c.token;
        {
          // The test thread reads call_ through call(), hence the lock.
          std::lock_guard lock(m_);
          call_ = c;
        }
        // No method return at all, so the caller waits until its own call timeout or until it is
        // dropped.
        if (act_ == Act::NoReply) continue;
        dbus::MessagePtr reply(a_, a_.message_new_method_return(m.get()));
        dbus::Iter it;
        a_.message_iter_init_append(reply.get(), &it);
        const char* h = handle.c_str();
        a_.message_iter_append_basic(&it, dbus::kObjectPath, &h);
        a_.connection_send(conn_, reply.get(), nullptr);
        a_.connection_flush(conn_);
        switch (act_) {
          case Act::Answer: respond(conn_, handle, 0, uri_); break;
          case Act::Cancel: respond(conn_, handle, 1, ""); break;
          // The forged answer arrives on the same path from another sender well before the real
          // one; the client must ignore it and keep waiting.
          case Act::Spoof:
            respond(spoofer_, handle, 0, "file:///etc/passwd");
            std::this_thread::sleep_for(150ms);
            respond(conn_, handle, 0, uri_);
            break;
          case Act::Silent:
          case Act::NoReply: break;
        }
      }
    }
  }

  const dbus::Api& a_;
  Act act_;
  std::string uri_;
  dbus::Connection* conn_ = nullptr;
  dbus::Connection* spoofer_ = nullptr;
  bool owned_ = false;
  // Atomic because the test thread reads closed_ and the destructor writes stop_ while run() is
  // going.
  std::atomic<bool> stop_{false}, closed_{false};
  std::mutex m_;
  std::optional<Call> call_;
  std::thread thread_;
};

class PortalTest : public ::testing::Test {
 protected:
  // One bus serves every test in the suite; if it cannot start, bus_ stays null and each test is
  // skipped.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/portal-test-XXXXXX";
    if (::mkdtemp(tmpl)) dir_ = tmpl;
    bus_ = new TestBus;
    if (!bus_->start(dir_)) {
      delete bus_;
      bus_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
    fs::remove_all(dir_);
  }
  void SetUp() override {
    if (!bus_) GTEST_SKIP() << "no dbus-daemon on this machine";
    ASSERT_NE(dbus::api(), nullptr) << "libdbus-1 did not load";
    // Points the dialogs at the private bus for this test.
    env_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    zenity_.mode("answer", "/from/zenity.preset");
  }

  std::unique_ptr<FakePortal> portal(FakePortal::Act act, std::string uri = "") {
    auto p = std::make_unique<FakePortal>(*dbus::api(), bus_->address(), act, std::move(uri));
    // Checked here so a fake that failed to take the name shows up as a failure in the test that
    // made it.
    EXPECT_TRUE(p->owned());
    return p;
  }

  static inline std::string dir_;
  static inline TestBus* bus_ = nullptr;
  std::optional<EnvVar> env_;
  StandIn zenity_;
  // Dialogs with a 3000 ms portal call timeout, the 3 s named in the never-replies test.
  std::unique_ptr<DialogService> service_ = desktop_dialogs(3000);
};

// First, before any fake has owned the portal's name.
TEST_F(PortalTest, WithoutAPortalZenityTakesOver) {
  auto d = service_->start(testing::open_request());
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Chosen);
  EXPECT_EQ(outcome->path, "/from/zenity.preset");
  EXPECT_TRUE(zenity_.ran());
}

TEST_F(PortalTest, AnswerGivesTheDecodedLocalPath) {
  // The percent escape in the URI must come back as a space in the local path.
  auto fake = portal(FakePortal::Act::Answer, "file:///home/u/My%20Pad.preset");
  auto d = service_->start(testing::save_request("My Pad.preset"));
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Chosen);
  EXPECT_EQ(outcome->path, "/home/u/My Pad.preset");
  EXPECT_FALSE(zenity_.ran());
  const auto call = fake->call();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, "SaveFile");
  // The request's parent window reaches the portal as "x11:" followed by the id in hex.
  EXPECT_EQ(call->parent, "x11:2a");
  EXPECT_EQ(call->title, "Export Preset");
  EXPECT_EQ(call->current_name, "My Pad.preset");
  EXPECT_THAT(call->options, IsSupersetOf({"handle_token", "filters", "current_filter", "current_name"}));
}

TEST_F(PortalTest, CancelGivesNoFile) {
  auto fake = portal(FakePortal::Act::Cancel);
  auto d = service_->start(testing::open_request());
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Cancelled);
  EXPECT_EQ(fake->call()->method, "OpenFile");
  // An open request carries no proposed name, so current_name is left out.
  EXPECT_THAT(fake->call()->options, ::testing::Not(Contains("current_name")));
  EXPECT_FALSE(zenity_.ran());
}

TEST_F(PortalTest, ResponsesFromAnyoneButThePortalAreIgnored) {
  // A host of localhost counts as local, unlike the named host in the next test.
  auto fake = portal(FakePortal::Act::Spoof, "file://localhost/home/u/real.preset");
  auto d = service_->start(testing::open_request());
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Chosen);
  // Only the portal's own answer counts, not the earlier one from the second connection.
  EXPECT_EQ(outcome->path, "/home/u/real.preset");
}

TEST_F(PortalTest, RemoteLocationsAreRefused) {
  auto fake = portal(FakePortal::Act::Answer, "file://fileserver/share/x.preset");
  auto d = service_->start(testing::open_request());
  const auto outcome = testing::wait_for(*d);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, DialogOutcome::Kind::Failed);
  EXPECT_EQ(outcome->reason, "the file dialog chose a location that isn't a local file");
}

TEST_F(PortalTest, DroppingAnOpenDialogClosesTheRequestAndJoins) {
  auto fake = portal(FakePortal::Act::Silent);
  auto d = service_->start(testing::open_request());
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!fake->call() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(fake->call());
  EXPECT_FALSE(d->poll());
  const auto start = std::chrono::steady_clock::now();
  d.reset();
  // Dropping must not wait for an answer; it sends Close and returns promptly.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  const auto closed_by = std::chrono::steady_clock::now() + 5s;
  while (!fake->closed() && std::chrono::steady_clock::now() < closed_by) std::this_thread::sleep_for(5ms);
  // The Close call reaches the fake only after the drop.
  EXPECT_TRUE(fake->closed());
}

TEST_F(PortalTest, APortalThatNeverRepliesCanBeDroppedOrTimesOutToZenity) {
  auto fake = portal(FakePortal::Act::NoReply);
  auto d = service_->start(testing::open_request());
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!fake->call() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(fake->call());
  const auto start = std::chrono::steady_clock::now();
  d.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // well before the 3 s call timeout

  auto quick = desktop_dialogs(200);
  auto late = quick->start(testing::open_request());
  const auto outcome = testing::wait_for(*late);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->path, "/from/zenity.preset");
}

}  // namespace
}  // namespace quillframe_host_native::dialog
