// Stereo-linked peak compressor with a 6 dB soft knee, makeup, tanh drive and
// dry/wet mix; the first stage of the effect tail. Runs inside a Local2x,
// which moves it to twice the rate while the drive is engaged.
#pragma once

#include <cstdint>
#include <span>

#include "orvane-dsp/saturator.h"
#include "orvane-fx/fx.h"
#include "orvane-fx/local_os.h"
#include "orvane-fx/smoother.h"

namespace orvane_fx::dynamics {

struct DynamicsBlock {
  using Smoother = smoother::Smoother;

  orvane_dsp::fx::adaa::AdaaTanh drive_left;
  orvane_dsp::fx::adaa::AdaaTanh drive_right;
  float rate;
  float envelope = 0.0f;  // linear peak level
  float attack_coefficient;
  float release_coefficient;
  Smoother threshold;  // dB
  Smoother slope;      // 1 - 1/ratio
  Smoother makeup;     // linear gain
  Smoother drive;      // D = 10^(drive dB / 20) - 1
  float stash_left = 0.0f;  // the last pre-drive sample
  float stash_right = 0.0f;
  float drive_fade = 0.0f;  // 0..1, raised-cosine weight of the anti-aliased drive
  float drive_fade_step;
  Smoother mix;
  bool reseed = true;  // the anti-aliased saturators must be primed before use
  bool drive_on = false;
  bool params_set = false;  // the next set_from snaps
  bool on = true;
  bool running = false;

  explicit DynamicsBlock(float rate_hz);

  // Takes the Dyn fields of the settings (clamped to their ranges).
  void set_from(const chain::TailParams& p);
  fx::Stereo process(float left, float right);
  void process_block(std::span<float> left, std::span<float> right);
  void follow(const DynamicsBlock& other);
  bool quiescent() const;
  void reset();
  // The level detector decays as over n silent samples.
  void skip(std::uint32_t n);

  // Gain change in dB (0 or negative) for a level `over_db` above the
  // threshold: 6 dB soft knee around it, slope above.
  static float gain_reduction_db(float over_db, float slope);
  // 2^(0.1660964 dB) = 10^(dB / 20).
  static float db_to_gain(float db);
};
static_assert(local_os::Kernel<DynamicsBlock>);

}  // namespace orvane_fx::dynamics
