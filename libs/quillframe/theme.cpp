#include "quillframe/theme.h"

namespace quillframe::theme {

namespace {
// Each thread starts from the defaults on first use.
thread_local Theme CURRENT{};
}  // namespace

Theme current() { return CURRENT; }

void detail::store(const Theme& theme) { CURRENT = theme; }

}  // namespace quillframe::theme
