/*
 * Converts editor-to-audio messages to and from raw 12-byte ring slots and compares them by the
 * fields each variant uses.
 */
#include "quillframe-bridge/event.h"

#include <cstring>
#include <ostream>

#include "quillframe-base/numeric.h"

namespace quillframe_bridge::event {

std::string debug_text(ParamIndex index) {
  return "ParamIndex(" + std::to_string(index.value) + ")";
}

std::ostream& operator<<(std::ostream& out, ParamIndex index) { return out << debug_text(index); }

EngineEvent::Slot EngineEvent::to_slot() const {
  Slot slot;
  std::memcpy(slot.data(), this, kSlotBytes);
  return slot;
}

std::optional<EngineEvent> EngineEvent::from_slot(const Slot& slot) {
  std::uint16_t tag;
  std::memcpy(&tag, slot.data(), sizeof tag);
  // A tag of 5 or more names no variant, so the slot is rejected before its bytes are copied into
  // an EngineEvent.
  if (tag > static_cast<std::uint16_t>(Tag::PresetLoad)) return std::nullopt;
  EngineEvent event;
  std::memcpy(&event, slot.data(), kSlotBytes);
  return event;
}

bool operator==(const EngineEvent& a, const EngineEvent& b) {
  if (a.tag != b.tag) return false;
  using Tag = EngineEvent::Tag;
  switch (a.tag) {
    case Tag::SetParam:
      // Comparing bit patterns makes a NaN equal to itself and tells 0.0 from -0.0, which float ==
      // does not.
      return a.index == b.index && quillframe_base::num::bits(a.value) == quillframe_base::num::bits(b.value);
    case Tag::GestureBegin:
    case Tag::GestureEnd:
      return a.index == b.index;
    case Tag::ShowPage:
      return a.group == b.group && a.page() == b.page();
    case Tag::PresetLoad:
      return true;
  }
  return false;
}

}  // namespace quillframe_bridge::event
