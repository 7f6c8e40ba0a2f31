// The stereo echo of the effect tail: free or tempo-synced time, feedback,
// ping-pong, and a colour control that tilts the spectrum of the repeats.
// What is fed back is cleaned (DC blocker, optional low-pass) and tilted; the
// repeats heard are the raw reads.
#pragma once

#include <cstddef>
#include <vector>

#include "orvane-fx/fx.h"
#include "orvane-fx/mix_gains.h"
#include "orvane-fx/smoother.h"

namespace orvane_fx::chain {
struct TailParams;
}

namespace orvane_fx::delay {

// A power-of-two ring; `write` is the index of the most recently written
// sample, and the sample of age k sits at (write - k) & mask.
struct Ring {
  std::vector<float> buffer;  // sized once by the constructor
  std::size_t mask = 0;
  std::size_t write = 0;

  explicit Ring(std::size_t length);  // length: a power of two

  float at(std::size_t age) const { return buffer[(write - age) & mask]; }
  void push(float x) {
    write = (write + 1) & mask;
    buffer[write] = x;
  }
  // Catmull-Rom between the samples of ages floor(d) and floor(d) + 1; d >= 1.
  float read_cubic(float d) const;
  void clear();
};

// y = x - x1 + R y1: a one-pole DC blocker (R = 1 - 2 pi 10 Hz / SR).
struct DcBlocker {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float r = 0.0f;

  float step(float x) {
    const float y = x - x1 + r * y1;
    x1 = x;
    y1 = y;
    return y;
  }
};

struct StereoDelay {
  static constexpr float kRingSeconds = 4.0f;
  static constexpr float kMaxFeedback = 0.95f;

  Ring left;
  Ring right;
  DcBlocker dc_left;
  DcBlocker dc_right;
  float lowpass_left = 0.0f;
  float lowpass_right = 0.0f;
  float lowpass_amount = 0.0f;  // 0 = off
  smoother::Smoother time;      // delay in samples, 100 ms
  float sample_rate;
  float max_delay;  // samples
  float feedback = 0.45f;
  float tempo = 120.0f;  // beats per minute, written by the owner before set_params
  float tilt_left = 0.0f;
  float tilt_right = 0.0f;
  float tilt_coefficient;  // one-pole split at 1 kHz
  smoother::Smoother low_gain;
  smoother::Smoother high_gain;
  smoother::Smoother mix;
  mix_gains::MixGains mix_gains;
  float mix_amount = 1.0f;
  bool on = false;
  bool mix_set = false;  // false: the next set_params snaps the mix
  bool active = false;   // false: becoming active clears the rings first
  bool time_set = true;  // false (after reset): the next set_params snaps the time
  bool ping_pong = false;

  explicit StereoDelay(float sample_rate);

  void set_params(const chain::TailParams& p);
  void clear();
  void reset();

  // One stereo sample; reads come before writes, so an integral delay of d
  // returns the input of d + 1 samples earlier.
  fx::Stereo process(float l, float r);

  // The tail's step: process while on or still fading out, otherwise pass
  // the pair through and fall inactive.
  fx::Stereo run(float l, float r) {
    if (on || mix.current > 0.0f) return process(l, r);
    active = false;
    return {l, r};
  }
};

static_assert(fx::FxKernelWithParams<StereoDelay>);

}  // namespace orvane_fx::delay
