#include "orvane-fx/reverb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "orvane-dsp/sine_fade.h"
#include "orvane-fx/chain.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::reverb {
namespace {

namespace num = quillframe_base::num;
using smoother::Smoother;

constexpr float kSizeSeconds = 0.5f;
constexpr float kMixSeconds = 0.03f;
constexpr float kModulationHz = 0.5f;
constexpr float kModulationDepth = 2.0f;  // samples either way
constexpr float kStartFactor = 1.19f;     // Size 0.55
constexpr float kStartDecay = 2.4f;       // s
constexpr float kStartDamping = 19869.176f;  // 2 pi x 3162.3 Hz (Damp 0.5)
constexpr float kMinDecay = 0.1f;
constexpr float kMaxLoopGain = 0.999f;
// The nearest float to 1/sqrt(8), plus one unit in the last place.
constexpr float kHadamardScale = 0.35355341f;

std::size_t frame_count(float sample_rate) {
  const double samples = std::ceil(2.0 * static_cast<double>(FdnReverb::kBaseSeconds[kLines - 1]) * sample_rate + 6.0);
  return std::max<std::size_t>(std::bit_ceil(num::sat_cast<std::size_t>(samples)), 2);
}

}  // namespace

void hadamard(std::array<float, kLines>& v) {
  for (std::size_t stride = 1; stride < kLines; stride *= 2) {
    for (std::size_t i = 0; i < kLines; i += 2 * stride) {
      for (std::size_t j = i; j < i + stride; ++j) {
        const float a = v[j];
        const float b = v[j + stride];
        v[j] = a + b;
        v[j + stride] = a - b;
      }
    }
  }
}

FdnReverb::FdnReverb(float sr)
    : ring(frame_count(sr)),
      sample_rate(sr),
      inverse_sample_rate(1.0f / sr),
      max_delay(num::max(static_cast<float>(ring.frames) - 2.0f, 2.0f)),
      size(kStartFactor, Smoother::coefficient_for(kSizeSeconds, sr)),
      modulation_increment(kModulationHz / sr),
      damping(std::exp(-kStartDamping / sr)),
      loop_gain(0.0f),
      mix(0.0f, Smoother::coefficient_for(kMixSeconds, sr)) {
  for (std::size_t i = 0; i < kLines; ++i) {
    lengths[i] = kBaseSeconds[i] * sr;
    phases[i] = static_cast<float>(i) / static_cast<float>(kLines);
  }
  loop_gain = loop_gain_for(kStartFactor, kStartDecay);
}

float FdnReverb::size_factor(float s) { return num::min(num::max(s, 0.0f), 1.0f) * 1.8f + 0.2f; }

float FdnReverb::loop_gain_for(float factor, float decay_seconds) const {
  float sum = 0.0f;
  for (float len : lengths) sum += len;
  const float mean = sum / static_cast<float>(kLines);
  const float decay = num::max(decay_seconds, kMinDecay);
  const float g = std::pow(10.0f, -3.0f * mean * factor / (decay * sample_rate));
  return num::min(num::max(g, 0.0f), kMaxLoopGain);
}

float FdnReverb::damping_cutoff(float damp) {
  const float d = num::max(damp, 0.0f);
  return d > 1.0f ? 500.0f : 20000.0f * std::pow(0.025f, d);
}

void FdnReverb::set_params(const chain::TailParams& p) {
  on = p.reverb_on;
  mix_amount = num::min(num::max(p.reverb_mix, 0.0f), 1.0f);
  mix.target = on ? mix_amount : 0.0f;
  if (!mix_set) {
    mix.current = mix.target;
    mix_set = true;
  }
  const float factor = size_factor(p.reverb_size);
  if (!size_set) {
    size.current = factor;
    size_set = true;
  }
  size.target = factor;
  loop_gain = loop_gain_for(factor, p.reverb_decay);
  damping = std::exp(-2.0f * std::numbers::pi_v<float> * damping_cutoff(p.reverb_damp) / sample_rate);
}

void FdnReverb::clear() {
  ring.clear();
  damping_states.fill(0.0f);
  for (std::size_t i = 0; i < kLines; ++i) phases[i] = static_cast<float>(i) / static_cast<float>(kLines);
}

void FdnReverb::reset() {
  clear();
  mix.current = mix.target = 0.0f;
  on = mix_set = size_set = false;
}

fx::Stereo FdnReverb::process(float l, float r) {
  const float s = size.step();
  // Delays first (a loop the compiler can vectorise), then the reads.
  std::array<float, kLines> d;
  for (std::size_t i = 0; i < kLines; ++i) {
    const float modulation = kModulationDepth * orvane_dsp::sine_fade::parabolic_sine(phases[i]);
    // Never NaN (finite lengths, size and modulation), so the comparing clamp serves.
    d[i] = num::clamp(lengths[i] * s + modulation, 1.0f, max_delay);
    const float next = phases[i] + modulation_increment;
    phases[i] = next >= 1.0f ? next - 1.0f : next;
  }
  std::array<float, kLines> y;
  for (std::size_t i = 0; i < kLines; ++i) {
    // d lies in [1, max_delay], so the truncation is in range.
    const auto k = static_cast<std::uint32_t>(static_cast<std::int32_t>(d[i]));
    const float t = d[i] - static_cast<float>(k);
    const float a = ring.at(k, i);
    const float b = ring.at(k + 1, i);
    const float read = a + (b - a) * t;
    y[i] = damping * damping_states[i] + (1.0f - damping) * read;
    damping_states[i] = y[i];
  }

  const float wet_l = 0.5f * (y[0] + y[1] + y[2] + y[3]);
  const float wet_r = 0.5f * (y[4] + y[5] + y[6] + y[7]);

  std::array<float, kLines> mixed = y;
  hadamard(mixed);
  const std::array<float, kLines> in{l, -l, l, l, -r, r, -r, -r};
  float* frame = ring.next_frame();
  for (std::size_t j = 0; j < kLines; ++j) frame[j] = (mixed[j] * kHadamardScale) * loop_gain + in[j];

  mix_gains.update(mix.step());
  return {l * mix_gains.dry + wet_l * mix_gains.wet, r * mix_gains.dry + wet_r * mix_gains.wet};
}

}  // namespace orvane_fx::reverb
