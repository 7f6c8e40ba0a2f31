#include "orvane-fx/reverb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "orvane-dsp/sine_fade.h"
#include "orvane-dsp/vector.h"
#include "orvane-fx/chain.h"
#include "quillframe-base/numeric.h"

#if ORVANE_DSP_VECTOR
#include <immintrin.h>
#endif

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
  // The largest size_factor is 2, so the ring must hold twice the longest base length plus 6
  // frames. The count is rounded up to a power of two so frames can be indexed with a mask, and it
  // is never below 2.
  const double samples = std::ceil(2.0 * static_cast<double>(FdnReverb::kBaseSeconds[kLines - 1]) * sample_rate + 6.0);
  return std::max<std::size_t>(std::bit_ceil(num::sat_cast<std::size_t>(samples)), 2);
}

#if ORVANE_DSP_VECTOR

// One butterfly stage of hadamard on all eight lanes: `partner` holds each
// lane's partner; the lower lane of a pair gets a + b, the upper a - b, with a
// the lower and b the upper value as in the plain form.
ORVANE_DSP_AVX2 inline __m256 butterfly(__m256 v, __m256 partner, __m256 upper) {
  // In a lower lane, v + partner is a + b; in an upper lane, partner holds the lower value a and v
  // holds b, so partner - v is a - b.
  return _mm256_blendv_ps(_mm256_add_ps(v, partner), _mm256_sub_ps(partner, v), upper);
}

// hadamard's three stages (strides 1, 2 and 4) in one register.
ORVANE_DSP_AVX2 inline __m256 hadamard_avx2(__m256 v) {
  // Lanes whose mask bits are all set take the difference: the odd lanes, then the upper lane of
  // each pair, then the upper half of the register.
  const __m256 odd = _mm256_castsi256_ps(_mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1));
  const __m256 pair_upper = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, -1, -1, 0, 0, -1, -1));
  const __m256 half_upper = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1));
  // The permute with (2, 3, 0, 1) swaps neighbouring lanes, (1, 0, 3, 2) swaps pairs, and
  // permute2f128 swaps the two 128-bit halves.
  v = butterfly(v, _mm256_permute_ps(v, _MM_SHUFFLE(2, 3, 0, 1)), odd);
  v = butterfly(v, _mm256_permute_ps(v, _MM_SHUFFLE(1, 0, 3, 2)), pair_upper);
  return butterfly(v, _mm256_permute2f128_ps(v, v, 1), half_upper);
}

ORVANE_DSP_AVX2 inline __m256 abs_avx2(__m256 x) {
  // Clears the sign bit.
  return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
}

// FdnReverb::process from the delays to the frame written, the eight lines in
// the eight lanes: every lane the same float operations in the same order.
ORVANE_DSP_AVX2 void network_avx2(FdnReverb& rv, float s, float l, float r, std::array<float, kLines>& y_out) {
  const __m256 phase = _mm256_loadu_ps(rv.phases.data());
  // modulation = kModulationDepth * parabolic_sine(phase)
  const __m256 u = _mm256_sub_ps(phase, _mm256_set1_ps(0.5f));
  // Example: phase 0.25 gives u = -0.25, and 16 x (-0.25) x (0.25 - 0.5) = 1. The correction term
  // then adds 0.225 x 1 x (1 - 1) = 0, so the modulation is +2 samples.
  __m256 ps = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(16.0f), u),
                            _mm256_sub_ps(abs_avx2(u), _mm256_set1_ps(0.5f)));
  ps = _mm256_add_ps(ps, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.225f), ps),
                                       _mm256_sub_ps(abs_avx2(ps), _mm256_set1_ps(1.0f))));
  const __m256 modulation = _mm256_mul_ps(_mm256_set1_ps(kModulationDepth), ps);
  const __m256 raw = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(rv.lengths.data()), _mm256_set1_ps(s)), modulation);
  const __m256 lo = _mm256_set1_ps(1.0f);
  const __m256 hi = _mm256_set1_ps(rv.max_delay);
  // This clamps to [1, max_delay]; the lower test uses raw, which gives the same result because
  // max_delay is at least 2.
  __m256 d = _mm256_blendv_ps(raw, hi, _mm256_cmp_ps(raw, hi, _CMP_GT_OQ));
  d = _mm256_blendv_ps(d, lo, _mm256_cmp_ps(raw, lo, _CMP_LT_OQ));
  const __m256 next = _mm256_add_ps(phase, _mm256_set1_ps(rv.modulation_increment));
  _mm256_storeu_ps(rv.phases.data(), _mm256_blendv_ps(next, _mm256_sub_ps(next, lo),
                                                      _mm256_cmp_ps(next, lo, _CMP_GE_OQ)));

  // Frame index (write - age) & mask, times 8, plus the line.
  const __m256i k = _mm256_cvttps_epi32(d);
  // k is the whole number of frames of delay (d >= 1 keeps it positive) and t is the fraction
  // between frame k and frame k + 1.
  const __m256 t = _mm256_sub_ps(d, _mm256_cvtepi32_ps(k));
  const __m256i write = _mm256_set1_epi32(static_cast<std::int32_t>(rv.ring.write));
  const __m256i mask = _mm256_set1_epi32(static_cast<std::int32_t>(rv.ring.mask));
  const __m256i line = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i age_a = _mm256_and_si256(_mm256_sub_epi32(write, k), mask);
  const __m256i age_b = _mm256_and_si256(_mm256_sub_epi32(_mm256_sub_epi32(write, k), _mm256_set1_epi32(1)), mask);
  const float* base = rv.ring.buffer.data();
  // The frame index times 8 plus the line gives the float offset into the interleaved buffer;
  // scale 4 converts that offset to bytes.
  const __m256 a = _mm256_i32gather_ps(base, _mm256_add_epi32(_mm256_slli_epi32(age_a, 3), line), 4);
  const __m256 b = _mm256_i32gather_ps(base, _mm256_add_epi32(_mm256_slli_epi32(age_b, 3), line), 4);
  const __m256 read = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
  const __m256 damping = _mm256_set1_ps(rv.damping);
  // A one-pole low-pass on each line: the closer damping is to 1, the lower the cutoff.
  const __m256 y = _mm256_add_ps(_mm256_mul_ps(damping, _mm256_loadu_ps(rv.damping_states.data())),
                                 _mm256_mul_ps(_mm256_set1_ps(1.0f - rv.damping), read));
  _mm256_storeu_ps(rv.damping_states.data(), y);
  _mm256_storeu_ps(y_out.data(), y);

  const __m256 mixed = hadamard_avx2(y);
  const __m256 in = _mm256_setr_ps(l, -l, l, l, -r, r, -r, -r);
  float* frame = rv.ring.next_frame();
  _mm256_storeu_ps(frame, _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(mixed, _mm256_set1_ps(kHadamardScale)),
                                                      _mm256_set1_ps(rv.loop_gain)),
                                        in));
}
#endif

}  // namespace


// An unnormalised in-place Hadamard transform over strides 1, 2 and 4. Applying it twice gives 8
// times the input, so the 1/sqrt(8) factor in process keeps the mixing energy-preserving.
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
    // The phases start 1/8 of a cycle apart, so the lines' modulations are out of step with each
    // other.
    phases[i] = static_cast<float>(i) / static_cast<float>(kLines);
  }
  // loop_gain_for reads lengths, so it can only run once the loop has filled them.
  loop_gain = loop_gain_for(kStartFactor, kStartDecay);
}

// A size of 0..1 maps to a factor of 0.2..2.0; size 0.55 gives 1.19, which is kStartFactor.
float FdnReverb::size_factor(float s) { return num::min(num::max(s, 0.0f), 1.0f) * 1.8f + 0.2f; }

float FdnReverb::loop_gain_for(float factor, float decay_seconds) const {
  float sum = 0.0f;
  for (float len : lengths) sum += len;
  const float mean = sum / static_cast<float>(kLines);
  const float decay = num::max(decay_seconds, kMinDecay);
  // Each pass round a loop of mean length mean x factor samples scales by g. After decay x
  // sample_rate samples the loop has been passed decay x sample_rate / (mean x factor) times, and
  // g to that power is 10^-3, which is -60 dB.
  const float g = std::pow(10.0f, -3.0f * mean * factor / (decay * sample_rate));
  return num::min(num::max(g, 0.0f), kMaxLoopGain);
}

float FdnReverb::damping_cutoff(float damp) {
  const float d = num::max(damp, 0.0f);
  // Damp 0 gives 20 kHz, damp 0.5 about 3162 Hz and damp 1 gives 500 Hz; values above 1 stay at
  // 500 Hz.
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
  // The first call after construction or reset snaps the size; later calls glide to it over
  // kSizeSeconds.
  if (!size_set) {
    size.current = factor;
    size_set = true;
  }
  size.target = factor;
  loop_gain = loop_gain_for(factor, p.reverb_decay);
  // The one-pole coefficient is exp(-2 pi fc / sr), so a higher cutoff gives a smaller
  // coefficient.
  damping = std::exp(-2.0f * std::numbers::pi_v<float> * damping_cutoff(p.reverb_damp) / sample_rate);
}

void FdnReverb::clear() {
  ring.clear();
  damping_states.fill(0.0f);
  for (std::size_t i = 0; i < kLines; ++i) phases[i] = static_cast<float>(i) / static_cast<float>(kLines);
}

void FdnReverb::reset() {
  clear();
  // The size smoother keeps its value; because size_set is false, the next set_params snaps it.
  mix.current = mix.target = 0.0f;
  on = mix_set = size_set = false;
}

fx::Stereo FdnReverb::process(float l, float r) {
  const float s = size.step();
  std::array<float, kLines> y;
#if ORVANE_DSP_VECTOR
  // The AVX2 path is chosen at run time, so the same build runs on machines without it.
  if (orvane_dsp::vector::enabled()) {
    network_avx2(*this, s, l, r, y);
    return mix_out(l, r, y);
  }
#endif
  // Delays first (a loop the compiler can vectorise), then the reads.
  std::array<float, kLines> d;
  for (std::size_t i = 0; i < kLines; ++i) {
    const float modulation = kModulationDepth * orvane_dsp::sine_fade::parabolic_sine(phases[i]);
    // Never NaN (finite lengths, size and modulation), so the comparing clamp serves.
    d[i] = num::clamp(lengths[i] * s + modulation, 1.0f, max_delay);
    const float next = phases[i] + modulation_increment;
    phases[i] = next >= 1.0f ? next - 1.0f : next;
  }
  for (std::size_t i = 0; i < kLines; ++i) {
    // d lies in [1, max_delay], so the truncation is in range.
    const auto k = static_cast<std::uint32_t>(static_cast<std::int32_t>(d[i]));
    const float t = d[i] - static_cast<float>(k);
    // Reads line i at whole delays k and k + 1, for interpolation between them.
    const float a = ring.at(k, i);
    const float b = ring.at(k + 1, i);
    const float read = a + (b - a) * t;
    y[i] = damping * damping_states[i] + (1.0f - damping) * read;
    damping_states[i] = y[i];
  }

  std::array<float, kLines> mixed = y;
  hadamard(mixed);
  const std::array<float, kLines> in{l, -l, l, l, -r, r, -r, -r};
  // The frame is written only after all eight reads, so the reads in this sample see only earlier
  // frames.
  float* frame = ring.next_frame();
  for (std::size_t j = 0; j < kLines; ++j) frame[j] = (mixed[j] * kHadamardScale) * loop_gain + in[j];
  return mix_out(l, r, y);
}

fx::Stereo FdnReverb::mix_out(float l, float r, const std::array<float, kLines>& y) {
  // The 0.5 scales each sum of four lines.
  const float wet_l = 0.5f * (y[0] + y[1] + y[2] + y[3]);
  const float wet_r = 0.5f * (y[4] + y[5] + y[6] + y[7]);
  // The mix smoother steps once per sample; MixGains recomputes its square roots only when the
  // stepped mix changes.
  mix_gains.update(mix.step());
  return {l * mix_gains.dry + wet_l * mix_gains.wet, r * mix_gains.dry + wet_r * mix_gains.wet};
}

}  // namespace orvane_fx::reverb
