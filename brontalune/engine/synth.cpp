/*
 * Drives twenty stack slots from note, pedal and controller calls and mixes them into the host's
 * buffers. Poly notes retrigger a held slot with the same key, or start a slot after make_room has
 * stolen the oldest released slot (or, failing that, the oldest held slot) once kStealThreshold
 * slots sound. Solo play keeps one slot and follows held_ for last-note priority. render counts
 * samples across calls and runs control_tick at each period boundary. The tick updates pans, walk
 * rates, the wheel and LFO 2, ticks every slot, compiles their lanes in batches and renders the
 * whole period into rows_, from which render mixes run by run, with catch_up covering members that
 * start mid-period.
 */
#include "brontalune/engine/synth.h"

#include <cmath>
#include <utility>

#include "brontalune/engine/osc_group.h"
#include "quillframe-base/numeric.h"

namespace brontalune_engine::synth {

namespace num = quillframe_base::num;

namespace {

// reset_voices puts phase_generator_ back to this value, so after clear the generator handed to
// start_stack's slot starts from the same state as after construction.
constexpr std::uint64_t kPhaseGeneratorSeed = 0x5DEECE66D1CE4E5Bull;
// Time constant of the one-pole glide of wheel_ toward wheel_target_, used to derive
// wheel_coefficient_.
constexpr float kWheelSeconds = 0.01f;
// The velocity given to a note-on whose velocity is NaN.
constexpr float kLowestVelocity = 1.0f / 127.0f;
// set_bend scales its clamped -1..1 input by this value, so full bend is two semitones either way.
constexpr float kMaxBendSemitones = 2.0f;
// The idle display compiles at the increment of 261.63 Hz at 48 kHz,
// whatever the real sample rate.
constexpr std::uint32_t kDisplayIncrement = 23409860;

// Built in place on the heap: the slot array is too large for a thread's stack.
template <std::size_t... I>
std::unique_ptr<std::array<Stack, STACKS>> make_stacks(std::uint64_t seed, float control_rate,
                                                       std::index_sequence<I...>) {
  // The index pack expands to Stack(seed, 0, rate) through Stack(seed, STACKS-1, rate), so each
  // slot is built in the brace initialiser with its own index rather than being assigned
  // afterwards.
  return std::unique_ptr<std::array<Stack, STACKS>>(new std::array<Stack, STACKS>{{Stack(seed, I, control_rate)...}});
}

// Only the generator and control rate are set; phase and the other fields keep their
// value-initialised state.
lfo::Lfo make_lfo2(float control_rate) {
  lfo::Lfo l{};
  l.generator = lfo::kLfo2Generator;
  l.control_rate = control_rate;
  return l;
}

// The first oscillator walks from the patch seed itself and every other one from the seed XORed
// with kOsc2SeedMask, so one patch seed gives different walks per oscillator.
std::uint64_t osc_seed(std::uint64_t seed, std::size_t o) { return o == 0 ? seed : seed ^ walk::kOsc2SeedMask; }

}  // namespace

// The control rate is the sample rate over 64. wheel_coefficient_ is the per-tick step of a
// one-pole filter with a 10 ms time constant: at 48 kHz, 1 - exp(-64 / 480) is about 0.125, so
// each tick covers an eighth of the remaining gap to the target. reset_voices then sets the rates,
// LFO, pans and counters, which the member initialisers leave at defaults.
Synth::Synth(const Patch& patch, float sample_rate)
    : patch_(patch),
      stacks_(make_stacks(patch.seed, sample_rate / 64.0f, std::make_index_sequence<STACKS>{})),
      rows_(std::make_unique<std::array<MemberRows, STACKS>>()),
      sample_rate_(sample_rate),
      wheel_coefficient_(1.0f - std::exp(-64.0f / (kWheelSeconds * sample_rate))) {
  reset_voices();
}

// Everything that construction and clear share; the slots themselves are
// rebuilt in place so nothing is allocated.
void Synth::reset_voices() {
  // One control tick spans 64 samples, so dt is seconds per tick; at 48 kHz that is 64 / 48000,
  // about 1.33 ms.
  const float control_rate = sample_rate_ / 64.0f;
  const float dt = 64.0f / sample_rate_;
  for (std::size_t o = 0; o < kOscillators; ++o) {
    // Each WalkRates goes back to its default before set, so no state from the previous run
    // carries into the new rates.
    rates_[o] = walk::WalkRates();
    rates_[o].set(osc_seed(patch_.seed, o), patch_.osc[o].walk_rate, dt);
  }
  for (std::size_t i = 0; i < STACKS; ++i) (*stacks_)[i] = Stack(patch_.seed, i, control_rate);
  lfo2_ = make_lfo2(control_rate);
  lfo2_out_ = 0.0f;
  // With the counter at the period length, the first render call runs a control tick before
  // producing any sample.
  tick_counter_ = kControlPeriod;
  solo_voice_.reset();
  last_voice_.reset();
  start_counter_ = 0;
  steal_counter_ = 0;
  held_.clear();
  sustain_mask_ = {};
  pedal_ = false;
  bend_ = 0.0f;
  wheel_target_ = 0.0f;
  wheel_ = 0.0f;
  phase_generator_ = kPhaseGeneratorSeed;
  // Both ends of each ramp start at the same value, so the first period after a reset has no pan
  // glide.
  stack_pan_ = {patch_.stack_pan, patch_.stack_pan};
  for (std::size_t o = 0; o < kOscillators; ++o) {
    const StereoGains g = pan_gains(patch_.osc[o].pan);
    pan_left_[o] = {g.left, g.left};
    pan_right_[o] = {g.right, g.right};
  }
  for (DisplayLane& lane : lanes_) lane.reset();
  lanes_from_voice_ = false;
}

void Synth::clear() { reset_voices(); }

void Synth::set_patch(const Patch& patch) {
  // Slots are reseeded only when the seed changes, so a patch edit with the same seed leaves the
  // running walks undisturbed.
  if (patch.seed != patch_.seed) {
    for (std::size_t i = 0; i < STACKS; ++i) (*stacks_)[i].reseed(patch.seed, i);
  }
  patch_ = patch;
  // A solo voice left over from solo play would later be re-pitched and
  // released by a note-off whose key is still held in poly play.
  if (!patch_.solo) solo_voice_.reset();
}

void Synth::note_on(std::uint8_t key, float velocity) {
  // Masking to 0..127 keeps sustain_mask_ indexing within its four 32-bit words: key 70 lands in
  // word 70 >> 5 = 2, bit 70 & 31 = 6.
  key &= 0x7F;
  // A key struck again stops counting as sustained, so lifting the pedal later does not release
  // the new note.
  sustain_mask_[key >> 5] &= ~(1u << (key & 31));
  // A host may send NaN: it plays as the softest note.
  if (std::isnan(velocity)) velocity = kLowestVelocity;
  const float g = velocity_gain(patch_.velocity_curve == VelocityCurve::Exp, patch_.velocity, velocity);
  auto& stacks = *stacks_;

  if (!patch_.solo) {
    for (std::size_t i = 0; i < STACKS; ++i) {
      Stack& s = stacks[i];
      // In poly play, a held slot already on this key is retriggered in place instead of a second
      // slot being taken for it.
      if (s.state == SlotState::Held && s.key == key && solo_voice_ != i) {
        s.retrigger(patch_, g);
        last_voice_ = i;
        return;
      }
    }
    // make_room runs first, so the start below never pushes the count of sounding slots past the
    // threshold.
    make_room();
    start_stack(key, g);
    return;
  }

  // held_.down records the key; together with the legato flag, its result decides below whether
  // the solo slot is retriggered or only changes pitch.
  const bool other_held = held_.down(key);
  // The solo slot is reused unless make_room has marked it Stolen in the meantime.
  if (solo_voice_ && stacks[*solo_voice_].state != SlotState::Stolen) {
    Stack& s = stacks[*solo_voice_];
    s.key = key;
    s.state = SlotState::Held;
    s.release_pending = false;  // held again: a release still waiting is void
    // With legato on and another key already down, only the key changes and the envelopes run on.
    if (!(patch_.legato && other_held)) s.retrigger(patch_, g);
    last_voice_ = solo_voice_;
    return;
  }
  // The solo slot was stolen: the reference is dropped and the steal counter advanced before a
  // fresh slot is started for the solo voice.
  if (solo_voice_) {
    ++steal_counter_;
    solo_voice_.reset();
  }
  make_room();
  solo_voice_ = start_stack(key, g);
}

void Synth::note_off(std::uint8_t key) {
  key &= 0x7F;
  auto& stacks = *stacks_;
  // With the pedal down the key is only marked in sustain_mask_; the release happens when
  // pedal(false) reads the mark.
  if (pedal_) {
    sustain_mask_[key >> 5] |= 1u << (key & 31);
  } else {
    for (std::size_t i = 0; i < STACKS; ++i) {
      Stack& s = stacks[i];
      // The solo slot is skipped here; it is handled below from the held-key list.
      if (s.state == SlotState::Held && s.key == key && solo_voice_ != i) s.release();
    }
  }
  held_.up(key);
  if (!solo_voice_) return;

  Stack& solo = stacks[*solo_voice_];
  // A solo slot that is already released or stolen needs no further handling.
  if (solo.state != SlotState::Held) return;
  // Last-note priority: fall back to the newest key still held.
  solo.key = held_.newest();
  // The solo slot releases only when no key is held and the pedal is up; with the pedal down, the
  // release waits for pedal(false).
  if (held_.empty() && !pedal_) solo.release();
}

void Synth::pedal(bool down) {
  pedal_ = down;
  if (down) return;
  // The mask is copied and cleared before the loop, so each lift consumes the sustained keys once.
  // Key 60 released under the pedal sets bit 28 of word 1, and lifting releases the held slot on
  // key 60.
  const std::array<std::uint32_t, 4> mask = sustain_mask_;
  sustain_mask_ = {};
  auto& stacks = *stacks_;
  for (std::size_t i = 0; i < STACKS; ++i) {
    Stack& s = stacks[i];
    if (s.state != SlotState::Held) continue;
    const bool sustained = (mask[s.key >> 5] >> (s.key & 31)) & 1u;
    const bool is_solo = solo_voice_ == i;
    // A solo slot keeps sounding while any key is still held, even if its key was marked as
    // sustained.
    if (is_solo && !held_.empty()) continue;
    if (sustained || (is_solo && held_.empty())) s.release();
  }
}

// For example, x = 0.5 gives one semitone; x = 3 clamps to 1 and gives two.
void Synth::set_bend(float x) { bend_ = num::clamp(x, -1.0f, 1.0f) * kMaxBendSemitones; }

// Only the target is set; control_tick glides wheel_ toward it, one step per tick.
void Synth::set_wheel(float x) { wheel_target_ = num::clamp(x, 0.0f, 1.0f); }

void Synth::release_all() {
  // Pedal and held keys are cleared first, so no later pedal lift or note-off acts on notes from
  // before this call; every slot is released, the solo slot included.
  pedal_ = false;
  sustain_mask_ = {};
  held_.clear();
  for (Stack& s : *stacks_) s.release();
}

// Only the phase restarts; lfo2_out_ keeps its value until the next control tick steps the LFO.
void Synth::restart_lfo2() { lfo2_.phase = 0.0f; }

void Synth::set_tempo(float bpm) { tempo_ = bpm; }

void Synth::make_room() {
  auto& stacks = *stacks_;
  // Each pass marks one slot Stolen, which removes it from the sounding count. With exactly 16
  // slots sounding, one pass runs and leaves 15, and the start that follows brings the count back
  // to 16.
  while (sounding() >= kStealThreshold) {
    ++steal_counter_;
    std::optional<std::size_t> victim;
    // Released slots are searched first, and held slots only when none is released; within a
    // state, the smallest start_stamp (the oldest start) is chosen.
    for (SlotState wanted : {SlotState::Released, SlotState::Held}) {
      for (std::size_t i = 0; i < STACKS; ++i) {
        if (stacks[i].state != wanted) continue;
        if (!victim || stacks[i].start_stamp < stacks[*victim].start_stamp) victim = i;
      }
      if (victim) break;
    }
    // No slot is held or released, so nothing can be stolen; returning ends the loop, which would
    // otherwise spin.
    if (!victim) return;
    stacks[*victim].state = SlotState::Stolen;
    // steal_stamp orders stolen slots so that start_stack reuses the one stolen first.
    stacks[*victim].steal_stamp = steal_counter_;
    if (solo_voice_ == victim) solo_voice_.reset();
  }
}

std::size_t Synth::start_stack(std::uint8_t key, float gain) {
  auto& stacks = *stacks_;
  std::optional<std::size_t> slot;
  // The first idle slot is preferred; only when none is idle is the stolen slot with the smallest
  // steal_stamp reused.
  for (std::size_t i = 0; i < STACKS && !slot; ++i) {
    if (stacks[i].idle()) slot = i;
  }
  if (!slot) {
    for (std::size_t i = 0; i < STACKS; ++i) {
      if (stacks[i].state != SlotState::Stolen) continue;
      if (!slot || stacks[i].steal_stamp < stacks[*slot].steal_stamp) slot = i;
    }
  }
  // If no slot is idle or stolen, slot 0 is reused.
  const std::size_t i = slot.value_or(0);
  ++start_counter_;
  // start_counter_ only grows, so a later start always carries a larger stamp, which is the age
  // make_room compares.
  stacks[i].start_stamp = start_counter_;
  stacks[i].start(patch_, key, gain, phase_generator_);
  last_voice_ = i;
  return i;
}

void Synth::render(std::span<float> left, std::span<float> right) {
  // Only the length of the shorter buffer is rendered; the longer buffer's extra frames are left
  // untouched.
  const std::size_t n = left.size() < right.size() ? left.size() : right.size();
  const float fade_step = 1.0f / (kStealFadeSeconds * sample_rate_);
  std::size_t done = 0;
  while (done < n) {
    // tick_counter_ persists across calls, so the control grid does not depend on block size.
    if (tick_counter_ == kControlPeriod) {
      control_tick();
      tick_counter_ = 0;
    }
    // A run ends at the block end or at the period boundary. With the counter at 50 and a block of
    // 100 frames, the runs are 14, then 64, then 22.
    const std::size_t run_length = std::min<std::size_t>(n - done, kControlPeriod - tick_counter_);
    const Run run{static_cast<std::size_t>(tick_counter_), run_length, fade_step};
    // When both ends of the stack pan ramp are zero, every slot takes the mono path.
    const bool centred = stack_pan_.previous == 0.0f && stack_pan_.current == 0.0f;
    // Members that started after this period's tick are rendered first, so their rows hold this
    // run's samples before the mix reads them.
    catch_up(run);
    for (std::size_t i = 0; i < STACKS; ++i) {
      Stack& s = (*stacks_)[i];
      if (s.idle() || !s.running()) continue;
      // A slot with fewer than two members, or one played with centred stack pan, mixes through
      // the per-oscillator pan ramps; other slots spread their members across the field.
      if (centred || s.members < 2) {
        render_mono(s, (*rows_)[i], pan_left_, pan_right_, scratch_, run, left.data() + done, right.data() + done);
      } else {
        render_spread(s, (*rows_)[i], scratch_, run, left.data() + done, right.data() + done);
      }
    }
    tick_counter_ += run_length;
    done += run_length;
  }
}

void Synth::render_period() {
  osc::Group group;
  for (std::size_t i = 0; i < STACKS; ++i) {
    Stack& s = (*stacks_)[i];
    // ahead_ is cleared for every slot on each tick and refilled with the members rendered here,
    // which catch_up uses to find late members.
    ahead_[i] = {};
    if (s.idle() || !s.running()) continue;
    for (std::size_t o = 0; o < kOscillators; ++o) {
      const std::uint32_t active = running_members(s, o);
      ahead_[i][o] = active;
      for (std::size_t k = 0; k < kMembers; ++k) {
        if ((active >> k & 1u) == 0) continue;
        group.add(s.oscillators[o][k], s.increments[o][k], (*rows_)[i][o][k].data());
        // A full group is rendered for the whole period and emptied; the remaining partial group
        // is rendered after the loop.
        if (group.full()) {
          osc::render(group, kControlPeriod);
          group.size = 0;
        }
      }
    }
  }
  if (group.size != 0) osc::render(group, kControlPeriod);
}

void Synth::catch_up(const Run& run) {
  for (std::size_t i = 0; i < STACKS; ++i) {
    Stack& s = (*stacks_)[i];
    if (s.idle() || !s.running()) continue;
    for (std::size_t o = 0; o < kOscillators; ++o) {
      // Members running now that the tick did not render. ahead_ is not updated here, so each
      // later run in the same period renders its own stretch at its own offset.
      const std::uint32_t late = running_members(s, o) & ~ahead_[i][o];
      if (late == 0) continue;
      osc::Group group;
      for (std::size_t k = 0; k < kMembers; ++k) {
        if ((late >> k & 1u) != 0) group.add(s.oscillators[o][k], s.increments[o][k], (*rows_)[i][o][k].data() + run.offset);
      }
      osc::render(group, run.length);
    }
  }
}

void Synth::control_tick() {
  for (std::size_t o = 0; o < kOscillators; ++o) {
    const StereoGains g = pan_gains(patch_.osc[o].pan);
    // New pan gains are pushed into the ramps, which glide from the previous value across the
    // coming period.
    pan_left_[o].push(g.left);
    pan_right_[o].push(g.right);
  }
  const float dt = 64.0f / sample_rate_;
  stack_pan_.push(num::clamp(patch_.stack_pan, 0.0f, 1.0f));
  for (std::size_t o = 0; o < kOscillators; ++o) rates_[o].set(osc_seed(patch_.seed, o), patch_.osc[o].walk_rate, dt);
  // One-pole glide: the wheel moves wheel_coefficient_ of the way from its current value to the
  // target on each tick.
  wheel_ = wheel_ + (wheel_target_ - wheel_) * wheel_coefficient_;
  lfo2_out_ = lfo2_.step(patch_.lfo2.hz(tempo_), patch_.lfo2.shape);

  // ctx_ carries the values shared by every slot's tick in this period.
  ctx_.patch = &patch_;
  ctx_.sample_rate = sample_rate_;
  ctx_.dt = dt;
  // The LFO 1 rate is held within 0.001 to 40 Hz, whatever the tempo-synced value.
  ctx_.rate1 = num::clamp(patch_.lfo1.hz(tempo_), 0.001f, 40.0f);
  ctx_.vibrato = wheel_ * patch_.wheel_vibrato + patch_.lfo1_pitch;
  ctx_.delay_end = patch_.lfo1_delay + patch_.lfo1_fade;
  ctx_.lfo2 = lfo2_out_;
  ctx_.stack_pan = stack_pan_.current;
  ctx_.bend = bend_;
  ctx_.rates = &rates_;

  // Only the slot in last_voice_ is given lanes_ to fill; if no tick reports filling them, the
  // display lanes are computed from the patch instead.
  lanes_from_voice_ = false;
  for (std::size_t i = 0; i < STACKS; ++i) {
    const bool is_last = last_voice_ == i;
    if ((*stacks_)[i].tick(ctx_, is_last ? &lanes_ : nullptr)) lanes_from_voice_ = true;
  }
  if (!lanes_from_voice_) lanes_from_patch();
  // Compilation comes before render_period, so the oscillators of this period play with the lanes
  // their slots produced in this tick.
  compile_members();
  render_period();
}

void Synth::compile_members() {
  // compiled_ is reused as scratch output for every batch, so nothing is allocated per tick.
  std::array<curve::LaneParams, kMembers>& compiled = compiled_;
  for (std::size_t o = 0; o < kOscillators; ++o) {
    // Slots of one member, eight at a time.
    std::array<Stack*, 8> singles{};
    std::size_t count = 0;
    const auto flush = [&] {
      // A lone single-member slot is computed directly instead of through the eight-wide compile.
      if (count == 1) {
        const Stack::Compile& c = singles[0]->pending[o];
        compiled[0].compute(c.a, c.b, c.points, singles[0]->increments[o][0], c.morphs[0]);
      } else if (count > 1) {
        std::array<const curve::Curve*, 8> a{}, b{};
        std::array<std::uint32_t, 8> increments{};
        std::array<float, 8> morphs{};
        for (std::size_t j = 0; j < 8; ++j) {
          // Unused batch positions are padded with the first slot, so all eight inputs are valid;
          // only the first count results are handed back.
          const Stack& s = *singles[j < count ? j : 0];
          a[j] = &s.pending[o].a;
          b[j] = &s.pending[o].b;
          increments[j] = s.increments[o][0];
          morphs[j] = s.pending[o].morphs[0];
        }
        // The whole batch shares the point count of the first slot; the check before adding a slot
        // keeps the batch uniform.
        curve::compile_lanes(a, b, singles[0]->pending[o].points, increments, morphs, compiled);
      }
      for (std::size_t j = 0; j < count; ++j) singles[j]->finish(o, &compiled[j]);
      count = 0;
    };
    for (Stack& s : *stacks_) {
      if (!s.compiling) continue;
      const Stack::Compile& c = s.pending[o];
      if (s.members == 1) {
        // A slot with a different point count forces the current batch out first.
        if (count != 0 && singles[0]->pending[o].points != c.points) flush();
        singles[count++] = &s;
        if (count == singles.size()) flush();
      } else {
        // A slot with several members compiles them together, each with its own increment and
        // morph.
        curve::compile_lanes(c.a, c.b, c.points, s.increments[o], c.morphs, compiled);
        s.finish(o, compiled.data());
      }
    }
    flush();
  }
  // compiling is cleared on every slot once all oscillators are done, so each slot's lanes compile
  // only once per request.
  for (Stack& s : *stacks_) s.compiling = false;
}

void Synth::lanes_from_patch() {
  for (std::size_t o = 0; o < kOscillators; ++o) {
    const OscPatch& op = patch_.osc[o];
    curve::Curve a = op.a;
    curve::Curve b = op.b;
    // A closed curve ends at its first height, so the displayed cycle wraps without a jump.
    if (op.closed) {
      a.ys[curve::kPoints - 1] = a.ys[0];
      b.ys[curve::kPoints - 1] = b.ys[0];
    }
    // Point counts above kMaxInnerPoints are capped.
    const auto points = static_cast<unsigned>(op.points > curve::kMaxInnerPoints ? curve::kMaxInnerPoints : op.points);
    const float m = num::clamp(op.morph.morph, 0.0f, 1.0f);
    DisplayLane& d = lanes_[o];
    d.current.compute(a, b, points, kDisplayIncrement, m);
    d.morph = m;
    d.ys = curve::morphed_ys(a, b, points, m);
    // Lanes built from the patch have a single curve, not a pair.
    d.has_pair = false;
  }
}

std::uint32_t Synth::sounding() const {
  std::uint32_t n = 0;
  // Counts the slots whose own sounding() is true.
  for (const Stack& s : *stacks_) n += s.sounding() ? 1 : 0;
  return n;
}

// False both when no slot has been started and when the last started slot has gone idle.
bool Synth::last_sounding() const { return last_voice_ && !(*stacks_)[*last_voice_].idle(); }

std::array<std::uint8_t, STACKS> Synth::keys() const {
  std::array<std::uint8_t, STACKS> out{};
  for (std::size_t i = 0; i < STACKS; ++i) out[i] = (*stacks_)[i].key;
  return out;
}

std::array<std::uint8_t, STACKS> Synth::phases() const {
  std::array<std::uint8_t, STACKS> out{};
  // Each slot's SlotState is cast to a byte.
  for (std::size_t i = 0; i < STACKS; ++i) out[i] = static_cast<std::uint8_t>((*stacks_)[i].state);
  return out;
}

}  // namespace brontalune_engine::synth
