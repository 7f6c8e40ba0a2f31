#include "brontalune/engine/voice.h"

#include <algorithm>
#include <cmath>

#include "brontalune/engine/stack.h"
#include "quillframe-base/numeric.h"

// 8-lane vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::synth {

namespace num = quillframe_base::num;

StereoGains pan_gains(float x) {
  const float p = num::clamp(x, -1.0f, 1.0f);
  return {std::sqrt(1.0f - p), std::sqrt(1.0f + p)};
}

float velocity_gain(bool exp_curve, float amount, float velocity) {
  const float a = num::clamp(amount, 0.0f, 1.0f);
  const float v = std::isnan(velocity) ? 0.0f : num::clamp(velocity, 0.0f, 1.0f);
  const float c = exp_curve ? v * v : v;
  return 1.0f - a * (1.0f - c);
}

std::uint32_t running_members(const Stack& stack, std::size_t o) {
  std::uint32_t active = 0;
  for (std::size_t k = 0; k < stack.members; ++k) {
    if (stack.start_flags[o][k] == 0) active |= 1u << k;
  }
  return active;
}

namespace {

// The running members of oscillator o summed member by member onto 0: one
// member's row is that sum already. Eight samples at a time, each sample
// 0 + member 0 + member 1 + ... in member order.
const float* sum_members(const Stack& stack, const MemberRows& rows, std::size_t o, const Run& run, float* out) {
  typedef float F8 __attribute__((vector_size(32)));
  const std::size_t n = run.length;
  const std::uint32_t active = running_members(stack, o);
  if (active != 0 && (active & (active - 1)) == 0) {
    return rows[o][static_cast<std::size_t>(__builtin_ctz(active))].data() + run.offset;
  }
  std::array<const float*, kMembers> member{};
  std::size_t count = 0;
  for (std::size_t k = 0; k < kMembers; ++k) {
    if ((active >> k & 1u) != 0) member[count++] = rows[o][k].data() + run.offset;
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    F8 sum{};
    for (std::size_t j = 0; j < count; ++j) {
      F8 x;
      __builtin_memcpy(&x, member[j] + i, sizeof x);
      sum += x;
    }
    __builtin_memcpy(out + i, &sum, sizeof sum);
  }
  for (; i < n; ++i) {
    float sum = 0.0f;
    for (std::size_t j = 0; j < count; ++j) sum += member[j][i];
    out[i] = sum;
  }
  return out;
}

// w = 0..64 as floats, so the sample loops index instead of converting.
constexpr std::array<float, kControlPeriod + 1> kPositions = [] {
  std::array<float, kControlPeriod + 1> w{};
  for (std::size_t i = 0; i <= kControlPeriod; ++i) w[i] = static_cast<float>(i);
  return w;
}();

// A ramp as start + step * w, the same arithmetic as Ramp::at.
struct Line {
  float start, step;
  explicit Line(const Ramp& r) : start(r.previous), step((r.current - r.previous) * (1.0f / 64.0f)) {}
  float at(float w) const { return start + step * w; }
};

// The fade of each sample of the run: a stolen slot loses `step` before
// every sample; any other slot keeps its fade level.
const float* fades(Stack& stack, const Run& run, float* out) {
  if (stack.state == SlotState::Stolen) {
    for (std::size_t j = 0; j < run.length; ++j) {
      stack.fade = num::max(stack.fade - run.fade_step, 0.0f);
      out[j] = stack.fade * kOutputScale;
    }
  } else {
    std::fill(out, out + run.length, stack.fade * kOutputScale);
  }
  return out;
}

}  // namespace

void render_mono(Stack& stack, const MemberRows& rows, const std::array<Ramp, 2>& pan_left,
                 const std::array<Ramp, 2>& pan_right, Scratch& scratch, const Run& run, float* left, float* right) {
  const std::size_t n = run.length;
  const float* x1 = sum_members(stack, rows, 0, run, scratch[Scratch::kOsc1]);
  const float* x2 = sum_members(stack, rows, 1, run, scratch[Scratch::kOsc2]);
  const float* f = fades(stack, run, scratch[Scratch::kFade]);
  const float* w = kPositions.data() + run.offset + 1;
  const Line g1(stack.gains[0]), g2(stack.gains[1]);
  const Line l1(pan_left[0]), l2(pan_left[1]), r1(pan_right[0]), r2(pan_right[1]);
  for (std::size_t j = 0; j < n; ++j) {
    const float a1 = x1[j] * g1.at(w[j]);
    const float a2 = x2[j] * g2.at(w[j]);
    left[j] += f[j] * (a1 * l1.at(w[j]) + a2 * l2.at(w[j]));
    right[j] += f[j] * (a1 * r1.at(w[j]) + a2 * r2.at(w[j]));
  }
}

void render_spread(Stack& stack, const MemberRows& rows, Scratch& scratch, const Run& run, float* left,
                   float* right) {
  const std::size_t n = run.length;
  const float* w = kPositions.data() + run.offset + 1;
  for (std::size_t o = 0; o < kOscillators; ++o) {
    float* acc_l = scratch[Scratch::kL1 + 2 * o];
    float* acc_r = scratch[Scratch::kR1 + 2 * o];
    std::fill(acc_l, acc_l + n, 0.0f);
    std::fill(acc_r, acc_r + n, 0.0f);
    const std::uint32_t active = running_members(stack, o);
    for (std::size_t k = 0; k < kMembers; ++k) {
      if ((active >> k & 1u) == 0) continue;
      const float* member = rows[o][k].data() + run.offset;
      // The ramps of Ramp::at, with their per-sample step taken out of the loop.
      const StereoGains from = stack.pan_previous[o][k];
      const StereoGains to = stack.pan_current[o][k];
      const float step_l = (to.left - from.left) * (1.0f / 64.0f);
      const float step_r = (to.right - from.right) * (1.0f / 64.0f);
      for (std::size_t j = 0; j < n; ++j) {
        acc_l[j] += member[j] * (from.left + step_l * w[j]);
        acc_r[j] += member[j] * (from.right + step_r * w[j]);
      }
    }
  }
  const float* l1 = scratch[Scratch::kL1];
  const float* r1 = scratch[Scratch::kR1];
  const float* l2 = scratch[Scratch::kL2];
  const float* r2 = scratch[Scratch::kR2];
  const float* f = fades(stack, run, scratch[Scratch::kFade]);
  const Line g1(stack.gains[0]), g2(stack.gains[1]);
  for (std::size_t j = 0; j < n; ++j) {
    left[j] += f[j] * (l1[j] * g1.at(w[j]) + l2[j] * g2.at(w[j]));
    right[j] += f[j] * (r1[j] * g1.at(w[j]) + r2[j] * g2.at(w[j]));
  }
}

}  // namespace brontalune_engine::synth
