// Stops the program on an impossible state (an index out of range, a broken
// table invariant). The message goes to standard error before the abort, so
// death tests can match it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillframe_base {

[[noreturn]] inline void fail(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

inline void check(bool ok, std::string_view message) {
  if (!ok) [[unlikely]]
    fail(message);
}

}  // namespace quillframe_base
