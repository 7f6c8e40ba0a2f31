/*
 * Stereo phaser, run one sample at a time. Each sample StereoPhaser moves a triangle LFO on; every
 * kRampSteps samples it gives each PhaserChannel a new linear ramp of its four all-pass
 * coefficients toward the centre for the LFO position. The channel takes one ramp step before it
 * filters each sample. process is bypassed while the phaser is off and its mix has reached 0. skip
 * repeats the LFO, ramp and mix movement without the filters. follow takes another instance's
 * settings and phase but clears the filter states and sets its coefficients straight away at its
 * own rate.
 */
#include "orvane-fx/phaser.h"

#include <cmath>
#include <numbers>

#include "orvane-dsp/saturator.h"
#include "orvane-fx/chain.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::phaser {

namespace num = quillframe_base::num;

namespace {

constexpr float kMixSeconds = 0.03f;
constexpr float kMinCentreHz = 40.0f;
// 0.49 keeps f / sr below one half, where tan(pi x) grows without bound.
constexpr float kMaxRelative = 0.49f;
constexpr float kTanAtMax = 1.5393804f;  // pi x 0.49

// Wraps into [0, 1), negative arguments included.
float frac(float x) { return x - std::floor(x); }

float clamp_rate(float v) { return num::min(num::max(v, 0.05f), 10.0f); }
float clamp_unit(float v) { return num::min(num::max(v, 0.0f), 1.0f); }
float clamp_feedback(float v) { return num::min(num::max(v, -0.9f), 0.9f); }

}  // namespace

PhaserChannel::PhaserChannel(const std::array<float, kStages>& stage_factors, float rate_hz)
    : factors(stage_factors), rate(rate_hz) {
  set_direct(kCentreHz);
}

float PhaserChannel::coefficient(float f, float sr) {
  // For f = sr / 4, x = 0.25 and t = 1, so a = 0. At the lower clamp 1e-4, t is small and a is
  // near -1.
  const float x = num::min(num::max(f / sr, 1e-4f), kMaxRelative);
  const float t = x == kMaxRelative ? std::tan(kTanAtMax) : std::tan(std::numbers::pi_v<float> * x);
  return (t - 1.0f) / (t + 1.0f);
}

void PhaserChannel::set_direct(float centre_hz) {
  for (int i = 0; i < kStages; ++i) {
    // ramp_coefficients mirrors stages[i].a, so a later schedule ramps from the value actually in
    // use.
    const float a = coefficient(centre_hz * factors[i], rate);
    stages[i].a = a;
    ramp_coefficients[i] = a;
    ramp_steps[i] = 0.0f;
  }
  ramp_left = 0;
}

void PhaserChannel::schedule(float centre_hz) {
  for (int i = 0; i < kStages; ++i) {
    const float target = coefficient(centre_hz * factors[i], rate);
    // The step is a sixteenth of the distance from the current ramp value. A schedule that arrives
    // mid-ramp therefore starts from wherever the old ramp got to.
    ramp_steps[i] = (target - ramp_coefficients[i]) * (1.0f / static_cast<float>(kRampSteps));
  }
  ramp_left = kRampSteps;
}

void PhaserChannel::clear_states() {
  for (AllPassStage& s : stages) s.x1 = s.y1 = 0.0f;
  feedback_state = 0.0f;
}

void PhaserChannel::advance_ramp() {
  // After kRampSteps calls ramp_left is 0 and the coefficients hold their last value.
  if (ramp_left == 0) return;
  for (int i = 0; i < kStages; ++i) {
    ramp_coefficients[i] += ramp_steps[i];
    stages[i].a = ramp_coefficients[i];
  }
  --ramp_left;
}

float PhaserChannel::process(float x, float feedback) {
  advance_ramp();
  // The previous output, scaled by the feedback amount, passes through pade_tanh before it joins
  // the input.
  x += orvane_dsp::fx::adaa::pade_tanh(feedback * feedback_state);
  for (AllPassStage& s : stages) {
    const float y = s.a * (x - s.y1) + s.x1;
    s.x1 = x;
    s.y1 = y;
    x = y;
  }
  // A subnormal, infinite or NaN value must not circulate in the loop.
  feedback_state = (x == 0.0f || std::isnormal(x)) ? x : 0.0f;
  return x;
}

float PhaserChannel::state_abs_max() const {
  float m = std::fabs(feedback_state);
  // quiescent compares this with exactly 0, so any nonzero state (even a tiny one) counts.
  for (const AllPassStage& s : stages) m = num::max(m, num::max(std::fabs(s.x1), std::fabs(s.y1)));
  return m;
}

StereoPhaser::StereoPhaser(float sample_rate_hz)
    : sample_rate(sample_rate_hz),
      centre_limit(0.45f * sample_rate_hz),
      left(kLeftFactors, sample_rate_hz),
      right(kRightFactors, sample_rate_hz),
      mix(0.0f, smoother::Smoother::coefficient_for(kMixSeconds, sample_rate_hz)) {}

float StereoPhaser::triangle(float p) {
  // p = 0 gives -1, p = 0.25 gives 0 and p = 0.5 gives +1, with a period of 1.
  return num::min(num::max(4.0f * std::fabs(p - std::floor(p + 0.5f)) - 1.0f, -1.0f), 1.0f);
}

float StereoPhaser::centre_for(float p) const {
  // The check fails whenever 0.45 x sample rate is below 40 Hz. With depth 0.7 and triangle +1 the
  // centre is 600 x 2^1.4, about 1583 Hz.
  quillframe_base::check(centre_limit >= kMinCentreHz, "phaser: sample rate too low for the sweep");
  return num::min(num::max(kCentreHz * std::exp2(2.0f * depth * triangle(p)), kMinCentreHz), centre_limit);
}

void StereoPhaser::set_swept(float rate_hz, float depth_value, float feedback_value, float spread_value) {
  lfo_rate = clamp_rate(rate_hz);
  depth = clamp_unit(depth_value);
  feedback = clamp_feedback(feedback_value);
  spread = clamp_unit(spread_value);
  // For example, 0.5 Hz at 48 kHz gives about 1.04e-5 per sample.
  phase_increment = lfo_rate / sample_rate;
}

void StereoPhaser::set_params(const chain::TailParams& p) {
  set_swept(p.phaser_rate, p.phaser_depth, p.phaser_feedback, p.phaser_spread);
  on = p.phaser_on;
  mix_amount = clamp_unit(p.phaser_mix);
  mix.target = on ? mix_amount : 0.0f;
  // Only the first call after construction or reset snaps the mix to its target; later calls let
  // the smoother glide there over kMixSeconds.
  if (!mix_set) {
    mix.current = mix.target;
    mix_set = true;
  }
}

void StereoPhaser::advance_lfo() {
  phase += phase_increment;
  // One subtraction wraps the phase, because each step adds at most 10 / sample_rate.
  if (phase >= 1.0f) phase -= 1.0f;
  if (update_counter != 0) {
    // The counter runs from 1 through 15 back to 0. A schedule therefore happens on every
    // sixteenth sample, which matches the ramp length of kRampSteps.
    update_counter = (update_counter + 1) % kRampSteps;
  } else {
    left.schedule(centre_for(phase));
    // A spread of 1 puts the right LFO half a cycle away from the left one; a spread of 0 makes
    // the two sweeps equal.
    right.schedule(centre_for(frac(phase + 0.5f * spread)));
    update_counter = 1;
  }
}

fx::Stereo StereoPhaser::process(float left_in, float right_in) {
  // While bypassed the LFO does not move, and skip stops at the same test.
  if (!on && mix.current <= 0.0f) return {left_in, right_in};

  advance_lfo();
  const float yl = left.process(left_in, feedback);
  const float yr = right.process(right_in, feedback);

  const float m = mix.step();
  // The mix is stepped after filtering, so the filter states keep evolving even on samples where
  // the output is dry alone.
  running = on || m > 0.0f;
  // The ends are exact: dry alone at 0, the all-pass chain alone at 1.
  if (m == 0.0f) return {left_in, right_in};
  if (m == 1.0f) return {yl, yr};
  // Wet lifted in the middle (dry 0.5, wet 0.6875 at m = 0.5) to keep the level.
  const float wet = m * (1.0f + 1.5f * m * (1.0f - m));
  return {left_in * (1.0f - m) + yl * wet, right_in * (1.0f - m) + yr * wet};
}

void StereoPhaser::process_block_stereo(std::span<const float> in_left, std::span<const float> in_right,
                                        std::span<float> out_left, std::span<float> out_right) {
  std::size_t n = in_left.size();
  // The loop runs over the shortest of the four spans.
  for (std::size_t s : {in_right.size(), out_left.size(), out_right.size()}) n = s < n ? s : n;
  for (std::size_t i = 0; i < n; ++i) {
    const fx::Stereo y = process(in_left[i], in_right[i]);
    out_left[i] = y.left;
    out_right[i] = y.right;
  }
}

void StereoPhaser::set_coefficients_for_phase() {
  // The coefficients are set directly with no ramp. With update_counter at 0, the next sample
  // schedules a fresh ramp from them.
  left.set_direct(centre_for(phase));
  right.set_direct(centre_for(frac(phase + 0.5f * spread)));
  update_counter = 0;
}

void StereoPhaser::clear() {
  // clear returns only the phase, the states and the coefficients to their start; the settings,
  // the mix and the switch stay as they are.
  phase = 0.0f;
  left.clear_states();
  right.clear_states();
  left.set_direct(kCentreHz);
  right.set_direct(kCentreHz);
  update_counter = 0;
}

void StereoPhaser::reset() {
  clear();
  mix.snap(0.0f);
  on = false;
  // With mix_set false, the next set_params snaps the mix again instead of fading it.
  mix_set = false;
  running = false;
}

// Exactly what process does on silence with every filter state at 0 (see
// quiescent): the LFO, the coefficient updates and ramps move on sample by
// sample while the stages keep their zeros and the output stays the input.
// So whether a silent stretch is skipped or run never shows in the sound.
void StereoPhaser::skip(std::uint32_t n) {
  if (!on && mix.current <= 0.0f) return;
  for (std::uint32_t i = 0; i < n; ++i) {
    advance_lfo();
    left.advance_ramp();
    right.advance_ramp();
    running = on || mix.step() > 0.0f;
  }
}

void StereoPhaser::follow(const StereoPhaser& other) {
  set_swept(other.lfo_rate, other.depth, other.feedback, other.spread);
  phase = other.phase;
  mix.current = other.mix.current;
  mix.target = other.mix.target;
  mix_amount = other.mix_amount;
  on = other.on;
  mix_set = other.mix_set;
  running = other.running;
  // The states are cleared rather than copied, and set_coefficients_for_phase computes the
  // coefficients from the copied phase at this instance's own rate.
  left.clear_states();
  right.clear_states();
  set_coefficients_for_phase();
}

// Only states of exactly 0 give exactly 0 from silent input, which is what
// makes a skip equal to running.
bool StereoPhaser::quiescent() const {
  // While on, the mix only needs to have stopped moving; while off, it must be exactly 0.
  const bool mix_still = on ? mix.settled() : mix.current == 0.0f;
  return mix_still && state_abs_max() == 0.0f;
}

float StereoPhaser::state_abs_max() const { return num::max(left.state_abs_max(), right.state_abs_max()); }

}  // namespace orvane_fx::phaser
