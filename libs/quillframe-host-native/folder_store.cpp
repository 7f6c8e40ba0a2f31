/*
 * Keeps presets as "<name>.preset" files under a base folder, either directly or in one level of
 * named subfolders, and lists, reads, writes, removes, renames and moves them. Public operations
 * first validate names with the quillframe::presets rules, build paths with file() and
 * folder_path(), and check with ensure_within() that the resolved folder still lies inside the
 * canonical root before they change anything. root() creates the base folder on demand, so writes
 * and folder changes call it, while reads and listings do not and simply find nothing when it is
 * absent. Errors come back as messages with a printable path and the OS error text.
 */
#include "quillframe-host-native/folder_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "quillframe-base/utf8.h"

namespace quillframe_host_native::presets {

using quillframe::presets::sort_names;
using quillframe::presets::valid_folder_name;
using quillframe::presets::valid_path;
using quillframe_base::err;

namespace {

constexpr std::string_view kExtension = ".preset";
// Larger files are not presets; the cap also keeps a huge or endless file
// from stalling the host.
constexpr off_t kMaxPresetBytes = 16 * 1024 * 1024;
constexpr int kTempAttempts = 64;

// Adds exactly one separator: join("/a/", "b") and join("/a", "b") both give "/a/b", and an empty
// a gives "/b".
std::string join(const std::string& a, std::string_view b) {
  std::string out = a;
  if (out.empty() || out.back() != '/') out += '/';
  out += b;
  return out;
}

// A path for messages: bytes that are not UTF-8 become U+FFFD.
std::string shown(std::string_view path) { return quillframe_base::utf8::lossy(path); }

quillframe_base::Error os_error(std::string_view path, int error) {
  // e.g. ENOENT gives "<path>: No such file or directory (os error 2)".
  return err(shown(path) + ": " + std::strerror(error) + " (os error " + std::to_string(error) + ")");
}

using quillframe_base::utf8::ascii_iequal;

std::optional<std::string> canonical(const std::string& path, int& error) {
  // realpath with a null buffer allocates the result with malloc, hence free as the deleter; it
  // fails when any part is missing, so it only resolves paths that exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    error = errno;
    return std::nullopt;
  }
  return std::string(resolved.get());
}

// lstat, so a dangling link counts as existing.
bool lexists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_regular(const std::string& path, struct stat* out = nullptr) {
  struct stat st;
  // stat follows links, so a link to a regular file counts as one.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (out) *out = st;
  return true;
}

// mkdir -p with 0777 (less the umask).
int make_dirs(const std::string& path) {
  struct stat st;
  // An existing non-folder anywhere along the path stops the walk with ENOTDIR.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const auto slash = path.find_last_of('/');
  // Parents are made first, recursing up to the first part that exists; slash > 0 stops the
  // recursion before it reaches the root itself.
  if (slash != std::string::npos && slash > 0) {
    if (int e = make_dirs(path.substr(0, slash)); e != 0) return e;
  }
  // EEXIST is accepted, so a folder created by someone else between the stat and the mkdir is not
  // a failure.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return 0;
}

// Removes everything below the folder open as `fd`, never following a link.
int clear_dir(int fd) {
  // fdopendir takes over fd, and closedir closes it later; only on failure is fd closed here.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  int result = 0;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link to a folder be unlinked as a link rather than emptied
    // through.
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Errors are remembered while the walk goes on, so as much as possible is removed; the last
      // error seen is returned.
      result = errno;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW refuses the entry if it became a link between the fstatat and this open.
      const int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        result = errno;
        continue;
      }
      // The recursive call takes over sub and closes it.
      if (int e = clear_dir(sub); e != 0) result = e;
      if (::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) result = errno;
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      result = errno;
    }
  }
  ::closedir(dir);
  return result;
}

// Renames without replacing anything that is there; plain rename where the
// kernel or file system has no such mode.
int rename_noreplace(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE, the kernel refuses an existing target with EEXIST in the same step as
  // the rename.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the mode is unsupported here; any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Anything already at the target, even a dangling link, is refused before the plain rename.
  if (lexists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void sync_dir(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is left unsynced, and fsync's result is ignored.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A hidden name in the target's folder that no other write uses.
std::string temp_name(std::string_view preset, int attempt) {
  static std::atomic<unsigned> counter{0};
  // The pid, the time, a counter step and the attempt number are mixed, so a retry after EEXIST
  // and concurrent writers get different names.
  const unsigned long long mix =
      (static_cast<unsigned long long>(::getpid()) << 32) ^ static_cast<unsigned long long>(std::time(nullptr)) ^
      (static_cast<unsigned long long>(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull) ^
      static_cast<unsigned long long>(attempt);
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", mix);
  // Only the first 8 of the 16 hex digits are kept, e.g. ".Warm.preset.1a2b3c4d.tmp"; the leading
  // dot makes presets_in skip it.
  return "." + std::string(preset) + std::string(kExtension) + "." + std::string(tag, 8) + ".tmp";
}

int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A short write is continued from where it stopped, and EINTR retries the same write.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A name as it lies on disk is listed only when the stores would find it
// again under that name: valid, and equal to its trimmed form.
bool listable_name(std::string_view name) {
  auto valid = quillframe::presets::valid_name(name);
  // A file whose name valid_name would change, e.g. by trimming it, is not listed, because a
  // lookup under the listed name would miss it.
  return valid && *valid == name;
}
bool listable_folder(std::string_view name) {
  auto valid = valid_folder_name(name);
  return valid && *valid == name;
}

}  // namespace

DirStore::DirStore(std::string base) : base_(std::move(base)) {}

// The vendor is unused; e.g. HOME=/home/u with no XDG_DATA_HOME and product "Synth" gives
// "/home/u/.local/share/Synth/presets".
std::optional<DirStore> DirStore::default_for(std::string_view /*vendor*/, std::string_view product) {
  std::string data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is ignored in favour of HOME.
  if (xdg && xdg[0] == '/') {
    data = xdg;
  } else if (home && home[0] == '/') {
    // An empty or relative HOME would put presets wherever the host runs.
    data = join(home, ".local/share");
  } else {
    return std::nullopt;
  }
  return DirStore(join(join(data, product), "presets"));
}

Result<std::string> DirStore::root() const {
  // The base is created on demand, so root() fails only when it can't be made or resolved.
  if (int e = make_dirs(base_); e != 0) return os_error(base_, e);
  int e = 0;
  auto resolved = canonical(base_, e);
  if (!resolved) return os_error(base_, e);
  return *resolved;
}

std::string DirStore::folder_path(const std::optional<std::string>& folder) const {
  return folder ? join(base_, *folder) : base_;
}

std::string DirStore::file(const PresetPath& path) const {
  return join(folder_path(path.folder), path.name + std::string(kExtension));
}

Status DirStore::ensure_within(const std::string& path) const {
  auto root_path = root();
  if (!root_path) return err(root_path.error());
  int e = 0;
  auto resolved = canonical(path, e);
  if (!resolved) return os_error(path, e);
  const std::string& r = *root_path;
  // A bare prefix test would accept a sibling such as "/p/presets2" for the root "/p/presets", so
  // the next character must be '/'; a root of "/" contains everything.
  const bool inside = *resolved == r || r == "/" ||
                      (resolved->size() > r.size() && resolved->compare(0, r.size(), r) == 0 && (*resolved)[r.size()] == '/');
  if (!inside) return err(shown(path) + " is outside the preset folder " + shown(r));
  return {};
}

Result<std::string> DirStore::existing_folder(std::string_view name) const {
  // A name with a separator or a NUL could only reach some other folder.
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return err("no folder \"" + std::string(name) + "\"");
  }
  const std::string candidate = join(base_, name);
  struct stat st;
  // lstat, so a link named like a folder is reported as not a folder.
  if (::lstat(candidate.c_str(), &st) != 0) return err("no folder \"" + std::string(name) + "\"");
  if (!S_ISDIR(st.st_mode)) return err("\"" + std::string(name) + "\" is not a folder");
  if (auto within = ensure_within(candidate); !within) return err(within.error());
  int e = 0;
  auto resolved = canonical(candidate, e);
  auto root_path = root();
  // A name that resolves to the root itself, such as ".", is rejected like a missing folder.
  if (!resolved || !root_path || *resolved == *root_path) return err("no folder \"" + std::string(name) + "\"");
  return candidate;
}

std::vector<std::string> DirStore::presets_in(const std::string& folder) const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view file_name = entry->d_name;
    // Hidden files, including write()'s temporary files, are skipped.
    if (file_name.empty() || file_name.front() == '.') continue;
    // A file called just ".preset", with no name before it, fails the size check.
    if (file_name.size() <= kExtension.size() || !file_name.ends_with(kExtension)) continue;
    const std::string_view name = file_name.substr(0, file_name.size() - kExtension.size());
    if (!listable_name(name)) continue;
    struct stat st;
    // A flags value of 0 follows links, so a link to a regular file is listed.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  sort_names(names);
  return names;
}

std::vector<Folder> DirStore::tree() const {
  std::vector<Folder> out;
  // The base's own presets come first under a null folder name, then each folder in sorted order.
  out.push_back(Folder{std::nullopt, presets_in(base_)});
  std::vector<std::string> folders;
  if (DIR* dir = ::opendir(base_.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (!listable_folder(name)) continue;
      struct stat st;
      // Only real folders are listed, never links to them.
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
      folders.emplace_back(name);
    }
    ::closedir(dir);
  }
  sort_names(folders);
  for (auto& name : folders) {
    auto presets = presets_in(join(base_, name));
    out.push_back(Folder{std::move(name), std::move(presets)});
  }
  return out;
}

std::optional<std::string> DirStore::read(const PresetPath& path) const {
  auto valid = valid_path(path);
  if (!valid) return std::nullopt;
  // Non-blocking open, so a FIFO under a preset's name cannot hang the host;
  // only regular files of bounded size are read.
  const int fd = ::open(file(*valid).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> text;
  // The size is checked again while reading, since the file can grow after the fstat.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPresetBytes) {
    std::string data;
    char buffer[65536];
    bool ok = true;
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      if (data.size() > static_cast<std::size_t>(kMaxPresetBytes)) {
        ok = false;
        break;
      }
    }
    // A read error, an oversize file or invalid UTF-8 gives none, the same as a missing file.
    if (ok && quillframe_base::utf8::valid(data)) text = std::move(data);
  }
  ::close(fd);
  return text;
}

bool DirStore::exists(const PresetPath& path) const {
  auto valid = valid_path(path);
  // lexists, so a dangling link or any non-file under the preset's name also counts as existing.
  return valid && lexists(file(*valid));
}

Status DirStore::write(const PresetPath& path, std::string_view text) {
  auto valid = valid_path(path);
  if (!valid) return err(valid.error());
  if (auto r = root(); !r) return err(r.error());
  const std::string folder = folder_path(valid->folder);
  // A missing folder is made through add_folder, so its name rules apply.
  if (valid->folder && !lexists(folder)) {
    if (auto added = add_folder(*valid->folder); !added) return added;
  }
  if (auto within = ensure_within(folder); !within) return within;

  // A fresh hidden file, never a link or a file someone else left there.
  std::string temp;
  int fd = -1;
  int e = 0;
  // Up to kTempAttempts names are tried; only EEXIST moves on to the next name, and any other
  // error stops at once.
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    temp = join(folder, temp_name(valid->name, attempt));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    e = errno;
    if (fd < 0 && e != EEXIST) break;
  }
  if (fd < 0) return os_error(temp, e);
  e = write_all(fd, text);
  // fsync before the rename, so the preset's name points at text already written to disk.
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e != 0) {
    ::unlink(temp.c_str());
    return os_error(temp, e);
  }
  const std::string target = file(*valid);
  // rename replaces an existing preset in one step, so a reader sees either the old text or the
  // new.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    e = errno;
    ::unlink(temp.c_str());
    return os_error(target, e);
  }
  // Syncs the folder so that the rename itself reaches the disk.
  sync_dir(folder);
  return {};
}

Status DirStore::remove(const PresetPath& path) {
  auto valid = valid_path(path);
  if (!valid) return err(valid.error());
  const std::string target = file(*valid);
  // Checked before ensure_within, so a missing preset is reported as missing.
  if (!is_regular(target)) return err("no preset \"" + valid->display() + "\"");
  if (auto within = ensure_within(folder_path(valid->folder)); !within) return within;
  if (::unlink(target.c_str()) != 0) return os_error(target, errno);
  return {};
}

Status DirStore::add_folder(std::string_view name) {
  auto valid = valid_folder_name(name);
  if (!valid) return err(valid.error());
  if (auto r = root(); !r) return err(r.error());
  const std::string folder = join(base_, *valid);
  // A name already taken by anything, even a dangling link, is refused.
  if (lexists(folder)) return err("a folder called \"" + *valid + "\" already exists");
  // Only one level is made, straight under base_, which root() above has already made.
  if (::mkdir(folder.c_str(), 0777) != 0) return os_error(folder, errno);
  return {};
}

Status DirStore::remove_folder(std::string_view name) {
  auto folder = existing_folder(name);
  if (!folder) return err(folder.error());
  const int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_error(*folder, errno);
  // clear_dir takes over fd and closes it.
  if (int e = clear_dir(fd); e != 0) return os_error(*folder, e);
  if (::rmdir(folder->c_str()) != 0) return os_error(*folder, errno);
  return {};
}

Status DirStore::rename_folder(std::string_view from, std::string_view to) {
  auto valid = valid_folder_name(to);
  if (!valid) return err(valid.error());
  auto source = existing_folder(from);
  if (!source) return err(source.error());
  // The raw source name is compared with the validated target, so renaming a folder to its own
  // name does nothing.
  if (from == *valid) return {};
  const std::string target = join(base_, *valid);
  struct stat there, here;
  if (::lstat(target.c_str(), &there) == 0) {
    // Only a case change on a file system that ignores case may proceed:
    // the place is then taken by the folder itself.
    const bool same = ::lstat(source->c_str(), &here) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino;
    if (!ascii_iequal(from, *valid) || !same) return err("a folder called \"" + *valid + "\" already exists");
    // A plain rename, since the target found is the source itself and a no-replace rename would
    // refuse it.
    if (::rename(source->c_str(), target.c_str()) != 0) return os_error(*source, errno);
    return {};
  }
  if (int e = rename_noreplace(*source, target); e != 0) {
    if (e == EEXIST) return err("a folder called \"" + *valid + "\" already exists");
    return os_error(*source, e);
  }
  return {};
}

Status DirStore::rename(const PresetPath& path, std::string_view new_name) {
  auto source = valid_path(path);
  if (!source) return err(source.error());
  // The new name stays in the same folder.
  auto target = valid_path(PresetPath{source->folder, std::string(new_name)});
  if (!target) return err(target.error());
  return relocate(*source, *target);
}

Status DirStore::move_to(const PresetPath& path, const std::optional<std::string>& folder) {
  auto source = valid_path(path);
  if (!source) return err(source.error());
  // A null folder moves the preset up to the base folder.
  auto target = valid_path(PresetPath{folder, source->name});
  if (!target) return err(target.error());
  return relocate(*source, *target);
}

Status DirStore::relocate(const PresetPath& from, const PresetPath& to) {
  if (from == to) return {};
  const std::string source = file(from);
  const std::string target = file(to);
  struct stat src;
  if (!is_regular(source, &src)) return err("no preset \"" + from.display() + "\"");
  struct stat dst;
  bool same_file = false;
  if (::stat(target.c_str(), &dst) == 0) {
    // Only a case-only rename within one folder passes, where the stat of the target found the
    // source file itself.
    same_file = from.folder == to.folder && ascii_iequal(from.name, to.name) && dst.st_dev == src.st_dev &&
                dst.st_ino == src.st_ino;
    if (!same_file) return err("a preset called \"" + to.display() + "\" already exists");
  }
  if (to.folder) {
    // The destination folder must already exist; moving never creates one.
    if (auto folder = existing_folder(*to.folder); !folder) return err(folder.error());
  }
  if (auto within = ensure_within(folder_path(from.folder)); !within) return within;
  if (auto within = ensure_within(folder_path(to.folder)); !within) return within;
  // The case-only change uses a plain rename; otherwise the no-replace rename keeps a preset that
  // appeared in the meantime from being overwritten.
  const int e = same_file ? (::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno) : rename_noreplace(source, target);
  if (e == EEXIST) return err("a preset called \"" + to.display() + "\" already exists");
  if (e != 0) return os_error(source, e);
  return {};
}

}  // namespace quillframe_host_native::presets
