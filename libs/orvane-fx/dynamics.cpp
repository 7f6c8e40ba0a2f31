/*
 * A stereo-linked compressor and saturator processed per sample. set_from clamps the Dyn settings,
 * picks attack and release coefficients and sets smoothed targets, snapping them on the first
 * call. process follows the louder channel's peak, computes a soft-knee gain with makeup, shapes
 * the result by a static tanh curve or an anti-aliased tanh cross-faded by drive_fade, and blends
 * it with the dry input by the smoothed mix. follow hands running state to an instance built for
 * another rate, and quiescent with skip lets silent stretches advance only the detector.
 */
#include "orvane-fx/dynamics.h"

#include <cmath>
#include <numbers>

#include "orvane-fx/chain.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::dynamics {

namespace num = quillframe_base::num;
using orvane_dsp::fx::adaa::kPadeLimit;
using orvane_dsp::fx::adaa::pade_tanh;

namespace {

constexpr float kSmoothSeconds = 0.015f;
constexpr float kMixSeconds = 0.03f;
constexpr float kDriveFadeSeconds = 0.01f;
constexpr float kMaxMakeupDb = 24.0f;
constexpr float kMaxMakeupGain = 15.8489332f;
constexpr float kMaxDriveDb = 36.0f;
constexpr float kDriveFloor = 1e-6f;  // below this D the drive is linear
constexpr float kLevelFloor = 1e-9f;  // -180 dB

// Copies current and target, keeping this rate's coefficient.
void take_position(smoother::Smoother& s, const smoother::Smoother& from) {
  s.current = from.current;
  s.target = from.target;
}

}  // namespace

DynamicsBlock::DynamicsBlock(float rate_hz)
    : rate(rate_hz),
      attack_coefficient(Smoother::coefficient_for(0.01f, rate_hz)),
      release_coefficient(Smoother::coefficient_for(0.1f, rate_hz)),
      threshold(-12.0f, Smoother::coefficient_for(kSmoothSeconds, rate_hz)),
      slope(0.75f, Smoother::coefficient_for(kSmoothSeconds, rate_hz)),
      makeup(1.0f, Smoother::coefficient_for(kSmoothSeconds, rate_hz)),
      drive(0.0f, Smoother::coefficient_for(kSmoothSeconds, rate_hz)),
      drive_fade_step(1.0f / num::max(kDriveFadeSeconds * rate_hz, 1.0f)),
      mix(0.0f, Smoother::coefficient_for(kMixSeconds, rate_hz)) {}

float DynamicsBlock::db_to_gain(float db) { return std::exp2(0.1660964f * db); }

float DynamicsBlock::gain_reduction_db(float over_db, float slope_value) {
  const float twice = 2.0f * over_db;
  if (twice <= -6.0f) return 0.0f;
  if (twice >= 6.0f) return -slope_value * over_db;
  const float knee = over_db + 3.0f;
  // Example with slope 0.75 (ratio 4): over = 0 dB gives knee 3 and -0.75 x 9 / 12 = -0.5625 dB;
  // over = 10 dB gives -7.5 dB. At over = 3 the knee gives -2.25 dB, meeting the slope line.
  return -slope_value * knee * knee / 12.0f;
}

void DynamicsBlock::set_from(const chain::TailParams& p) {
  on = p.dyn_on;
  const float attack_ms = num::max(p.dyn_attack, 0.1f);
  const float release_ms = num::max(p.dyn_release, 5.0f);
  const float makeup_db = num::max(p.dyn_makeup, 0.0f);
  const float drive_db = num::min(num::max(p.dyn_drive, 0.0f), kMaxDriveDb);

  // Attack lies in 0.1..200 ms and release in 5..1000 ms after the floors above and these caps.
  attack_coefficient = Smoother::coefficient_for(attack_ms > 200.0f ? 0.2f : attack_ms / 1000.0f, rate);
  release_coefficient = Smoother::coefficient_for(release_ms > 1000.0f ? 1.0f : release_ms / 1000.0f, rate);

  // Makeup above 24 dB is held at the 24 dB gain instead of computed.
  const float makeup_gain = makeup_db > kMaxMakeupDb ? kMaxMakeupGain : db_to_gain(makeup_db);
  // D is the linear drive gain minus 1: 0 dB gives D = 0 (no drive), 6 dB gives about 0.995.
  const float d = db_to_gain(drive_db) - 1.0f;
  // Ratio 4 gives slope 0.75; ratio 1 gives 0, no reduction above the threshold.
  const float slope_value = 1.0f - 1.0f / num::min(num::max(p.dyn_ratio, 1.0f), 20.0f);
  const float threshold_db = num::min(num::max(p.dyn_threshold, -60.0f), 0.0f);
  // Switching off sets the mix target to 0, so the block fades out before process starts passing
  // samples through.
  const float mix_value = on ? num::min(num::max(p.dyn_mix, 0.0f), 1.0f) : 0.0f;

  if (!params_set) {
    threshold.current = threshold_db;
    slope.current = slope_value;
    makeup.current = makeup_gain;
    drive.current = d;
    mix.current = mix_value;
    drive_fade = drive_db > 0.0f ? 1.0f : 0.0f;
    params_set = true;
  }
  threshold.target = threshold_db;
  slope.target = slope_value;
  makeup.target = makeup_gain;
  drive.target = d;
  mix.target = mix_value;
  drive_on = drive_db > 0.0f;
}

fx::Stereo DynamicsBlock::process(float left, float right) {
  // Off and fully faded: samples pass untouched and running drops, so the next start clears the
  // saturators, stash and detector.
  if (!on && mix.current == 0.0f) {
    running = false;
    return {left, right};
  }
  if (!running) {
    drive_left.clear();
    drive_right.clear();
    stash_left = stash_right = 0.0f;
    reseed = true;
    running = true;
    envelope = 0.0f;
  }

  const float level = num::max(std::fabs(left), std::fabs(right));
  // The attack coefficient applies while the level rises above the envelope, the release
  // coefficient while it falls.
  envelope += (level - envelope) * (level > envelope ? attack_coefficient : release_coefficient);

  const float thr = threshold.step();
  const float sl = slope.step();
  const float mk = makeup.step();
  const float d = drive.step();

  // 6.0206 log2 equals 20 log10, so this is the envelope in dB above the threshold; the floor
  // keeps log2 off zero. Example: envelope 0.5 with threshold -12 gives 5.98 dB over.
  const float over = 6.0206f * std::log2(num::max(envelope, kLevelFloor)) - thr;
  const float g = mk * db_to_gain(gain_reduction_db(over, sl));
  const float wl = g * left;
  const float wr = g * right;

  // The fade ramps linearly over 10 ms, toward 1 while drive is on and toward 0 otherwise.
  drive_fade = drive_on ? num::min(drive_fade + drive_fade_step, 1.0f) : num::max(drive_fade - drive_fade_step, 0.0f);

  // Normalised so that full scale stays at full scale. The static curve is
  // worked out only where the output uses it (drive faded out or fading).
  const bool driven = d > kDriveFloor;
  // Dividing by tanh(D) maps an input of 1 to an output of 1; from kPadeLimit on the divisor is
  // taken as 1.
  const float norm = driven ? (d >= kPadeLimit ? 1.0f : pade_tanh(d)) : 1.0f;
  const auto static_curve = [&](float w) { return driven ? pade_tanh(d * w) / norm : w; };
  float out_l, out_r;
  // Fully faded out: only the static curve is used, and the saturators are marked for priming
  // before their next use.
  if (drive_fade == 0.0f) {
    out_l = static_curve(wl);
    out_r = static_curve(wr);
    reseed = true;
  } else {
    float cl, cr;
    if (driven) {
      // Priming restarts both saturators with x1 set to the last pre-drive sample times D,
      // matching the scaled input they are then fed.
      if (reseed) {
        drive_left.clear();
        drive_right.clear();
        drive_left.x1 = stash_left * d;
        drive_right.x1 = stash_right * d;
        reseed = false;
      }
      cl = drive_left.process(d * wl) / norm;
      cr = drive_right.process(d * wr) / norm;
    } else {
      // The anti-aliased form's half-sample delay, without saturation.
      reseed = true;
      cl = (stash_left + wl) * 0.5f;
      cr = (stash_right + wr) * 0.5f;
    }
    if (drive_fade >= 1.0f) {
      out_l = cl;
      out_r = cr;
    } else {
      const float sl_out = static_curve(wl);
      const float sr_out = static_curve(wr);
      // Raised-cosine weight: drive_fade 0.5 gives w = 0.5, drive_fade 0.25 gives about 0.146.
      const float w = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * drive_fade);
      out_l = sl_out + w * (cl - sl_out);
      out_r = sr_out + w * (cr - sr_out);
    }
  }
  // The stash is kept on every path, so priming and the half-sample average always see the
  // previous sample.
  stash_left = wl;
  stash_right = wr;

  const float m = mix.step();
  // The mix blends against the input before compression, not against the compressed signal.
  return {m * out_l + (1.0f - m) * left, m * out_r + (1.0f - m) * right};
}

void DynamicsBlock::process_block(std::span<float> left, std::span<float> right) {
  const std::size_t n = left.size() < right.size() ? left.size() : right.size();
  for (std::size_t i = 0; i < n; ++i) {
    const fx::Stereo y = process(left[i], right[i]);
    left[i] = y.left;
    right[i] = y.right;
  }
}

// Envelope, smoother positions, switches, fade and stash are copied while the coefficients stay
// this instance's; reseed makes the saturators prime afresh from the copied stash on their next
// driven use.
void DynamicsBlock::follow(const DynamicsBlock& other) {
  envelope = other.envelope;
  take_position(threshold, other.threshold);
  take_position(slope, other.slope);
  take_position(makeup, other.makeup);
  take_position(drive, other.drive);
  take_position(mix, other.mix);
  drive_on = other.drive_on;
  params_set = other.params_set;
  on = other.on;
  running = other.running;
  drive_fade = other.drive_fade;
  stash_left = other.stash_left;
  stash_right = other.stash_right;
  reseed = true;
}

// Settled so that a silent sample changes nothing but the level detector,
// which skip then steps exactly as process would.
bool DynamicsBlock::quiescent() const {
  // The fade must sit at its end value for the current drive switch, and on must be set, so a
  // block fading out after switch-off is not quiescent.
  const bool drive_fade_still = drive_fade == (drive_on ? 1.0f : 0.0f);
  return on && stash_left == 0.0f && stash_right == 0.0f && drive_fade_still && mix.settled() &&
         threshold.settled() && slope.settled() && makeup.settled() && drive.settled();
}

// Mix is snapped to 0 and params_set cleared so the next set_from snaps every target; coefficients
// and the other smoothers keep their values until then.
void DynamicsBlock::reset() {
  drive_left.clear();
  drive_right.clear();
  envelope = 0.0f;
  stash_left = stash_right = 0.0f;
  mix.snap(0.0f);
  reseed = true;
  params_set = false;
  on = false;
  running = false;
}

// The detector's step of process at level 0, to the bit.
void DynamicsBlock::skip(std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) envelope += (0.0f - envelope) * release_coefficient;
}

}  // namespace orvane_fx::dynamics
