/*
 * Each thread has its own queue, so commands are taken only on the thread that pushed them.
 */
#include "quillframe-host-native/menu_queue.h"

#include <utility>

namespace quillframe_host_native::menu {

namespace {
thread_local std::vector<std::uint8_t> QUEUE;
}

void push(std::uint8_t command) { QUEUE.push_back(command); }

std::vector<std::uint8_t> take() { return std::exchange(QUEUE, {}); }

}  // namespace quillframe_host_native::menu
