// Mixing one voice slot's rendered members between control ticks, and the
// gain laws that the slots and the synth share. A run covers at most one
// control period;
// every ramped quantity moves linearly from its previous to its current
// tick value over the 64 samples of the period.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brontalune_engine::synth {

struct Stack;

inline constexpr std::size_t kControlPeriod = 64;
// One member at full level and centred pan gives this per oscillator and channel.
inline constexpr float kOutputScale = 0.25f;
// A stolen slot fades out over this long.
inline constexpr float kStealFadeSeconds = 0.005f;

struct StereoGains {
  float left = 1.0f;
  float right = 1.0f;
  bool operator==(const StereoGains&) const = default;
};

// A value at the previous and the current control tick.
struct Ramp {
  float previous = 0.0f;
  float current = 0.0f;
  void push(float next) {
    previous = current;
    current = next;
  }
  // The value w samples (1..64) into the period.
  float at(float w) const { return previous + (current - previous) * (1.0f / 64.0f) * w; }
};

// Equal-power pan with p = clamp(x, -1, 1): (sqrt(1 - p), sqrt(1 + p)). The
// centre gives 1 on both sides.
StereoGains pan_gains(float x);

// 1 - a (1 - c) with a = clamp(amount, 0, 1), v = clamp(velocity, 0, 1) and
// c = v^2 for the exponential curve, v otherwise. A NaN velocity counts as 0.
float velocity_gain(bool exp_curve, float amount, float velocity);

// The synth's scratch space: oscillator 1 and 2 sums and the fades.
struct Scratch {
  enum : std::size_t { kOsc1, kOsc2, kFade, kCount };
  std::array<std::array<float, kControlPeriod>, kCount> buffers{};
  float* operator[](std::size_t i) { return buffers[i].data(); }
};

// What the members of one slot rendered for the current control period, by
// oscillator and member, sample w - 1 at index w - 1 (0 + sample, as
// Oscillator::render adds to a zeroed buffer).
using MemberRows = std::array<std::array<std::array<float, kControlPeriod>, 8>, 2>;

// The lane bits of the members of oscillator o that play: k < the member
// count and start flag clear.
std::uint32_t running_members(const Stack& stack, std::size_t o);

// Where a run lies: `offset` samples of the period are already rendered.
struct Run {
  std::size_t offset = 0;
  std::size_t length = 0;
  float fade_step = 0.0f;  // fade level lost per sample by a stolen slot
};

// Mixing a run of the slot's members, rendered into `rows` (read from the
// run's offset), into left and right.
// Members centred: each oscillator's members are summed and panned by the
// synth's per-oscillator pan gains.
void render_mono(Stack& stack, const MemberRows& rows, const std::array<Ramp, 2>& pan_left,
                 const std::array<Ramp, 2>& pan_right, Scratch& scratch, const Run& run, float* left, float* right);

// Members panned apart: each member carries its own pan gains, which already
// include the oscillator's pan.
void render_spread(Stack& stack, const MemberRows& rows, Scratch& scratch, const Run& run, float* left,
                   float* right);

}  // namespace brontalune_engine::synth
