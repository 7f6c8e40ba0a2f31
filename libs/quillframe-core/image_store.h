// The per-thread store of images supplied by name at run time. Rasters ask
// for names they lack (each name is queued once in the thread's life); an
// embedder takes the queue, provides the bytes and lets the editor redraw,
// and every provide moves the generation on so substitutes are rebuilt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe_core::assets {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Queues the name unless it was ever queued before on this thread.
void want(std::string_view name);
// The queued names in order of first request; the queue is left empty.
std::vector<std::string> take_wanted();
// Stores the bytes under the name (replacing earlier bytes) and moves the
// generation on by one.
void provide(std::string_view name, std::vector<std::uint8_t> bytes);
std::optional<SharedBytes> get(std::string_view name);
std::uint64_t generation();

}  // namespace quillframe_core::assets
