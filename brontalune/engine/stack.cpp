/*
 * Runs the lifecycle of a voice slot. `start` lays out the unison members and their start phases
 * and then calls `retrigger`; `release` sends the envelopes to their release or defers that until
 * after the first envelope step. Each control period `tick` runs every member's LFO 1, advances
 * the slot's state, then for each oscillator pushes a gain, walks the curves, caches pitch
 * increments and computes member morph and pan, leaving the result in `pending`. `finish`, called
 * per oscillator with the lanes compiled from `pending`, starts the flagged members and sets every
 * member gliding to its new lane.
 */
#include "brontalune/engine/stack.h"

#include <cmath>
#include <limits>

#include "quillframe-base/numeric.h"

namespace brontalune_engine::synth {

namespace num = quillframe_base::num;
using curve::Curve;
using curve::LaneParams;

namespace {

// One oscillator cycle is 2^32 phase units, so a 32-bit phase wraps once per cycle.
constexpr double kCycle = 4294967296.0;       // 2^32 phase units
// The cap of 2^31 units is half a cycle per sample.
constexpr double kMaxIncrement = 2147483648.0;  // half the sample rate

// Each member gets its own generator, seeded from slot and member, so the members' LFOs do not
// move in lockstep.
lfo::Lfo make_lfo1(std::uint64_t slot, std::uint64_t member, float control_rate) {
  lfo::Lfo l{};
  l.generator = lfo::lfo1_generator(slot, member);
  l.control_rate = control_rate;
  l.phase = 0.0f;
  l.held = 0.0f;
  return l;
}

// A drawn unit value scaled by Stack Phase into a start phase.
std::uint32_t start_phase(double u, float stack_phase) {
  // The expression reduces to u itself, 0..1, which is then scaled by the clamped Stack Phase: u =
  // 0.5 and Stack Phase 0.5 give 0.25, a quarter cycle of 1073741824 units; Stack Phase 0 starts
  // every member at phase 0.
  float p = static_cast<float>((2.0 * u - 1.0 + 1.0) * 0.5);
  p = p * num::clamp(stack_phase, 0.0f, 1.0f);
  // The clamp keeps p = 1 at 2^32 - 1 rather than overflowing the uint32 range.
  return num::sat_cast<std::uint32_t>(num::clamp(static_cast<double>(p) * kCycle, 0.0, 4294967295.0));
}

std::uint64_t member_count(const Patch& patch) {
  // A width of 0 is treated as one member, and widths above kMembers are capped at it.
  if (patch.width == 0) return 1;
  return patch.width > kMembers ? kMembers : patch.width;
}

}  // namespace

void DisplayLane::reset() {
  has_pair = false;
  pair = {};
  current = LaneParams{};
  ys = {};
  morph = 0.0f;
}

// Steps the generator, scrambles it with a 64-bit multiply, and keeps the top 53 bits scaled by
// 2^-53, which gives a double in [0, 1).
double draw_unit(std::uint64_t& generator) {
  walk::step_generator(generator);
  return static_cast<double>((generator * 0x2545F4914F6CDD1Dull) >> 11) * 0x1p-53;
}

// Oscillator 2's walks are seeded with `seed ^ kOsc2SeedMask`, so the two oscillators wander
// differently; `reseed` keeps the same rule.
Stack::Stack(std::uint64_t seed, std::uint64_t slot, float control_rate)
    : walks{walk::VoiceWalks(seed, slot), walk::VoiceWalks(seed ^ walk::kOsc2SeedMask, slot)},
      drift{walk::DriftWalks(seed, slot), walk::DriftWalks(seed ^ walk::kOsc2SeedMask, slot)} {
  for (std::uint64_t k = 0; k < kMembers; ++k) lfo1[k] = make_lfo1(slot, k, control_rate);
}

void Stack::start(const Patch& patch, std::uint8_t new_key, float gain, std::uint64_t& generator) {
  const std::uint64_t count = member_count(patch);
  const std::uint64_t previous = members;
  const bool was_idle = state == SlotState::Idle;

  // A fresh voice restarts its walks and starts its envelopes and gain ramps from silence.
  if (was_idle) {
    walks[0].start();
    walks[1].start();
    amp.level = 0.0f;
    mod.level = 0.0f;
    gains = {};
  } else if (state == SlotState::Stolen) {
    // Start from the loudness at which the stolen voice was cut.
    amp.scale(fade);
    // The gain ramps are scaled by the same factor as the amplitude, so the output continues from
    // the faded level without a jump.
    for (Ramp& g : gains) {
      g.previous *= fade;
      g.current *= fade;
    }
    fade = 1.0f;
  }

  // All kMembers x kOscillators values are drawn, member by member, whatever the width, so each
  // start advances the generator by exactly kStartDraws steps.
  std::array<std::array<double, kMembers>, kOscillators> draws{};
  for (std::size_t k = 0; k < kMembers; ++k) {
    for (std::size_t o = 0; o < kOscillators; ++o) draws[o][k] = draw_unit(generator);
  }
  // A single member sits at position 0; only member 0 is used, and it restarts only on an idle
  // slot.
  if (count == 1) {
    positions = {};
    for (std::size_t o = 0; o < kOscillators; ++o) {
      for (std::size_t k = 1; k < kMembers; ++k) {
        start_flags[o][k] = 0;
        start_phases[o][k] = 0;
      }
      // A reused slot keeps member 0 running, so repeated notes on a busy
      // synth do not reset the waveform.
      start_flags[o][0] = was_idle ? 1 : 0;
      if (was_idle) start_phases[o][0] = 0;
    }
  } else {
    for (std::size_t k = 0; k < kMembers; ++k) {
      // Only new members start: all of them on an idle slot, otherwise only those at or past the
      // previous count. For example, going from 2 to 4 members on a busy slot starts members 2 and
      // 3, while 0 and 1 keep running.
      const bool starts = k < count && (was_idle || k >= previous);
      for (std::size_t o = 0; o < kOscillators; ++o) {
        start_flags[o][k] = starts ? 1 : 0;
        if (starts) start_phases[o][k] = start_phase(draws[o][k], patch.stack_phase);
      }
      // Positions are spread evenly from -1 to 1 (4 members give -1, -1/3, 1/3, 1); members at or
      // past the count get values above 1, but `tick` and `finish` only visit the first `members`.
      positions[k] = static_cast<float>(k) / static_cast<float>(count - 1) * 2.0f - 1.0f;
    }
  }

  members = count;
  // Four members each get a scale of 0.5, eight about 0.354.
  member_scale = 1.0f / std::sqrt(static_cast<float>(count));
  key = new_key;
  state = SlotState::Held;
  retrigger(patch, gain);
}

// The envelopes re-enter Attack from their current levels, without a reset; the LFO 1 delay clock
// restarts, and unless LFO 1 is free-running, every member's LFO phase returns to the shape's
// start phase.
void Stack::retrigger(const Patch& patch, float gain) {
  amp.stage = envelope::Stage::Attack;
  mod.stage = envelope::Stage::Attack;
  attack_pending = true;
  release_pending = false;
  velocity_gain = gain;
  delay_clock = 0.0f;
  if (!patch.lfo1_free) {
    const float phase = lfo::start_phase(patch.lfo1.shape);
    for (lfo::Lfo& l : lfo1) l.phase = phase;
  }
}

namespace {

void release_envelopes(envelope::Adsr& amp, envelope::Adsr& mod) {
  for (envelope::Adsr* env : {&amp, &mod}) {
    // An envelope that is already idle stays idle instead of entering Release.
    if (env->stage != envelope::Stage::Idle) env->stage = envelope::Stage::Release;
  }
}

}  // namespace

void Stack::release() {
  if (state != SlotState::Held) return;
  state = SlotState::Released;
  // If the note on has not yet been stepped, the release waits so that the attack is heard for at
  // least one tick.
  if (attack_pending) {
    release_pending = true;
    return;
  }
  release_envelopes(amp, mod);
}

// Only the walks and drift are replaced and restarted; the envelopes, oscillators and state are
// left as they are.
void Stack::reseed(std::uint64_t seed, std::uint64_t slot) {
  for (std::size_t o = 0; o < kOscillators; ++o) {
    const std::uint64_t s = o == 0 ? seed : seed ^ walk::kOsc2SeedMask;
    walks[o] = walk::VoiceWalks(s, slot);
    walks[o].start();
    drift[o] = walk::DriftWalks(s, slot);
    drift[o].start();
  }
}

bool Stack::tick(const TickContext& ctx, std::array<DisplayLane, kOscillators>* lanes) {
  const Patch& p = *ctx.patch;

  // LFO 1 runs in every slot, sounding or not.
  const float t = delay_clock;
  // The clock advances only while it is below `delay_end` and stops at it; a slot that has never
  // started sits at its huge initial value and does not advance.
  const float factor = lfo::delay_factor(t, p.lfo1_delay, p.lfo1_fade);
  for (std::size_t k = 0; k < kMembers; ++k) lfo1_out[k] = lfo1[k].step(ctx.rate1, p.lfo1.shape) * factor;
  if (t < ctx.delay_end) delay_clock = num::min(t + ctx.dt, ctx.delay_end);

  switch (state) {
    case SlotState::Idle:
      return false;
    case SlotState::Released:
      // A released slot becomes idle only once its amplitude envelope has finished.
      if (amp.stage == envelope::Stage::Idle) {
        state = SlotState::Idle;
        return false;
      }
      [[fallthrough]];
    case SlotState::Held:
      amp.step(p.amp, ctx.dt);
      mod.step(p.mod_env, ctx.dt);
      // A deferred release is applied after this first step, so a note whose off arrives in the
      // same tick still gets one step of attack.
      if (release_pending) release_envelopes(amp, mod);
      attack_pending = false;
      release_pending = false;
      break;
    case SlotState::Stolen:
      attack_pending = false;
      release_pending = false;
      // Once the fade has run out, the stolen slot is silenced and reset to idle with a full fade
      // ready for the next voice.
      if (fade <= 0.0f) {
        state = SlotState::Idle;
        fade = 1.0f;
        amp.level = 0.0f;
        amp.stage = envelope::Stage::Idle;
        return false;
      }
      // The amplitude stays frozen while the fade runs.
      mod.step(p.mod_env, ctx.dt);
      break;
  }

  // A change of sample rate, or the first tick while `increment_rate` is still NaN, fills the
  // cache with NaN; NaN never compares equal, so every increment is recomputed.
  if (!(ctx.sample_rate == increment_rate)) {
    for (auto& row : increment_cents) row.fill(std::numeric_limits<float>::quiet_NaN());
    increment_rate = ctx.sample_rate;
  }
  for (std::size_t o = 0; o < kOscillators; ++o) {
    const OscPatch& op = p.osc[o];
    gains[o].push(velocity_gain * amp.level * member_scale * op.level);

    const walk::WalkRates& rates = (*ctx.rates)[o];
    walks[o].step(rates);
    drift[o].step(rates);
    Compile& c = pending[o];
    // The point count is capped at kMaxInnerPoints before the curves are walked.
    const auto points = static_cast<unsigned>(op.points > curve::kMaxInnerPoints ? curve::kMaxInnerPoints : op.points);
    c.points = points;
    c.a = walks[o].apply(op.a, op.walk_a, walk::Side::A, points);
    c.b = walks[o].apply(op.b, op.walk_b, walk::Side::B, points);
    Curve& a = c.a;
    Curve& b = c.b;
    // A closed curve ends where it starts, so the last y is copied from the first.
    if (op.closed) {
      a.ys[curve::kPoints - 1] = a.ys[0];
      b.ys[curve::kPoints - 1] = b.ys[0];
    }

    const float base = op.morph.base(mod.level, ctx.lfo2);
    // Pitch is in cents from MIDI key 69: key 60 with no offsets gives -900 cents, and a bend of 2
    // semitones adds 200.
    const float pitch = static_cast<float>(op.octave * 1200) + static_cast<float>(op.semi * 100) + op.fine +
                        (static_cast<float>(key - 69) + ctx.bend) * 100.0f;

    c.morphs = {};
    for (std::size_t k = 0; k < members; ++k) {
      // With a detune of 12 and three members at -1, 0 and 1, the members sit 12 cents below, at,
      // and 12 cents above the base pitch.
      const float cents = p.stack_detune * positions[k] + pitch + ctx.vibrato * lfo1_out[k] +
                          p.mod_env_pitch * 100.0f * mod.level + p.drift * drift[o].values[k];
      if (!(cents == increment_cents[o][k])) {
        // At 48000 Hz, 0 cents (440 Hz) gives 440 / 48000 x 2^32, about 39370534 units per sample.
        const double inc = 440.0 * std::exp2(static_cast<double>(cents) / 1200.0) /
                           static_cast<double>(ctx.sample_rate) * kCycle;
        increments[o][k] = num::sat_cast<std::uint32_t>(num::clamp(inc, 0.0, kMaxIncrement));
        increment_cents[o][k] = cents;
      }
      c.morphs[k] = op.morph.lane(base, lfo1_out[k], op.morph_spread * positions[k]);

      // Pan is the member's position scaled by Stack Pan plus the oscillator's Pan, clamped to
      // -1..1.
      const StereoGains g = pan_gains(num::clamp(positions[k] * ctx.stack_pan + op.pan, -1.0f, 1.0f));
      // A starting member takes its pan at once, with no glide; a running member glides from its
      // last pan.
      if (start_flags[o][k] != 0) {
        pan_previous[o][k] = g;
        pan_current[o][k] = g;
      } else {
        pan_previous[o][k] = pan_current[o][k];
        pan_current[o][k] = g;
      }
    }

    // The display follows member 0, with no spread applied; the pair shows the morph positions
    // `centre - spread` and `centre + spread`, clamped to 0..1.
    if (lanes != nullptr) {
      DisplayLane& d = (*lanes)[o];
      const std::uint32_t inc0 = increments[o][0];
      const float m0 = op.morph.lane(base, lfo1_out[0], 0.0f);
      d.current.compute(a, b, points, inc0, m0);
      d.morph = m0;
      d.ys = curve::morphed_ys(a, b, points, m0);
      d.has_pair = members >= 2 && op.morph_spread != 0.0f;
      if (d.has_pair) {
        const float centre = base + lfo1_out[0] * op.morph.lfo1_depth;
        d.pair[0].compute(a, b, points, inc0, num::clamp(centre - op.morph_spread, 0.0f, 1.0f));
        d.pair[1].compute(a, b, points, inc0, num::clamp(centre + op.morph_spread, 0.0f, 1.0f));
      }
    }
  }
  compiling = true;
  // Returns whether display lanes were given, not whether the slot sounds; by this point the slot
  // is not idle.
  return lanes != nullptr;
}

// `lanes` must hold one entry per member. A flagged member is rebuilt at its start phase and its
// flag is cleared; every member then glides to its lane over kControlPeriod samples.
void Stack::finish(std::size_t o, const LaneParams* lanes) {
  for (std::size_t k = 0; k < members; ++k) {
    if (start_flags[o][k] != 0) {
      start_flags[o][k] = 0;
      oscillators[o][k] = osc::Oscillator(lanes[k], start_phases[o][k]);
    }
    oscillators[o][k].set(lanes[k], static_cast<std::int64_t>(kControlPeriod));
  }
}

}  // namespace brontalune_engine::synth
