#include "quillframe/lettering.h"

#include <optional>

#include "quillframe-base/check.h"

namespace quillframe::tooltip {

namespace {

struct Slot {
  std::optional<Lettering> lettering;
  ~Slot();
};

// Trivially destructible, so it can still be read after the slot is gone.
thread_local bool slot_destroyed = false;
thread_local Slot SHARED;

Slot::~Slot() { slot_destroyed = true; }

}  // namespace

Lettering Lettering::shared() {
  quillframe_base::check(!slot_destroyed,
                         "quillframe: the shared lettering was used while its thread's storage was being destroyed");
  if (!SHARED.lettering) {
    SHARED.lettering = Lettering{std::make_shared<const quillframe_text::Face>(quillframe_text::JOST_MEDIUM, 0),
                                 quillframe_base::make_shared_cell<quillframe_text::Text>()};
  }
  return *SHARED.lettering;
}

}  // namespace quillframe::tooltip
