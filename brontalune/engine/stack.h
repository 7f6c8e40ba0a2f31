// One voice slot: a played key rendered by 1 to 8 detuned unison members,
// each with one curve oscillator per drawn oscillator, its own LFO 1, pitch
// drift, pan and morph position; the slot's two envelopes, its segment and
// point walks (shared by the members of one oscillator) and the fade of a
// stolen slot. Control work runs once per 64 samples in `tick` and, once
// the synth has compiled the members' lanes, `finish`; the synth renders the
// members (osc_group.h) and voice.h mixes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/envelope.h"
#include "brontalune/engine/lfo.h"
#include "brontalune/engine/patch.h"
#include "brontalune/engine/osc.h"
#include "brontalune/engine/voice.h"
#include "brontalune/engine/walk.h"

namespace brontalune_engine::synth {

inline constexpr std::size_t kMembers = 8;
inline constexpr std::size_t kOscillators = 2;
// Start phases drawn per voice start, whatever the width.
inline constexpr std::size_t kStartDraws = kMembers * kOscillators;

enum class SlotState : std::uint8_t { Idle = 0, Held = 1, Released = 2, Stolen = 3 };

// What the display shows of one oscillator.
struct DisplayLane {
  // The morph lanes of the outermost members, when the voice is spread in morph.
  bool has_pair = false;
  std::array<curve::LaneParams, 2> pair{};
  curve::LaneParams current{};
  std::array<float, curve::kPoints> ys{};
  float morph = 0.0f;

  // The resting lane: one segment, all zero, no pair.
  void reset();
};

// What the synth has worked out for all slots at a control tick.
struct TickContext {
  const Patch* patch = nullptr;
  float sample_rate = 48000.0f;
  float dt = 64.0f / 48000.0f;  // control period, seconds
  float rate1 = 1.0f;           // LFO 1 rate, Hz
  float vibrato = 0.0f;         // cents at full LFO 1 output
  float delay_end = 0.0f;       // LFO 1 Delay + Fade, seconds
  float lfo2 = 0.0f;            // LFO 2 output
  float stack_pan = 0.0f;       // current Stack Pan, 0..1
  float bend = 0.0f;            // semitones
  const std::array<walk::WalkRates, kOscillators>* rates = nullptr;
};

// The start phase generator: xorshift64* giving uniform draws in 0..1.
double draw_unit(std::uint64_t& generator);

struct Stack {
  template <typename T>
  using PerMember = std::array<std::array<T, kMembers>, kOscillators>;

  // Set: the member starts at the next tick at its start phase (2^32 = one
  // cycle) and is silent until then.
  PerMember<std::uint32_t> start_flags{};
  PerMember<std::uint32_t> start_phases{};
  envelope::Adsr amp{};
  envelope::Adsr mod{};
  std::uint64_t start_stamp = 0;
  std::uint64_t steal_stamp = 0;
  std::uint64_t members = 1;            // fixed for the voice's life
  std::array<float, kMembers> positions{};  // -1..1
  PerMember<osc::Oscillator> oscillators{};
  PerMember<std::uint32_t> increments{};
  // The pitch (cents) and sample rate that each member's increment was last
  // worked out for: while a member's pitch holds still (no drift, vibrato or
  // envelope pitch) it keeps its increment. NaN until the first tick.
  PerMember<float> increment_cents{};
  float increment_rate = std::numeric_limits<float>::quiet_NaN();
  std::array<walk::VoiceWalks, kOscillators> walks;
  std::array<walk::DriftWalks, kOscillators> drift;
  std::array<lfo::Lfo, kMembers> lfo1;
  std::array<float, kMembers> lfo1_out{};  // after the delay and fade factor
  PerMember<StereoGains> pan_previous{};
  PerMember<StereoGains> pan_current{};
  std::array<Ramp, kOscillators> gains{};  // velocity x amplitude x member scale x Level
  float delay_clock = 3.4028235e38f;       // seconds since the note, stopped at delay end
  float velocity_gain = 1.0f;
  float member_scale = 1.0f;
  float fade = 1.0f;
  SlotState state = SlotState::Idle;
  std::uint8_t key = 60;
  // Set by a note on until the next tick has stepped the envelopes: a release
  // that comes before then waits for that step (release pending), so that a
  // note received is heard even when its off arrives within the same tick.
  bool attack_pending = false;
  bool release_pending = false;
  // What a tick leaves to be compiled, so that the synth can compile the
  // members of many slots side by side: each oscillator's walked curves (the
  // Closed rule applied), point count and member morphs. `compiling` is set
  // from the tick until both oscillators are finished.
  struct Compile {
    curve::Curve a, b;
    unsigned points = 0;
    std::array<float, kMembers> morphs{};
  };
  std::array<Compile, kOscillators> pending{};
  bool compiling = false;

  // An idle slot with idle walks seeded from (seed, slot).
  Stack(std::uint64_t seed, std::uint64_t slot, float control_rate);

  bool idle() const { return state == SlotState::Idle; }
  bool sounding() const { return state == SlotState::Held || state == SlotState::Released; }
  // Member 0 of oscillator 1 is running; until then the slot is silent.
  bool running() const { return start_flags[0][0] == 0; }

  // Starts a voice in this slot (which the synth has chosen and stamped),
  // drawing exactly kStartDraws start phases from `generator`.
  void start(const Patch& patch, std::uint8_t new_key, float gain, std::uint64_t& generator);
  // Attack again from the current levels.
  void retrigger(const Patch& patch, float gain);
  // Held to released; each running envelope goes to its release, at once or,
  // while the attack has not yet taken its first step, right after it.
  void release();
  // Restarts the walks for a new seed; sounding voices keep playing.
  void reseed(std::uint64_t seed, std::uint64_t slot);

  // The control tick up to the members' lanes, which it leaves in `pending`
  // (and sets `compiling`) when the slot sounds. Refreshes `lanes` (one per
  // oscillator) when given and the slot is not idle; returns whether it did.
  bool tick(const TickContext& ctx, std::array<DisplayLane, kOscillators>* lanes);
  // The rest of the tick for oscillator o, given lanes[k] compiled from
  // pending[o] at member k's increment and morph: members flagged to start
  // start on their lane, and every member glides to its lane over a control
  // period.
  void finish(std::size_t o, const curve::LaneParams* lanes);
};

}  // namespace brontalune_engine::synth
