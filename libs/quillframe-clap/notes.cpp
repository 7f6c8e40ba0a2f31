/*
 * Turns one CLAP input event into an engine note. It refuses other event spaces and types, short
 * records, and events outside port 0, channel 0..15 or key 0..127.
 */
#include "quillframe-clap/notes.h"

#include <cstdint>

namespace quillframe_clap::notes {

using quillframe_bridge::note::NoteEvent;

std::optional<NoteEvent> note_event(const abi::EventHeader& event) {
  if (event.space_id != abi::kCoreEventSpace) return std::nullopt;
  switch (event.type) {
    case abi::kEventNoteOn:
    case abi::kEventNoteOff:
    case abi::kEventNoteChoke: {
      // The size is checked before the header is read as the larger note record.
      if (event.size < sizeof(abi::EventNote)) return std::nullopt;
      const auto& e = reinterpret_cast<const abi::EventNote&>(event);
      if (e.port_index > 0) return std::nullopt;
      const auto channel = static_cast<std::uint16_t>(e.channel);
      const auto key = static_cast<std::uint16_t>(e.key);
      // The wildcard -1 casts to 65535 and so fails these bounds.
      if (channel > 15 || key > 127) return std::nullopt;
      // For example, a velocity of 1.7 becomes 1.0 and -0.2 becomes 0.
      double v = e.velocity;
      // Limited with NaN kept out: a NaN velocity counts as the lowest.
      v = v > 1.0 ? 1.0 : (v >= 0.0 ? v : 0.0);
      const auto c = static_cast<std::uint8_t>(channel);
      const auto k = static_cast<std::uint8_t>(key);
      if (event.type == abi::kEventNoteOn) return NoteEvent(NoteEvent::NoteOn{c, k, static_cast<float>(v)});
      if (event.type == abi::kEventNoteOff) return NoteEvent(NoteEvent::NoteOff{c, k, static_cast<float>(v)});
      // A choke ends the note as a release at velocity 0.
      return NoteEvent(NoteEvent::NoteOff{c, k, 0.0f});
    }
    case abi::kEventMidi: {
      if (event.size < sizeof(abi::EventMidi)) return std::nullopt;
      const auto& e = reinterpret_cast<const abi::EventMidi&>(event);
      if (e.port_index != 0) return std::nullopt;
      // The three MIDI bytes are packed with data[0] in the lowest byte.
      return NoteEvent::from_midi(std::uint32_t{e.data[0]} | std::uint32_t{e.data[1]} << 8 |
                                  std::uint32_t{e.data[2]} << 16);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace quillframe_clap::notes
