/*
 * Keeps one lazily built Lettering per thread and draws aligned text with it. shared() builds the
 * face and glyph cache on the thread's first call and returns handles to them; a thread_local flag
 * set by the slot's destructor lets later calls detect teardown. draw measures the string with the
 * shared cache, shifts x by its width and draws through the same borrowed cache.
 */
#include "brontalune/src/lettering.h"

#include <optional>
#include <ostream>

#include "quillframe-base/check.h"

namespace brontalune::lettering {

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
  // Thread-local objects are destroyed at thread exit, and a widget released late could still call
  // this; the flag turns that into a checked stop.
  quillframe_base::check(!slot_destroyed,
                         "brontalune: the shared lettering was used while its thread's storage was being destroyed");
  if (!SHARED.lettering) {
    SHARED.lettering = Lettering{std::make_shared<const quillframe_text::Face>(quillframe_text::JOST_MEDIUM, 0),
                                 quillframe_base::make_shared_cell<quillframe_text::Text>()};
  }
  // Returns a copy of the struct, so each caller holds its own shared_ptr to the one Face on this
  // thread.
  return *SHARED.lettering;
}

void Lettering::draw(quillframe_core::paint::Pixmap& target, std::string_view s, quillframe_core::paint::Color colour,
                     const quillframe_core::paint::Transform& transform, float x, float y, float align,
                     float size) const {
  // An empty string draws nothing and never borrows the cache.
  if (s.empty()) return;
  auto cache = text->borrow_mut();
  // align shifts by the measured width: with w = 40 and align = 0.5 the text starts at x - 20.
  const float w = cache->width(*face, s, size, transform.sx);
  cache->draw(target, s, quillframe_text::TextStyle{*face, colour, size}, transform, x - align * w, y);
}

std::ostream& operator<<(std::ostream& os, const Lettering&) { return os << "Lettering"; }

}  // namespace brontalune::lettering
