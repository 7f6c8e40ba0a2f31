/*
 * Classifies and reads preset files for import and builds the status texts for failed imports and
 * exports. read_import_file opens without blocking, refuses anything but a regular file, checks
 * the size both before and while reading, and returns the text only when it is valid UTF-8.
 */
#include "quillframe/preset_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "quillframe-base/utf8.h"
#include "quillframe-model/preset_chars.h"

namespace quillframe::presets {

using quillframe_base::err;
using quillframe_base::Result;

bool is_import_file(std::string_view file_name) {
  const std::string lower = quillframe_model::preset::to_lower(file_name);
  // Lower-cased first, so "Bass.PRESET" also counts.
  return lower.ends_with(".preset") || lower.ends_with(".presetbank");
}

std::string import_failed(std::string_view reason) { return "Couldn't import: " + std::string(reason); }

std::string export_failed(std::string_view reason) { return "Couldn't export: " + std::string(reason); }

Result<std::string> read_import_file(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return err(std::strerror(errno));
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return err(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return err(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return err("it isn't a regular file");
  // An oversize file is refused before a byte of it is read.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxImportBytes) return err("the file is larger than 16 MiB");
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      return err(std::strerror(errno));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // The file may have grown since fstat.
    if (text.size() > kMaxImportBytes) return err("the file is larger than 16 MiB");
  }
  // Checked once on the whole text, so a multibyte sequence split across two reads is not an
  // error.
  if (!quillframe_base::utf8::valid(text)) return err("the file isn't UTF-8 text");
  return text;
}

}  // namespace quillframe::presets
