// A private X server for the tests: one Xvfb per test program, started on
// first use on a display it picks itself and stopped at exit. Tests skip
// when Xvfb is not installed.
//
// The server picks a free display under the X lock files (-displayfd), so
// servers started together never share one, and it never resets: a server
// regenerates when its last client leaves and refuses connections made
// meanwhile, which under load made a test that opens a fresh connection
// right after another closed fail at random.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace quillframe_host_native::testing {

class Xvfb {
 public:
  // The display name (":N"), or none when no server could be started.
  static const std::optional<std::string>& display() {
    static Xvfb server;
    return server.display_;
  }

  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

 private:
  Xvfb() {
    const std::string path = find("Xvfb");
    if (path.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display number to fd 3 once it accepts clients.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char a0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-nolisten", a4[] = "tcp", a5[] = "-screen",
         a6[] = "0", a7[] = "2560x1600x24", a8[] = "-noreset";
    char* argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
    const bool spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      stop();
      return;
    }
    display_ = ":" + number;
  }

  ~Xvfb() { stop(); }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  static std::string find(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return {};
  }

  pid_t pid_ = -1;
  std::optional<std::string> display_;
};

}  // namespace quillframe_host_native::testing

#define QF_REQUIRE_XVFB()                                                                    \
  const auto& qf_display = ::quillframe_host_native::testing::Xvfb::display();               \
  if (!qf_display) GTEST_SKIP() << "Xvfb is not available";                                   \
  const std::string& display_name = *qf_display
