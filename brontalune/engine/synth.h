// The polyphonic voice engine: 20 voice slots with voice allocation and
// stealing, the sustain pedal, solo and legato play with last-note priority,
// pitch bend, the mod wheel, the global LFO 2 and the walk speeds. All control
// work runs on a grid of 64 output samples counted across render calls;
// between ticks only oscillators run and gains ramp. Built on the main thread;
// afterwards audio thread only, with nothing allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "brontalune/engine/lfo.h"
#include "brontalune/engine/patch.h"
#include "brontalune/engine/stack.h"
#include "brontalune/engine/voice.h"
#include "brontalune/engine/walk.h"
#include "orvane-dsp/held_keys.h"

namespace brontalune_engine::synth {

inline constexpr std::size_t STACKS = 20;
// While this many slots sound, starting another steals one.
inline constexpr std::uint32_t kStealThreshold = 16;

class Synth {
 public:
  Synth(const Patch& patch, float sample_rate);

  // Silences every slot and resets all voice state; keeps patch, sample
  // rate and tempo.
  void clear();
  // A new seed restarts every slot's walks at once.
  void set_patch(const Patch& patch);
  void note_on(std::uint8_t key, float velocity);
  void note_off(std::uint8_t key);
  void pedal(bool down);
  void set_bend(float x);
  void set_wheel(float x);
  void release_all();
  void restart_lfo2();
  void set_tempo(float bpm);
  // Adds min(left, right) frames of the voices into the buffers.
  void render(std::span<float> left, std::span<float> right);

  // Slots held or released.
  std::uint32_t sounding() const;
  // The most recently started slot is set and not idle.
  bool last_sounding() const;
  std::array<std::uint8_t, STACKS> keys() const;
  std::array<std::uint8_t, STACKS> phases() const;

  const Patch& patch() const { return patch_; }
  const std::array<DisplayLane, kOscillators>& lanes() const { return lanes_; }
  std::optional<std::size_t> last_voice() const { return last_voice_; }
  const Stack& stack(std::size_t slot) const { return (*stacks_)[slot]; }
  float lfo2_output() const { return lfo2_out_; }

 private:
  void reset_voices();
  void make_room();
  std::size_t start_stack(std::uint8_t key, float gain);
  void control_tick();
  // The slots' member lanes left by their ticks, compiled eight at a time:
  // the members of a wider slot together, slots of one member side by side.
  void compile_members();
  // Nothing changes the oscillators between ticks, so the tick renders the
  // whole period of every running member into rows_, eight oscillators at a
  // time, and the runs mix from there: the same samples at every block
  // size, in vector passes of a full period.
  void render_period();
  // A member that starts playing within a period (a slot reused by a note
  // before the tick that would have started it) renders run by run.
  void catch_up(const Run& run);
  void lanes_from_patch();

  Patch patch_;
  std::unique_ptr<std::array<Stack, STACKS>> stacks_;
  // What each slot's members rendered for the current period, and which
  // members (lane bits per oscillator) the tick rendered.
  std::unique_ptr<std::array<MemberRows, STACKS>> rows_;
  std::array<std::array<std::uint32_t, kOscillators>, STACKS> ahead_{};
  std::array<walk::WalkRates, kOscillators> rates_{};
  std::uint64_t tick_counter_ = kControlPeriod;
  std::optional<std::size_t> solo_voice_;
  std::optional<std::size_t> last_voice_;
  std::uint64_t start_counter_ = 0;
  std::uint64_t steal_counter_ = 0;
  orvane_dsp::held_keys::HeldKeys held_;
  std::array<std::uint32_t, 4> sustain_mask_{};
  bool pedal_ = false;
  std::uint64_t phase_generator_ = 0;
  Ramp stack_pan_{};
  std::array<Ramp, kOscillators> pan_left_{};
  std::array<Ramp, kOscillators> pan_right_{};
  float sample_rate_;
  float tempo_ = 120.0f;
  float bend_ = 0.0f;
  float wheel_target_ = 0.0f;
  float wheel_ = 0.0f;
  float wheel_coefficient_;
  lfo::Lfo lfo2_{};
  float lfo2_out_ = 0.0f;
  std::array<DisplayLane, kOscillators> lanes_{};
  bool lanes_from_voice_ = false;
  Scratch scratch_{};
  TickContext ctx_{};
  std::array<curve::LaneParams, kMembers> compiled_{};
};

}  // namespace brontalune_engine::synth
