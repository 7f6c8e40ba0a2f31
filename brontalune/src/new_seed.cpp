/*
 * Turns a click on the key into a new seed: the current seed value is hashed by next_seed and
 * written back as one gesture; other events do nothing.
 */
#include "brontalune/src/new_seed.h"

#include "quillframe-base/numeric.h"

namespace brontalune::controls {

std::uint32_t next_seed(float old) {
  const auto b = quillframe_base::num::sat_cast<std::uint32_t>(old);
  std::uint32_t c = b + 0x9E3779B9u;
  c ^= c >> 16;
  c *= 0x7FEB352Du;
  c ^= c >> 15;
  c *= 0x846CA68Bu;
  std::uint32_t d = (c & 0xFFFFFFu) ^ (c >> 16);
  if (d == b) d ^= 1u;  // the seed always changes
  return d;
}

void NewSeed::on_event(const ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<quillframe_core::gesture::Click>(event)) return;
  quillframe_model::binding::set_as_gesture(edit, seed, static_cast<float>(next_seed(edit.model.value(seed))));
}

}  // namespace brontalune::controls
