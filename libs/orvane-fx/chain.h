// The effect chain of the synth's output and the block of settings it takes.
#pragma once

#include <cstdint>

namespace orvane_fx::chain {

// The effect settings, in plain units, as the tail takes them as a whole.
struct TailParams {
  float hp_cutoff = 20.0f;  // Hz
  bool dyn_on = false;
  float dyn_threshold = -12.0f;  // dB
  float dyn_ratio = 4.0f;
  float dyn_attack = 10.0f;    // ms
  float dyn_release = 100.0f;  // ms
  float dyn_makeup = 0.0f;     // dB
  float dyn_drive = 0.0f;      // dB
  float dyn_mix = 1.0f;        // 0..1
  bool phaser_on = false;
  float phaser_rate = 0.4f;  // Hz
  float phaser_depth = 0.6f;
  float phaser_feedback = 0.3f;  // -0.9..0.9
  float phaser_mix = 0.5f;
  float phaser_spread = 1.0f;
  bool delay_on = false;
  float delay_time = 375.0f;  // ms
  bool delay_sync = true;
  std::uint64_t delay_division = 10;  // position into SUBDIVISIONS
  float delay_feedback = 0.45f;       // 0..0.95
  float delay_mix = 0.25f;
  bool delay_ping_pong = false;
  float delay_colour = 0.0f;   // -1..1
  float delay_lowpass = 0.0f;  // feedback-path low-pass amount, 0..1; always 0 here
  bool reverb_on = true;
  float reverb_size = 0.55f;
  float reverb_decay = 2.4f;  // s
  float reverb_damp = 0.5f;
  float reverb_mix = 0.2f;
  float volume_db = -20.0f;  // dB
  bool limiter = false;

  bool operator==(const TailParams&) const = default;
};

}  // namespace orvane_fx::chain
