// The reverb of the effect tail: an eight-line feedback delay network with
// slowly modulated lengths, a one-pole damping low-pass in every line, a
// normalised Hadamard mix and a loop gain set from the decay time. The left
// input feeds and is heard from lines 0-3, the right from lines 4-7.
#pragma once

#include <array>
#include <cstddef>

#include "orvane-dsp/interleaved_ring.h"
#include "orvane-fx/fx.h"
#include "orvane-fx/mix_gains.h"
#include "orvane-fx/smoother.h"

namespace orvane_fx::chain {
struct TailParams;
}

namespace orvane_fx::reverb {

inline constexpr std::size_t kLines = 8;

// v := H v for the 8 x 8 Hadamard matrix in natural order,
// H[j][k] = (-1)^popcount(j & k), by three stages of sums and differences
// (strides 1, 2 and 4). Unnormalised.
void hadamard(std::array<float, kLines>& v);

struct FdnReverb {
  // Line lengths at size factor 1, in seconds.
  static constexpr std::array<float, kLines> kBaseSeconds{0.0297f, 0.0371f, 0.0411f, 0.0437f,
                                                          0.0533f, 0.0597f, 0.0671f, 0.0793f};

  std::array<float, kLines> lengths;  // samples at size factor 1
  std::array<float, kLines> phases;   // modulation, 0..1
  std::array<float, kLines> damping_states{};
  orvane_dsp::fx::reverb::InterleavedRing<kLines> ring;
  float sample_rate;
  float inverse_sample_rate;
  float max_delay;          // samples
  smoother::Smoother size;  // length factor 0.2..2, 500 ms
  float modulation_increment;
  float damping;    // one-pole coefficient c in y = c y + (1 - c) x
  float loop_gain;  // 0..0.999
  smoother::Smoother mix;
  mix_gains::MixGains mix_gains;
  float mix_amount = 1.0f;
  bool on = false;
  bool mix_set = false;  // false: the next set_params snaps the mix
  bool size_set = true;  // false (after reset): the next set_params snaps the size

  explicit FdnReverb(float sample_rate);

  void set_params(const chain::TailParams& p);
  void clear();
  void reset();

  // Size factor of a Size setting 0..1.
  static float size_factor(float size);
  // The gain per pass that makes the mean line (times the factor) fall by
  // 60 dB in `decay_seconds`.
  float loop_gain_for(float factor, float decay_seconds) const;
  // Damping cutoff of a Damp setting: 20 kHz x 0.025^d, 500 Hz above 1.
  static float damping_cutoff(float damp);

  fx::Stereo process(float l, float r);
  // The dry and wet mix of one step, from the lines' damped reads y.
  fx::Stereo mix_out(float l, float r, const std::array<float, kLines>& y);

  // The tail's step: the network runs while on or fading out; otherwise it
  // is skipped and keeps its state.
  fx::Stereo run(float l, float r) {
    if (on || mix.current > 0.0f) return process(l, r);
    return {l, r};
  }
};

static_assert(fx::FxKernelWithParams<FdnReverb>);

}  // namespace orvane_fx::reverb
