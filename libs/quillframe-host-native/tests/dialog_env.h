// Shared by the dialog tests: a stand-in zenity on PATH that records its
// arguments, and the environment the dialogs read, restored afterwards.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quillframe-host-native/file_dialog.h"

namespace quillframe_host_native::dialog::testing {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The descriptor the stand-in looks for to tell whether the host's files leak.
inline constexpr int kProbeFd = 47;

inline constexpr char kStandIn[] = R"(#!/bin/sh
rec="$ZENITY_RECORD"
for a in "$@"; do printf '%s\0' "$a"; done > "$rec.args"
echo $$ > "$rec.pid"
if [ -e "/proc/$$/fd/47" ]; then echo leaked > "$rec.fd"; else echo clean > "$rec.fd"; fi
case "$ZENITY_MODE" in
  answer) printf '%s\n' "$ZENITY_ANSWER"; exit 0 ;;
  cancel) exit 1 ;;
  die) kill -9 $$ ;;
  hang) exec sleep 30 ;;
esac
exit 3
)";

// A folder with the stand-in as "zenity", put first on PATH with the
// portal's bus out of reach unless a test gives one.
class StandIn {
 public:
  StandIn() {
    char tmpl[] = "/tmp/zenity-standin-XXXXXX";
    if (::mkdtemp(tmpl)) dir_ = tmpl;
    std::ofstream(dir_ / "zenity") << kStandIn;
    ::chmod((dir_ / "zenity").c_str(), 0755);
    path_.emplace("PATH", dir_.string() + ":/usr/bin:/bin");
    record_.emplace("ZENITY_RECORD", (dir_ / "rec").string());
    // A descriptor of the host's, open across exec, that the child must not get.
    const int fd = ::open((dir_ / "zenity").c_str(), O_RDONLY);
    ::dup2(fd, kProbeFd);
    ::close(fd);
  }
  ~StandIn() {
    ::close(kProbeFd);
    fs::remove_all(dir_);
  }

  void mode(const std::string& m, const std::string& answer = "") {
    mode_.emplace("ZENITY_MODE", m);
    answer_.emplace("ZENITY_ANSWER", answer);
  }
  // No zenity at all on PATH.
  void remove() { fs::remove(dir_ / "zenity"); path_.emplace("PATH", dir_.string()); }

  bool ran() const { return fs::exists(dir_ / "rec.args"); }
  std::vector<std::string> args() const {
    std::ifstream in(dir_ / "rec.args", std::ios::binary);
    std::vector<std::string> out;
    std::string a;
    while (std::getline(in, a, '\0')) out.push_back(a);
    return out;
  }
  std::string fd_check() const {
    std::string s;
    std::ifstream(dir_ / "rec.fd") >> s;
    return s;
  }
  pid_t pid() const {
    pid_t p = 0;
    std::ifstream(dir_ / "rec.pid") >> p;
    return p;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  std::optional<EnvVar> path_, record_, mode_, answer_;
};

// Polls until the dialog ends, at most `limit`.
inline std::optional<DialogOutcome> wait_for(PendingDialog& d,
                                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (auto o = d.poll()) return o;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

inline DialogRequest save_request(std::string name) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Save;
  r.title = "Export Preset";
  r.parent = 0x2a;
  r.proposed_name = std::move(name);
  r.filter = Filter{"Preset", {"preset"}};
  return r;
}

inline DialogRequest open_request() {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Open;
  r.title = "Import Presets";
  r.filter = Filter{"Preset or library", {"preset", "presetbank"}};
  return r;
}

}  // namespace quillframe_host_native::dialog::testing
