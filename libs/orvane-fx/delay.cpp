/*
 * A stereo echo built on power-of-two rings read at a smoothed, fractional delay with cubic
 * interpolation. set_params clamps the settings, derives the delay in samples from tempo-synced
 * beats or from milliseconds, and snaps mix and time on their first application. process reads
 * both rings, cleans and tilts the reads for the feedback path, writes input plus feedback
 * (crossed over for ping-pong) and returns the dry/wet blend of the raw reads. The active flag
 * makes the first processed sample after a bypassed stretch clear the rings, so old echoes do not
 * return.
 */
#include "orvane-fx/delay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "orvane-dsp/sync.h"
#include "orvane-dsp/tilt_gains.h"
#include "orvane-fx/chain.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::delay {
namespace {

namespace num = quillframe_base::num;
using smoother::Smoother;

constexpr float kTimeSeconds = 0.1f;
constexpr float kGainSeconds = 0.02f;
constexpr float kMixSeconds = 0.03f;
constexpr float kDcCorner = 62.831856f;     // 2 pi x 10 Hz
constexpr float kTiltCorner = 6283.1855f;   // 2 pi x 1 kHz
constexpr float kStartSeconds = 0.375f;     // "1/8." at 120 beats per minute
constexpr std::size_t kLastDivision = 17;

std::size_t ring_length(float sample_rate) {
  const double samples = std::ceil(static_cast<double>(StereoDelay::kRingSeconds) * sample_rate);
  const auto n = num::sat_cast<std::size_t>(samples);
  // Example: 4 s at 48 kHz needs 192000 samples, rounded up to 262144; the floor of 2 keeps the
  // mask at least 1.
  return std::max<std::size_t>(std::bit_ceil(n), 2);
}

}  // namespace

Ring::Ring(std::size_t length) : buffer(length, 0.0f), mask(length - 1) {}

float Ring::read_cubic(float d) const {
  // d lies in [1, max delay], well inside the 32-bit range.
  const auto i = static_cast<std::size_t>(static_cast<std::int32_t>(d));
  const float t = d - static_cast<float>(i);
  const float ym1 = at(i - 1);
  const float y0 = at(i);
  const float y1 = at(i + 1);
  const float y2 = at(i + 2);
  const float t2 = t * t;
  const float t3 = t2 * t;
  // At t = 0 the weights are 0, 1, 0, 0, so an integral delay returns at(i) exactly.
  return ym1 * (-t3 + 2.0f * t2 - t) / 2.0f + y0 * (3.0f * t3 - 5.0f * t2 + 2.0f) / 2.0f +
         y1 * (-3.0f * t3 + 4.0f * t2 + t) / 2.0f + y2 * (t3 - t2) / 2.0f;
}

void Ring::clear() {
  std::fill(buffer.begin(), buffer.end(), 0.0f);
  write = 0;
}

// max_delay keeps four samples of the ring spare, so the read at age floor(d) + 2 stays inside the
// ring; at 48 kHz it is 262140 samples.
StereoDelay::StereoDelay(float sr)
    : left(ring_length(sr)),
      right(ring_length(sr)),
      sample_rate(sr),
      max_delay(num::max(static_cast<float>(left.buffer.size()) - 4.0f, 1.0f)),
      tilt_coefficient(1.0f - std::exp(-kTiltCorner / sr)),
      low_gain(1.0f, Smoother::coefficient_for(kGainSeconds, sr)),
      high_gain(1.0f, Smoother::coefficient_for(kGainSeconds, sr)),
      mix(0.0f, Smoother::coefficient_for(kMixSeconds, sr)) {
  // About 0.99869 at 48 kHz.
  dc_left.r = 1.0f - kDcCorner / sr;
  dc_right.r = dc_left.r;
  // The construction-time delay is 375 ms clamped into [1, max_delay], 18000 samples at 48 kHz;
  // time_set starts true, so the first set_params glides from it.
  time = Smoother(num::min(num::max(kStartSeconds * sr, 1.0f), max_delay),
                  Smoother::coefficient_for(kTimeSeconds, sr));
}

void StereoDelay::set_params(const chain::TailParams& p) {
  quillframe_base::check(max_delay >= 1.0f, "delay needs a longest delay of at least one sample");
  on = p.delay_on;
  mix_amount = num::min(num::max(p.delay_mix, 0.0f), 1.0f);
  mix.target = on ? mix_amount : 0.0f;
  // Only the first call after construction or reset snaps the mix; later changes glide over 30 ms.
  if (!mix_set) {
    mix.current = mix.target;
    mix_set = true;
  }
  feedback = num::min(num::max(p.delay_feedback, 0.0f), kMaxFeedback);
  lowpass_amount = num::min(num::max(p.delay_lowpass, 0.0f), 1.0f);
  ping_pong = p.delay_ping_pong;
  const auto gains = orvane_dsp::fx::delay::tilt_gains(p.delay_colour);
  low_gain.target = gains.low;
  high_gain.target = gains.high;

  float seconds;
  if (p.delay_sync) {
    // Division indices past the last table entry use the last entry.
    const std::size_t division = std::min<std::uint64_t>(p.delay_division, kLastDivision);
    // Beats divided by beats per second: an entry of 0.5 beats at 120 beats per minute lasts 0.25
    // s.
    seconds = orvane_dsp::sync::SUBDIVISIONS[division].beats / (tempo / 60.0f);
  } else {
    seconds = num::min(num::max(p.delay_time, 1.0f), 4000.0f) * 0.001f;
  }
  // At least one sample because read_cubic needs d >= 1, and at most max_delay to stay inside the
  // ring.
  const float samples = num::min(num::max(seconds * sample_rate, 1.0f), max_delay);
  if (!time_set) {
    time.current = samples;
    time_set = true;
  }
  time.target = samples;
}

void StereoDelay::clear() {
  left.clear();
  right.clear();
  dc_left.x1 = dc_left.y1 = 0.0f;
  dc_right.x1 = dc_right.y1 = 0.0f;
  lowpass_left = lowpass_right = 0.0f;
  tilt_left = tilt_right = 0.0f;
}

void StereoDelay::reset() {
  clear();
  mix.current = mix.target = 0.0f;
  on = mix_set = active = time_set = false;
}

fx::Stereo StereoDelay::process(float l, float r) {
  const float m = mix.step();
  // The mix is stepped first so that a fade-out after switching off still counts as active.
  const bool now_active = on || m > 0.0f;
  if (!active) clear();
  active = now_active;

  const float d = time.step();
  const float read_l = left.read_cubic(d);
  const float read_r = right.read_cubic(d);

  float yl = dc_left.step(read_l);
  float yr = dc_right.step(read_r);
  // k = 1 - amount, so an amount of 0.5 moves the low-pass halfway toward the input each sample.
  if (lowpass_amount > 0.0f) {
    const float k = 1.0f - lowpass_amount;
    lowpass_left = lowpass_left + k * (yl - lowpass_left);
    lowpass_right = lowpass_right + k * (yr - lowpass_right);
    yl = lowpass_left;
    yr = lowpass_right;
  }
  const float lg = low_gain.step();
  const float hg = high_gain.step();
  // At neutral colour both gains are 1 and the tilt split is skipped; its state is left as it was.
  if (lg != 1.0f || hg != 1.0f) {
    // Split at 1 kHz by a one-pole low-pass, weigh the two bands.
    const float low_l = tilt_left + tilt_coefficient * (yl - tilt_left);
    tilt_left = low_l;
    yl = lg * low_l + hg * (yl - low_l);
    const float low_r = tilt_right + tilt_coefficient * (yr - tilt_right);
    tilt_right = low_r;
    yr = lg * low_r + hg * (yr - low_r);
  }
  // Only the cleaned, tilted signal is fed back; the output further down uses the raw reads.
  const float fl = feedback * yl;
  const float fr = feedback * yr;
  if (ping_pong) {
    // The input's mono sum enters the right ring only and the feedback
    // crosses over, so every sound, centred ones too, answers first on the
    // right and then bounces from side to side.
    left.push(fr);
    right.push((l + r) * 0.5f + fl);
  } else {
    left.push(l + fl);
    right.push(r + fr);
  }

  // The dry and wet weights come from mix_gains for the smoothed mix m.
  mix_gains.update(m);
  return {l * mix_gains.dry + read_l * mix_gains.wet, r * mix_gains.dry + read_r * mix_gains.wet};
}

}  // namespace orvane_fx::delay
