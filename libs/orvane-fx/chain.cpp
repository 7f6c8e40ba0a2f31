/*
 * TailFx processes a stereo block in two passes. `process` high-passes the inputs in place and
 * then, per sample, runs optional dynamics, optional phaser, delay, reverb and a smoothed master
 * gain into the outputs. `limit` then fades a limiter in or out over those outputs using its own
 * smoothed level. `set_params` feeds every stage; `reset` clears their state and re-arms the
 * limiter level so it jumps straight to its next target. On an all-zero input block, dynamics and
 * phaser may be skipped in bulk.
 */
#include "orvane-fx/chain.h"

#include <algorithm>
#include <cmath>

#include "quillframe-base/numeric.h"

namespace orvane_fx::chain {
namespace {

namespace num = quillframe_base::num;
using smoother::Smoother;

// The gain at +6 dB and above, fixed so that it never depends on pow's last bit.
constexpr float kMaxVolumeGain = 1.99526238f;

// An empty span counts as all zero.
bool all_zero(std::span<const float> x) {
  for (float v : x)
    if (v != 0.0f) return false;
  return true;
}

template <class K>
bool stage_engaged(const local_os::Local2x<K>& w) {
  return w.mix > 0.0f || w.active_2x || w.kernel_1x.on || w.kernel_1x.mix.current > 0.0f;
}

}  // namespace

TailFx::TailFx(float sr)
    : limiter(sr),
      reverb(sr),
      delay(sr),
      dynamics(sr),
      phaser(sr),
      master_gain(kMasterStart, Smoother::coefficient_for(kMasterSeconds, sr)),
      high_pass(sr),
      sample_rate(sr) {
  // The limiter level starts at 0, and the first `limit` call sets it to the current target.
  limiter_mix.level = Smoother(0.0f, Smoother::coefficient_for(kLimiterSeconds, sr));
}

float TailFx::volume_gain(float db) {
  // The input is clamped to −60..6 dB; −100 gives 10^(−3) = 0.001, and 6 or above returns the
  // fixed constant.
  const float d = num::min(num::max(db, -60.0f), 6.0f);
  if (d >= 6.0f) return kMaxVolumeGain;
  return std::pow(10.0f, d / 20.0f);
}

void TailFx::set_params(const TailParams& p, bool phaser_oversampling) {
  delay.set_params(p);
  reverb.set_params(p);
  high_pass.set_cutoff(p.hp_cutoff);
  phaser.each([&](phaser::StereoPhaser& k) { k.set_params(p); });
  phaser.want_2x = phaser_oversampling;
  dynamics.each([&](dynamics::DynamicsBlock& k) { k.set_from(p); });
  // Dynamics asks for 2x only while drive is above zero.
  dynamics.want_2x = p.dyn_drive > 0.0f;
  // This sets only the target; `process` steps the gain toward it once per sample.
  master_gain.target = volume_gain(p.volume_db);
}

void TailFx::reset() {
  high_pass.clear();
  dynamics.reset();
  phaser.reset();
  delay.reset();
  reverb.reset();
  limiter.reset();
  limiter_mix.level.current = 0.0f;
  limiter_mix.level.target = 0.0f;
  limiter_mix.last_switch = false;
  // Clearing `set` makes the next `limit` jump to its target instead of fading from the old level.
  limiter_mix.set = false;
  limiter_mix.active = false;
}

void TailFx::run(bool limiter_on, std::span<float> in_left, std::span<float> in_right, std::span<float> out_left,
                 std::span<float> out_right) {
  process(in_left, in_right, out_left, out_right);
  limit(limiter_on, out_left, out_right);
}

void TailFx::process(std::span<float> in_left, std::span<float> in_right, std::span<float> out_left,
                     std::span<float> out_right) {
  // The high-pass rewrites the input spans in place, before both the silence test and the loop
  // read them.
  high_pass.process_block(in_left, in_right);
  const std::size_t n = std::min({in_left.size(), in_right.size(), out_left.size(), out_right.size()});

  bool skip_dynamics = false;
  bool skip_phaser = false;
  // The phaser may skip only when dynamics either skipped or is idle; otherwise dynamics output
  // could still reach the phaser.
  if (skip_silence && all_zero(in_left) && all_zero(in_right)) {
    const auto frames = static_cast<std::uint32_t>(n);
    if (dynamics.can_skip()) {
      dynamics.skip(frames);
      skip_dynamics = true;
    }
    const bool dynamics_idle = dynamics.mix == 0.0f && !dynamics.active_2x && !dynamics.kernel_1x.on &&
                               dynamics.kernel_1x.mix.current <= 0.0f;
    if ((skip_dynamics || dynamics_idle) && phaser.can_skip()) {
      phaser.skip(frames);
      skip_phaser = true;
    }
  }
  const bool run_dynamics = !skip_dynamics;
  const bool run_phaser = !skip_phaser;

  for (std::size_t i = 0; i < n; ++i) {
    fx::Stereo s{in_left[i], in_right[i]};
    if (run_dynamics && stage_engaged(dynamics)) s = dynamics.step(s.left, s.right);
    if (run_phaser && stage_engaged(phaser)) s = phaser.step(s.left, s.right);
    // Delay and reverb run on every sample, silent or not, so their tails keep decaying.
    s = delay.run(s.left, s.right);
    s = reverb.run(s.left, s.right);
    const float g = master_gain.step();
    out_left[i] = s.left * g;
    out_right[i] = s.right * g;
  }
}

void TailFx::limit(bool limiter_on, std::span<float> out_left, std::span<float> out_right) {
  LimiterMix& lm = limiter_mix;
  lm.last_switch = limiter_on;
  lm.level.target = limiter_on ? lm.on_level : 0.0f;
  // This is the first call since construction or reset, so the level takes its target without a
  // fade.
  if (!lm.set) {
    lm.level.current = lm.level.target;
    lm.set = true;
  }
  // The limiter is off and fully faded, so the outputs pass untouched.
  if (!limiter_on && lm.level.current <= 0.0f) return;

  const std::size_t n = std::min(out_left.size(), out_right.size());
  // When the level is fully on, the smoother is stepped once for the block and every sample takes
  // the limiter output unblended.
  if (limiter_on && lm.level.current == 1.0f) {
    lm.level.step();
    if (!lm.active) {
      // The limiter is reset when it becomes active so it does not start from state left over from
      // an earlier engagement.
      limiter.reset();
      lm.active = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const fx::Stereo y = limiter.process(out_left[i], out_right[i]);
      out_left[i] = y.left;
      out_right[i] = y.right;
    }
    return;
  }

  for (std::size_t i = 0; i < n; ++i) {
    // Once the level reaches 0 while switched off, the limiter is marked inactive and the
    // remaining samples pass through.
    if (!limiter_on && lm.level.current <= 0.0f) {
      lm.active = false;
      continue;
    }
    const float c = lm.level.step();
    const bool was_active = lm.active;
    lm.active = limiter_on || c > 0.0f;
    // A limiter that was inactive is reset before its first sample.
    if (!was_active) limiter.reset();
    if (c == 0.0f) continue;
    const float l = out_left[i];
    const float r = out_right[i];
    const fx::Stereo y = limiter.process(l, r);
    if (c == 1.0f) {
      out_left[i] = y.left;
      out_right[i] = y.right;
    } else {
      // The output is a linear blend by the level; with c = 0.25, l = 1 and y = 0.8, the result is
      // 1 + (−0.2)(0.25) = 0.95.
      out_left[i] = l + (y.left - l) * c;
      out_right[i] = r + (y.right - r) * c;
    }
  }
}

}  // namespace orvane_fx::chain
