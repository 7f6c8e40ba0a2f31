// ADSR envelopes stepped once per control tick, with a linear or an
// exponential shape.
#pragma once

#include <cstdint>

namespace brontalune_engine::envelope {

enum class Stage : std::uint8_t { Attack = 0, Decay = 1, Sustain = 2, Release = 3, Idle = 4 };

// "Lin", "Exp"; any value other than Exp steps linearly.
enum class Shape : std::uint8_t { Lin = 0, Exp = 1 };
const char* shape_label(Shape shape);

struct EnvSettings {
  float attack = 0.01f;  // seconds
  float decay = 0.6f;    // seconds
  float sustain = 0.8f;  // 0..1
  float release = 0.4f;  // seconds
  Shape shape = Shape::Lin;
  bool operator==(const EnvSettings&) const = default;
};

struct Adsr {
  float level = 0.0f;
  Stage stage = Stage::Idle;

  // Advances by dt seconds and returns the new level.
  //  Exp: attack heads for 1.2 so that it meets 1 after the attack time;
  //       decay and release approach their targets with time constant T / 5
  //       and snap once within 0.0001 (-80 dB).
  //  Lin: each stage moves by dt / T of the whole range 0..1 per step, so the
  //       decay time is the time to fall from 1 to 0, not from 1 to sustain.
  //  A time of 0 (or less) completes its stage in one step.
  float step(const EnvSettings& settings, float dt);
  // level *= clamp(x, 0, 1); used when a stolen voice is reused.
  void scale(float x);
};

}  // namespace brontalune_engine::envelope
