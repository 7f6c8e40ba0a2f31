// The per-thread queue of menu commands the editor window applies on its
// timer: 0 undo, 1 redo. Whatever command source the host side offers pushes
// here; the window drains it.
#pragma once

#include <cstdint>
#include <vector>

namespace quillframe_host_native::menu {

inline constexpr std::uint8_t kUndo = 0;
inline constexpr std::uint8_t kRedo = 1;

void push(std::uint8_t command);
// The queued commands in order, leaving the queue empty.
std::vector<std::uint8_t> take();

}  // namespace quillframe_host_native::menu
