// The zenity fallback: the program runs from an argument vector (no shell
// ever sees a file name), in a process group of its own, with only /dev/null
// and one pipe open, and reports the chosen path on that pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "quillframe-host-native/file_dialog_run.h"

// The host's environment, passed on to zenity unchanged.
extern char** environ;

namespace quillframe_host_native::dialog::detail {

namespace {

constexpr int kPollMs = 50;
constexpr std::size_t kMaxOutput = 64 * 1024;  // far beyond any path
constexpr auto kGraceAfterTerm = std::chrono::seconds(1);

DialogOutcome failed(std::string reason) { return {DialogOutcome::Kind::Failed, {}, std::move(reason)}; }

// Ends the program's whole group, escalating when it does not go, and reaps it.
void end_group(pid_t pid) {
  ::kill(-pid, SIGTERM);
  // After SIGTERM to the group (the negative pid names the group the spawn made with zenity as its
  // leader), the child is polled for up to one second before the escalation.
  const auto until = std::chrono::steady_clock::now() + kGraceAfterTerm;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    // An error other than EINTR, such as ECHILD when the host ignores SIGCHLD, means there is
    // nothing left to reap.
    if (r == pid || (r < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);
  // The blocking wait after SIGKILL repeats only on EINTR.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Owns the spawn attribute and action records, so they are destroyed on every return.
struct Spawn {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  Spawn() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

DialogOutcome run_zenity(const DialogRequest& request, const std::atomic<bool>& stop) {
  const std::vector<std::string> args = zenity_arguments(request);
  std::vector<char*> argv;
  // posix_spawnp takes char*, and the strings in args outlive the spawn.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int out[2];
  // O_CLOEXEC keeps both ends out of other processes; zenity still gets the write end as
  // descriptor 1 through the dup2 action.
  if (::pipe2(out, O_CLOEXEC) != 0) return failed(std::strerror(errno));
  Spawn spawn;
  posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions, out[1], 1);
  posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);
  // Drops every other descriptor the child would inherit, including the pipe's read end and the
  // host's files.
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // All signals that can be caught go back to their defaults and the mask is cleared, so handlers
  // or blocks set by the host do not reach zenity.
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&spawn.attr, &none);
  posix_spawnattr_setsigdefault(&spawn.attr, &defaults);
  // Group 0 makes the child lead a new group whose id is its pid, which end_group relies on.
  posix_spawnattr_setpgroup(&spawn.attr, 0);
  posix_spawnattr_setflags(&spawn.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, "zenity", &spawn.actions, &spawn.attr, argv.data(), environ);
  ::close(out[1]);
  // The write end is already closed here, so the read end sees EOF once zenity and everything it
  // started have closed theirs.
  if (rc != 0) {
    ::close(out[0]);
    // ENOENT means zenity is not on PATH, reported as Unavailable rather than Failed.
    if (rc == ENOENT) return {DialogOutcome::Kind::Unavailable, {}, kNoDialog};
    return failed(std::strerror(rc));
  }

  std::string output;
  bool too_long = false;
  for (;;) {
    if (stop) {
      ::close(out[0]);
      end_group(pid);
      return {DialogOutcome::Kind::Cancelled, {}, {}};
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (ready < 0 && errno != EINTR) break;
    // A timeout or EINTR goes back to check stop.
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // EOF (got is 0) or a read error ends the loop, and the exit status decides.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    if (output.size() > kMaxOutput) {
      too_long = true;
      break;
    }
  }
  ::close(out[0]);
  if (too_long) {
    end_group(pid);
    return failed("the file dialog gave an unusable answer");
  }

  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // One trailing newline is dropped, e.g. "/home/u/a.txt\n" becomes "/home/u/a.txt".
  if (!output.empty() && output.back() == '\n') output.pop_back();
  // A host that ignores SIGCHLD leaves no status to read: the output decides.
  const bool exited = waited < 0 || WIFEXITED(status);
  // Without a status, non-empty output stands for exit 0 and empty output for exit 1.
  const int code = waited < 0 ? (output.empty() ? 1 : 0) : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  if (exited && code == 0 && !output.empty()) {
    // Only a single absolute path with no newline or NUL in it is accepted.
    if (output.front() != '/' || output.find('\n') != std::string::npos || output.find('\0') != std::string::npos)
      return failed("the file dialog gave an unusable answer");
    return {DialogOutcome::Kind::Chosen, std::move(output), {}};
  }
  // Exit 0 with empty output, 1 or 5 counts as a cancel; a signal or any other code is a failure.
  if (exited && (code == 0 || code == 1 || code == 5)) return {DialogOutcome::Kind::Cancelled, {}, {}};
  return failed("the file dialog ended unexpectedly");
}

}  // namespace quillframe_host_native::dialog::detail
