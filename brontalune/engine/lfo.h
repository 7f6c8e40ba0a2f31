// Low-frequency oscillators stepped once per control tick: six shapes, tempo
// sync, and a sample-and-hold value drawn at every wrap of the phase.
#pragma once

#include <array>
#include <cstdint>

namespace brontalune_engine::lfo {

enum class LfoShape : std::uint8_t { Sine = 0, Tri = 1, SawUp = 2, SawDown = 3, Square = 4, SampleHold = 5 };
inline constexpr std::size_t kShapeCount = 6;
// "Sine", "Tri", "Saw+", "Saw-", "Square", "S&H"; values past S&H read as "S&H".
const char* shape_label(LfoShape shape);
// The phase a restarting LFO is set to, so that every shape but Square and
// S&H starts at 0.
float start_phase(LfoShape shape);
// The shape's value at phase p (0..1); S&H gives the held value.
float shape_value(LfoShape shape, float p, float held);

struct LfoSettings {
  std::uint64_t division = 6;  // row of the tempo-division table
  float rate = 1.0f;           // Hz
  LfoShape shape = LfoShape::Sine;
  bool sync = false;

  // The rate in Hz: tempo / 60 / beats of the division when synced (rows
  // past the last read as the last).
  float hz(float tempo) const;
  bool operator==(const LfoSettings&) const = default;
};

inline constexpr float kMinHz = 0.001f;
inline constexpr float kMaxHz = 40.0f;

// The LFO 2 generator's start, and LFO 1's of member k in slot i.
inline constexpr std::uint64_t kLfo2Generator = 0x1F020000C0DE0003ull;
constexpr std::uint64_t lfo1_generator(std::uint64_t slot, std::uint64_t member) {
  return (slot * 8 + member) * 1663821222ull + 0x53A0B9613CAC61BBull;
}

struct Lfo {
  std::uint64_t generator = kLfo2Generator;  // xorshift64, never 0
  float control_rate = 750.0f;               // ticks per second (sample rate / 64)
  float phase = 0.0f;                        // 0..1
  float held = 0.0f;                         // sample-and-hold value, -1..1

  // One tick at `rate` Hz (limited to 0.001..40); returns the shape's value
  // at the new phase. A wrap draws a new held value.
  float step(float rate, LfoShape shape);
};

// LFO 1's delay and fade-in factor at t seconds after the note start.
float delay_factor(float t, float delay, float fade);

}  // namespace brontalune_engine::lfo
