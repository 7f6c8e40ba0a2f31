// The morph position of one lane (stack member or display) between curves A
// and B, from the oscillator's Morph and its modulation depths.
#pragma once

namespace brontalune_engine::morph {

struct MorphSettings {
  float morph = 0.0f;       // 0..1
  float env_depth = 0.0f;   // -1..1, times the modulation envelope
  float lfo1_depth = 0.0f;  // -1..1, times the lane's LFO 1
  float lfo2_depth = 0.0f;  // -1..1, times the global LFO 2

  // The part shared by every lane of a voice: env depth * env level + morph
  // + LFO 2 depth * LFO 2.
  float base(float env_level, float lfo2) const { return env_depth * env_level + morph + lfo2_depth * lfo2; }
  // clamp(base + lfo1 * LFO 1 depth + offset, 0, 1), added in this order;
  // offset is Morph Spread times the member's position.
  float lane(float base, float lfo1, float offset) const;

  bool operator==(const MorphSettings&) const = default;
};

}  // namespace brontalune_engine::morph
