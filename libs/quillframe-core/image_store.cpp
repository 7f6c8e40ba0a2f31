/*
 * Keeps one Store per thread, holding the queue of wanted names, the set of names ever asked for,
 * the provided bytes by name and a generation counter. Every public function reaches the store
 * through a Use guard. The guard checks that no other operation on this thread currently holds the
 * store, so calling into the store from within one of its own operations fails that check.
 */
#include "quillframe-core/image_store.h"

#include <map>
#include <set>
#include <utility>

#include "quillframe-base/check.h"

namespace quillframe_core::assets {

namespace {

struct Store {
  std::vector<std::string> wanted;
  std::map<std::string, SharedBytes, std::less<>> map;
  // asked is never cleared, so a name is queued at most once even after take_wanted empties the
  // queue.
  std::set<std::string, std::less<>> asked;
  std::uint64_t generation = 0;
  bool busy = false;
};

thread_local Store STORE;

// Exclusive use of this thread's store for one operation.
class Use {
 public:
  Use() {
    quillframe_base::check(!STORE.busy, "the image store is in use");
    STORE.busy = true;
  }
  ~Use() { STORE.busy = false; }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  Store* operator->() const { return &STORE; }
};

}  // namespace

void want(std::string_view name) {
  Use s;
  if (s->asked.contains(name)) return;
  s->asked.emplace(name);
  s->wanted.emplace_back(name);
}

std::vector<std::string> take_wanted() {
  Use s;
  return std::exchange(s->wanted, {});
}

void provide(std::string_view name, std::vector<std::uint8_t> bytes) {
  Use s;
  // The bytes are shared as const, so holders of earlier bytes keep them after a replacement.
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  if (auto it = s->map.find(name); it != s->map.end()) {
    it->second = std::move(shared);
  } else {
    s->map.emplace(std::string(name), std::move(shared));
  }
  // The generation advances on every provide, even when the same bytes are provided again.
  s->generation += 1;
}

std::optional<SharedBytes> get(std::string_view name) {
  Use s;
  if (auto it = s->map.find(name); it != s->map.end()) return it->second;
  return std::nullopt;
}

std::uint64_t generation() {
  Use s;
  return s->generation;
}

}  // namespace quillframe_core::assets
