// The effect chain of the synth's output and the block of settings it takes.
#pragma once

#include <cstdint>
#include <span>

#include "orvane-fx/cleanup.h"
#include "orvane-fx/delay.h"
#include "orvane-fx/dynamics.h"
#include "orvane-fx/limiter.h"
#include "orvane-fx/local_os.h"
#include "orvane-fx/phaser.h"
#include "orvane-fx/reverb.h"
#include "orvane-fx/smoother.h"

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

// The cross-fade of the output limiter, driven by the Limiter switch.
struct LimiterMix {
  smoother::Smoother level;  // 0: bypassed, on_level: fully limited; 10 ms
  float on_level = 1.0f;
  bool last_switch = false;
  bool set = false;     // false: the next switch value is taken at once
  bool active = false;  // false: the limiter is reset before its next use
};

// The effect tail: high-pass, dynamics and phaser (each in a Local2x), delay,
// reverb and master gain per sample, then the limiter cross-fade. Every
// buffer is sized by the constructor; nothing allocates afterwards.
struct TailFx {
  static constexpr float kMasterStart = 0.1f;
  static constexpr float kMasterSeconds = 0.005f;
  static constexpr float kLimiterSeconds = 0.01f;

  util::limiter::StereoLimiter limiter;
  LimiterMix limiter_mix;
  reverb::FdnReverb reverb;
  delay::StereoDelay delay;
  local_os::Local2x<dynamics::DynamicsBlock> dynamics;
  local_os::Local2x<phaser::StereoPhaser> phaser;
  smoother::Smoother master_gain;
  cleanup::CleanupFilter high_pass;
  float sample_rate;
  bool skip_silence = true;  // silent blocks may bypass dynamics and phaser

  // Stops when 0.45 x sample_rate is below 20 Hz.
  explicit TailFx(float sample_rate);

  // Applies the settings to every block: delay, reverb, high-pass cutoff,
  // phaser (and its 2x wish), dynamics (2x while Dyn Drive > 0), master gain target.
  void set_params(const TailParams& p, bool phaser_oversampling);
  // Clears all signal memory and mix states so the next set_params snaps;
  // the master gain and the high-pass coefficients stay.
  void reset();

  // process, then limit on the outputs.
  void run(bool limiter_on, std::span<float> in_left, std::span<float> in_right, std::span<float> out_left,
           std::span<float> out_right);
  // The chain without the limiter; the inputs are high-passed in place.
  void process(std::span<float> in_left, std::span<float> in_right, std::span<float> out_left,
               std::span<float> out_right);
  // The limiter cross-fade, in place.
  void limit(bool limiter_on, std::span<float> out_left, std::span<float> out_right);

  // 10^(clamp(dB, -60, 6) / 20).
  static float volume_gain(float db);
};


}  // namespace orvane_fx::chain
