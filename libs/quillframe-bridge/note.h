// A note, pitch bend or raw MIDI 1.0 channel or system message as the engine
// takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace quillframe_bridge::note {

struct NoteEvent {
  struct NoteOn {
    std::uint8_t channel = 0;  // 0..15
    std::uint8_t key = 0;      // 0..127
    float velocity = 0.0f;     // 0..1
    friend bool operator==(const NoteOn&, const NoteOn&) = default;
  };
  struct NoteOff {
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    float velocity = 0.0f;
    friend bool operator==(const NoteOff&, const NoteOff&) = default;
  };
  struct PitchBend {
    std::uint8_t channel = 0;
    std::uint16_t raw = 8192;  // the received 14-bit value, 0..16383
    float value = 0.0f;        // -1..1, 0 at raw 8192
    friend bool operator==(const PitchBend&, const PitchBend&) = default;
  };
  // Any other message, kept as received.
  struct Midi {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    friend bool operator==(const Midi&, const Midi&) = default;
  };

  // The kind is the position in this variant: 0 NoteOn, 1 NoteOff, 2 PitchBend, 3 Midi.
  using Variant = std::variant<NoteOn, NoteOff, PitchBend, Midi>;
  enum class Kind : std::uint8_t { NoteOn = 0, NoteOff = 1, PitchBend = 2, Midi = 3 };

  Variant event;

  NoteEvent(NoteOn e) : event(e) {}
  NoteEvent(NoteOff e) : event(e) {}
  NoteEvent(PitchBend e) : event(e) {}
  NoteEvent(Midi e) : event(e) {}

  Kind kind() const { return static_cast<Kind>(event.index()); }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&event);
  }

  // One MIDI 1.0 message packed as status in bits 0-7, first data byte in
  // bits 8-15 and second data byte in bits 16-23. None when the first byte
  // is not a status byte.
  static std::optional<NoteEvent> from_midi(std::uint32_t packed);

  friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};

}  // namespace quillframe_bridge::note
