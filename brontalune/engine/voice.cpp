/*
 * Mixes one voice slot's rendered member rows for a run inside a control period into the left and
 * right buffers, and provides the pan and velocity gain laws. Each mix first reduces the running
 * members, either to one sum per oscillator or to a list of per-member pan ramps. It then builds
 * each sample's fade and evaluates the gain and pan ramps from w = offset + 1 onward, adding into
 * left and right without clearing them. Mix holds each body once; the plain and AVX2 wrappers
 * inline it, and render_mono and render_spread choose between them at run time.
 */
#include "brontalune/engine/voice.h"

#include <algorithm>
#include <cmath>

#include "brontalune/engine/stack.h"
#include "orvane-dsp/vector.h"
#include "quillframe-base/numeric.h"

// 8-lane vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::synth {

namespace num = quillframe_base::num;

// The squared gains always sum to 2. Example: x = 0.5 gives (sqrt 0.5, sqrt 1.5), about (0.707,
// 1.225); x = -3 clamps to -1 and gives (1.414, 0).
StereoGains pan_gains(float x) {
  const float p = num::clamp(x, -1.0f, 1.0f);
  return {std::sqrt(1.0f - p), std::sqrt(1.0f + p)};
}

// Example: amount 0.5 and velocity 0.5 give 1 - 0.5 * 0.5 = 0.75 on the linear curve, and c =
// 0.25, so 0.625, on the exponential one. Amount 0 gives 1 whatever the velocity.
float velocity_gain(bool exp_curve, float amount, float velocity) {
  const float a = num::clamp(amount, 0.0f, 1.0f);
  const float v = std::isnan(velocity) ? 0.0f : num::clamp(velocity, 0.0f, 1.0f);
  const float c = exp_curve ? v * v : v;
  return 1.0f - a * (1.0f - c);
}

// Only indices below stack.members are examined, so lanes past the member count never appear; a
// nonzero start flag also keeps a member out.
std::uint32_t running_members(const Stack& stack, std::size_t o) {
  std::uint32_t active = 0;
  for (std::size_t k = 0; k < stack.members; ++k) {
    if (stack.start_flags[o][k] == 0) active |= 1u << k;
  }
  return active;
}

namespace {

// Eight floats operated on element-wise; a scalar operand is broadcast to all eight lanes.
typedef float F8 __attribute__((vector_size(32)));

// memcpy rather than a cast, so rows read from any run offset need no 32-byte alignment.
inline F8 load8(const float* p) {
  F8 x;
  __builtin_memcpy(&x, p, sizeof x);
  return x;
}
inline void store8(float* p, F8 x) { __builtin_memcpy(p, &x, sizeof x); }

// The running members of oscillator o summed member by member onto 0: one
// member's row is that sum already. Eight samples at a time, each sample
// 0 + member 0 + member 1 + ... in member order.
__attribute__((always_inline)) inline const float* sum_members(const Stack& stack, const MemberRows& rows,
                                                               std::size_t o, const Run& run, float* out) {
  const std::size_t n = run.length;
  const std::uint32_t active = running_members(stack, o);
  // Exactly one bit is set, since active & (active - 1) clears the lowest one. That member's row
  // is returned in place and out is left unwritten, so callers must use the returned pointer.
  // Example: 0b0100 gives ctz 2, so row 2.
  if (active != 0 && (active & (active - 1)) == 0) {
    return rows[o][static_cast<std::size_t>(__builtin_ctz(active))].data() + run.offset;
  }
  // With no running member, count stays 0 and both loops write zeros.
  std::array<const float*, kMembers> member{};
  std::size_t count = 0;
  for (std::size_t k = 0; k < kMembers; ++k) {
    if ((active >> k & 1u) != 0) member[count++] = rows[o][k].data() + run.offset;
  }
  std::size_t i = 0;
  // Both loops start from zero and add the rows in the same member order, so the vector part and
  // the tail compute each sample with the same additions.
  for (; i + 8 <= n; i += 8) {
    F8 sum{};
    for (std::size_t j = 0; j < count; ++j) sum += load8(member[j] + i);
    store8(out + i, sum);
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
  // The step is (current - previous) * (1/64) before it meets w, the grouping Ramp::at uses, so
  // start + step * w reproduces Ramp::at for the same w.
  explicit Line(const Ramp& r) : start(r.previous), step((r.current - r.previous) * (1.0f / 64.0f)) {}
  float at(float w) const { return start + step * w; }
};

// The fade of each sample of the run: a stolen slot loses `step` before
// every sample; any other slot keeps its fade level.
const float* fades(Stack& stack, const Run& run, float* out) {
  // The level drops before each sample is written, never falls below 0, and stays in stack.fade
  // for the next run. Example: fade 1 with fade_step 0.1 writes 0.9, 0.8, 0.7 times kOutputScale.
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

// The mixes, written once and compiled for the plain instruction set and,
// where it is compiled in, for AVX2: eight samples at a time in vectors, the
// rest one by one, with the same float operations per sample either way.
struct Mix {
  __attribute__((always_inline)) static void mono(Stack& stack, const MemberRows& rows,
                                                  const std::array<Ramp, 2>& pan_left,
                                                  const std::array<Ramp, 2>& pan_right, Scratch& scratch,
                                                  const Run& run, float* left, float* right) {
    const std::size_t n = run.length;
    // Members are summed before any gain, so every member of an oscillator shares that
    // oscillator's gain and pan ramps.
    const float* x1 = sum_members(stack, rows, 0, run, scratch[Scratch::kOsc1]);
    const float* x2 = sum_members(stack, rows, 1, run, scratch[Scratch::kOsc2]);
    const float* f = fades(stack, run, scratch[Scratch::kFade]);
    // Sample j lies w = offset + j + 1 samples into the period, as Ramp::at counts 1..64. Example:
    // offset 16 reads w = 17 at j = 0.
    const float* w = kPositions.data() + run.offset + 1;
    const Line g1(stack.gains[0]), g2(stack.gains[1]);
    const Line l1(pan_left[0]), l2(pan_left[1]), r1(pan_right[0]), r2(pan_right[1]);
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      const F8 wj = load8(w + j), fj = load8(f + j);
      const F8 a1 = load8(x1 + j) * (g1.start + g1.step * wj);
      const F8 a2 = load8(x2 + j) * (g2.start + g2.step * wj);
      store8(left + j, load8(left + j) + fj * (a1 * (l1.start + l1.step * wj) + a2 * (l2.start + l2.step * wj)));
      store8(right + j, load8(right + j) + fj * (a1 * (r1.start + r1.step * wj) + a2 * (r2.start + r2.step * wj)));
    }
    for (; j < n; ++j) {
      const float a1 = x1[j] * g1.at(w[j]);
      const float a2 = x2[j] * g2.at(w[j]);
      left[j] += f[j] * (a1 * l1.at(w[j]) + a2 * l2.at(w[j]));
      right[j] += f[j] * (a1 * r1.at(w[j]) + a2 * r2.at(w[j]));
    }
  }

  // Each oscillator's members panned and summed onto 0 in member order, in
  // registers, then both oscillators mixed into left and right.
  __attribute__((always_inline)) static void spread(Stack& stack, const MemberRows& rows, Scratch& scratch,
                                                    const Run& run, float* left, float* right) {
    const std::size_t n = run.length;
    const float* w = kPositions.data() + run.offset + 1;
    // The ramps of Ramp::at, with their per-sample step taken out of the loop.
    struct Member {
      const float* row;
      float left, step_left, right, step_right;
    };
    std::array<std::array<Member, kMembers>, kOscillators> members;
    std::array<std::size_t, kOscillators> count{};
    for (std::size_t o = 0; o < kOscillators; ++o) {
      const std::uint32_t active = running_members(stack, o);
      for (std::size_t k = 0; k < kMembers; ++k) {
        if ((active >> k & 1u) == 0) continue;
        const StereoGains from = stack.pan_previous[o][k];
        const StereoGains to = stack.pan_current[o][k];
        // Same (to - from) * (1/64) grouping as Line.
        members[o][count[o]++] = {rows[o][k].data() + run.offset, from.left, (to.left - from.left) * (1.0f / 64.0f),
                                  from.right, (to.right - from.right) * (1.0f / 64.0f)};
      }
    }
    const float* f = fades(stack, run, scratch[Scratch::kFade]);
    const Line g1(stack.gains[0]), g2(stack.gains[1]);
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      const F8 wj = load8(w + j);
      // Left and right of one oscillator, kept in registers across its members.
      const auto pan = [&](std::size_t o, F8& l, F8& r) __attribute__((always_inline)) {
        l = F8{};
        r = F8{};
        for (std::size_t m = 0; m < count[o]; ++m) {
          const Member& e = members[o][m];
          const F8 x = load8(e.row + j);
          l += x * (e.left + e.step_left * wj);
          r += x * (e.right + e.step_right * wj);
        }
      };
      F8 l1, r1, l2, r2;
      pan(0, l1, r1);
      pan(1, l2, r2);
      // Unlike mono, the oscillator gain multiplies the already panned sum.
      const F8 gain1 = g1.start + g1.step * wj, gain2 = g2.start + g2.step * wj;
      const F8 fj = load8(f + j);
      store8(left + j, load8(left + j) + fj * (l1 * gain1 + l2 * gain2));
      store8(right + j, load8(right + j) + fj * (r1 * gain1 + r2 * gain2));
    }
    for (; j < n; ++j) {
      float l[kOscillators] = {}, r[kOscillators] = {};
      for (std::size_t o = 0; o < kOscillators; ++o) {
        for (std::size_t m = 0; m < count[o]; ++m) {
          const Member& e = members[o][m];
          l[o] += e.row[j] * (e.left + e.step_left * w[j]);
          r[o] += e.row[j] * (e.right + e.step_right * w[j]);
        }
      }
      left[j] += f[j] * (l[0] * g1.at(w[j]) + l[1] * g2.at(w[j]));
      right[j] += f[j] * (r[0] * g1.at(w[j]) + r[1] * g2.at(w[j]));
    }
  }
};

void mono_plain(Stack& stack, const MemberRows& rows, const std::array<Ramp, 2>& pan_left,
                const std::array<Ramp, 2>& pan_right, Scratch& scratch, const Run& run, float* left, float* right) {
  Mix::mono(stack, rows, pan_left, pan_right, scratch, run, left, right);
}
void spread_plain(Stack& stack, const MemberRows& rows, Scratch& scratch, const Run& run, float* left,
                  float* right) {
  Mix::spread(stack, rows, scratch, run, left, right);
}

#if ORVANE_DSP_VECTOR
// The same bodies, inlined into functions marked ORVANE_DSP_AVX2; these exist only when
// ORVANE_DSP_VECTOR is set.
ORVANE_DSP_AVX2 void mono_avx2(Stack& stack, const MemberRows& rows, const std::array<Ramp, 2>& pan_left,
                               const std::array<Ramp, 2>& pan_right, Scratch& scratch, const Run& run, float* left,
                               float* right) {
  Mix::mono(stack, rows, pan_left, pan_right, scratch, run, left, right);
}
ORVANE_DSP_AVX2 void spread_avx2(Stack& stack, const MemberRows& rows, Scratch& scratch, const Run& run,
                                 float* left, float* right) {
  Mix::spread(stack, rows, scratch, run, left, right);
}
#endif

}  // namespace

void render_mono(Stack& stack, const MemberRows& rows, const std::array<Ramp, 2>& pan_left,
                 const std::array<Ramp, 2>& pan_right, Scratch& scratch, const Run& run, float* left, float* right) {
#if ORVANE_DSP_VECTOR
  // Chosen on every call; the plain copy runs when the vector build is absent or
  // orvane_dsp::vector::enabled() is false.
  if (orvane_dsp::vector::enabled()) {
    mono_avx2(stack, rows, pan_left, pan_right, scratch, run, left, right);
    return;
  }
#endif
  mono_plain(stack, rows, pan_left, pan_right, scratch, run, left, right);
}

void render_spread(Stack& stack, const MemberRows& rows, Scratch& scratch, const Run& run, float* left,
                   float* right) {
#if ORVANE_DSP_VECTOR
  if (orvane_dsp::vector::enabled()) {
    spread_avx2(stack, rows, scratch, run, left, right);
    return;
  }
#endif
  spread_plain(stack, rows, scratch, run, left, right);
}

}  // namespace brontalune_engine::synth
