/*
 * Tests decoding of one packed MIDI message into a note event, with the status in the low byte and
 * the two data bytes above it. It also checks that an event's kind and typed access follow the
 * alternative it holds. A table of cases is run through from_midi, each labelled so that a failing
 * case names itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "quillframe-bridge/note.h"

using quillframe_bridge::note::NoteEvent;

namespace {

// Status in bits 0-7, first data byte in bits 8-15, second in 16-23; for example pack(0x90, 60,
// 100) gives 0x643C90.
constexpr std::uint32_t pack(std::uint32_t status, std::uint32_t d1, std::uint32_t d2) {
  return status | (d1 << 8) | (d2 << 16);
}

struct MidiCase {
  const char* what;
  std::uint32_t packed;
  std::optional<NoteEvent> expected;
};

}  // namespace

// A status below 0x80 gives no event; note and bend channels come from the status low nibble,
// velocities are the 7-bit masked value over 127, and velocity 0 turns a note on into a note off.
// Other statuses pass through as raw Midi with unmasked data bytes.
TEST(NoteEvent, FromMidiDecodesEveryStatus) {
  // Bends join the masked data bytes as first + 128 * second: 0 maps to -1, 8192 to 0 and 16383 to
  // 1, dividing by 8192 below centre and by 8191 above, so 8191 gives -1/8192 and 8193 gives
  // 1/8191.
  const MidiCase cases[] = {
      {"data byte without status", pack(0x7F, 60, 100), std::nullopt},
      {"zero word", 0, std::nullopt},
      {"note off", pack(0x83, 60, 64), NoteEvent::NoteOff{3, 60, 64.0f / 127.0f}},
      {"note on", pack(0x90, 60, 100), NoteEvent::NoteOn{0, 60, 100.0f / 127.0f}},
      {"note on full velocity", pack(0x9F, 127, 127), NoteEvent::NoteOn{15, 127, 1.0f}},
      {"note on velocity 0 is a note off", pack(0x90, 64, 0), NoteEvent::NoteOff{0, 64, 0.0f}},
      {"note data bytes masked to 7 bits", pack(0x95, 0xBC, 0xFF), NoteEvent::NoteOn{5, 0x3C, 1.0f}},
      {"note on velocity 0x80 masks to 0", pack(0x91, 10, 0x80), NoteEvent::NoteOff{1, 10, 0.0f}},
      {"bits above the message ignored", pack(0x92, 61, 1) | 0xFF000000u, NoteEvent::NoteOn{2, 61, 1.0f / 127.0f}},
      {"bend lowest", pack(0xE0, 0, 0), NoteEvent::PitchBend{0, 0, -1.0f}},
      {"bend centre", pack(0xE1, 0, 64), NoteEvent::PitchBend{1, 8192, 0.0f}},
      {"bend highest", pack(0xEF, 127, 127), NoteEvent::PitchBend{15, 16383, 1.0f}},
      {"bend just below centre", pack(0xE0, 127, 63), NoteEvent::PitchBend{0, 8191, -1.0f / 8192.0f}},
      {"bend just above centre", pack(0xE0, 1, 64), NoteEvent::PitchBend{0, 8193, 1.0f / 8191.0f}},
      {"bend data masked", pack(0xE0, 0x80, 0xC0), NoteEvent::PitchBend{0, 8192, 0.0f}},
      {"poly aftertouch", pack(0xA4, 60, 99), NoteEvent::Midi{0xA4, 60, 99}},
      {"control change unmasked", pack(0xB0, 0x81, 0xFF), NoteEvent::Midi{0xB0, 0x81, 0xFF}},
      {"program change", pack(0xC9, 5, 0), NoteEvent::Midi{0xC9, 5, 0}},
      {"channel aftertouch", pack(0xD2, 77, 0), NoteEvent::Midi{0xD2, 77, 0}},
      {"system clock", pack(0xF8, 0, 0), NoteEvent::Midi{0xF8, 0, 0}},
      {"song position", pack(0xF2, 0x10, 0x20), NoteEvent::Midi{0xF2, 0x10, 0x20}},
  };
  for (const MidiCase& c : cases) {
    EXPECT_EQ(NoteEvent::from_midi(c.packed), c.expected) << c.what;
  }
}

TEST(NoteEvent, KindFollowsTheVariant) {
  EXPECT_EQ(NoteEvent(NoteEvent::NoteOn{}).kind(), NoteEvent::Kind::NoteOn);
  EXPECT_EQ(NoteEvent(NoteEvent::NoteOff{}).kind(), NoteEvent::Kind::NoteOff);
  EXPECT_EQ(NoteEvent(NoteEvent::PitchBend{}).kind(), NoteEvent::Kind::PitchBend);
  const NoteEvent midi = NoteEvent::Midi{0xB0, 64, 127};
  EXPECT_EQ(midi.kind(), NoteEvent::Kind::Midi);
  // as<T> yields a pointer to the held alternative, or null when another one is held.
  ASSERT_NE(midi.as<NoteEvent::Midi>(), nullptr);
  EXPECT_EQ(midi.as<NoteEvent::Midi>()->data1, 64);
  EXPECT_EQ(midi.as<NoteEvent::NoteOn>(), nullptr);
}
