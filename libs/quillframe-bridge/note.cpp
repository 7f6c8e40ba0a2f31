/*
 * Turns one packed MIDI 1.0 message into a NoteEvent: note-on, note-off and pitch-bend become
 * typed events with 7-bit data, and any other status is kept raw with unmasked data bytes.
 */
#include "quillframe-bridge/note.h"

namespace quillframe_bridge::note {

std::optional<NoteEvent> NoteEvent::from_midi(std::uint32_t packed) {
  const auto s = static_cast<std::uint8_t>(packed & 0xFFu);
  const auto d1 = static_cast<std::uint8_t>((packed >> 8) & 0xFFu);
  const auto d2 = static_cast<std::uint8_t>((packed >> 16) & 0xFFu);
  // A first byte without its top bit set is a data byte, so nothing is decoded.
  if ((s & 0x80u) == 0) return std::nullopt;

  const auto channel = static_cast<std::uint8_t>(s & 0x0Fu);
  const auto key = static_cast<std::uint8_t>(d1 & 0x7Fu);
  const auto velocity_byte = static_cast<std::uint8_t>(d2 & 0x7Fu);
  switch (s & 0xF0u) {
    case 0x80:
      return NoteEvent{NoteOff{channel, key, static_cast<float>(velocity_byte) / 127.0f}};
    case 0x90:
      // Note-on with velocity 0 is the running-status form of a note-off.
      if (velocity_byte == 0) return NoteEvent{NoteOff{channel, key, 0.0f}};
      return NoteEvent{NoteOn{channel, key, static_cast<float>(velocity_byte) / 127.0f}};
    case 0xE0: {
      // The second data byte gives the high 7 bits: data 0x00, 0x40 yield raw 64 * 128 + 0 = 8192,
      // a value of 0.
      const auto raw = static_cast<std::uint16_t>(velocity_byte * 128u + key);
      // Asymmetric scale so that 0 -> -1, 8192 -> 0 and 16383 -> +1 exactly.
      const float centred = static_cast<float>(static_cast<int>(raw) - 8192);
      const float value = raw < 8192 ? centred / 8192.0f : centred / 8191.0f;
      return NoteEvent{PitchBend{channel, raw, value}};
    }
    default:
      return NoteEvent{Midi{s, d1, d2}};
  }
}

}  // namespace quillframe_bridge::note
