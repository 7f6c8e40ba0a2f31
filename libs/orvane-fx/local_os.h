// Local 2x oversampling of one effect kernel, engaged only while it is asked
// for. The wrapper holds the kernel twice (base rate and doubled rate) and
// cross-fades between the two results with a 10 ms raised cosine.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <numbers>
#include <span>

#include "orvane-dsp/steep.h"
#include "orvane-fx/fx.h"
#include "quillframe-base/numeric.h"

namespace orvane_fx::local_os {

// A kernel the wrapper can run at the base rate and at twice the base rate.
// It exposes its switch (`on`) and its mix smoother (`mix.current`); it counts
// as running while on or while its mix is above 0.
template <class K>
concept Kernel = std::constructible_from<K, float> &&
                 requires(K& k, const K& other, const K& ck, float x, std::uint32_t n) {
                   { k.process(x, x) } -> std::same_as<fx::Stereo>;
                   k.reset();
                   k.skip(n);
                   k.follow(other);
                   { ck.quiescent() } -> std::convertible_to<bool>;
                   { ck.on } -> std::convertible_to<bool>;
                   { ck.mix.current } -> std::convertible_to<float>;
                 };

template <Kernel K>
bool kernel_running(const K& k) {
  return k.mix.current > 0.0f || k.on;
}

template <Kernel K>
struct Local2x {
  // Samples at mix 0 after switch-on while the filters fill (the switch-on
  // sample plus this many).
  static constexpr std::uint32_t kWarmup = 42;
  static constexpr std::uint32_t kSilentRunFull = 128;
  static constexpr float kFadeSeconds = 0.01f;

  orvane_dsp::steep::SteepDecimatorF32 down_left, down_right;
  orvane_dsp::steep::SteepInterpolatorF32 up_left, up_right;
  float mix = 0.0f;  // 0: base-rate output, 1: oversampled output
  float mix_step;
  std::uint32_t warmup = 0;
  std::uint32_t silent_run = 0;
  K kernel_1x;
  K kernel_2x;
  bool want_2x = false;
  bool active_2x = false;

  explicit Local2x(float base_rate)
      : mix_step(1.0f / quillframe_base::num::max(kFadeSeconds * base_rate, 1.0f)),
        kernel_1x(base_rate),
        kernel_2x(2.0f * base_rate) {}

  // Applies `op` to both kernels (parameter changes go to both).
  template <class Op>
  void each(Op&& op) {
    op(kernel_1x);
    op(kernel_2x);
  }

  void reset() {
    kernel_1x.reset();
    kernel_2x.reset();
    mix = 0.0f;
    warmup = 0;
    silent_run = 0;
    active_2x = false;
  }

  // The kernel whose state is the live one.
  K& current_kernel() { return (mix > 0.0f || active_2x) ? kernel_2x : kernel_1x; }
  const K& current_kernel() const { return (mix > 0.0f || active_2x) ? kernel_2x : kernel_1x; }

  // Whether a silent block may bypass this stage.
  bool can_skip() const {
    const K& k = current_kernel();
    if (warmup > 0) return false;
    if (want_2x) {
      if (kernel_running(k)) {
        if (mix != 1.0f) return false;
      } else if (mix != 0.0f || active_2x) {
        return false;
      }
    } else if (mix != 0.0f || active_2x) {
      return false;
    }
    return silent_run >= kSilentRunFull && k.quiescent();
  }

  // Advances the kernel in use over n silent base-rate samples.
  void skip(std::uint32_t n) {
    if (mix == 1.0f)
      kernel_2x.skip(2 * n);
    else
      kernel_1x.skip(n);
  }

  fx::Stereo step(float left, float right) {
    silent_run = (left == 0.0f && right == 0.0f)
                     ? (silent_run < kSilentRunFull ? silent_run + 1 : kSilentRunFull)
                     : 0;

    const bool running = kernel_running(current_kernel());
    const float mix_before = mix;
    bool rising = false;
    if (want_2x && running && !active_2x) {
      kernel_2x.follow(kernel_1x);
      up_left.clear();
      up_right.clear();
      down_left.clear();
      down_right.clear();
      active_2x = true;
      warmup = kWarmup;
      rising = true;
    } else if (want_2x) {
      if (warmup > 0) {
        --warmup;
        rising = running;
      } else if (running) {
        mix = quillframe_base::num::min(mix + mix_step, 1.0f);
        rising = true;
      } else {
        mix = quillframe_base::num::max(mix - mix_step, 0.0f);
      }
    } else if (warmup > 0) {
      --warmup;
    } else {
      mix = quillframe_base::num::max(mix - mix_step, 0.0f);
    }

    fx::Stereo y1{left, right};
    if (mix < 1.0f) {
      if (!(mix_before < 1.0f)) kernel_1x.follow(kernel_2x);
      y1 = kernel_1x.process(left, right);
    }
    if (!active_2x) return y1;

    const auto [a, b] = up_left.process(left);
    const auto [c, d] = up_right.process(right);
    const fx::Stereo first = kernel_2x.process(a, c);
    const fx::Stereo second = kernel_2x.process(b, d);
    const fx::Stereo y2{down_left.process(first.left, second.left),
                        down_right.process(first.right, second.right)};
    if (!(rising || warmup > 0 || mix > 0.0f)) {
      active_2x = false;
      return y1;
    }
    const float w = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * mix);
    // The ends give either path exactly.
    if (w == 0.0f) return y1;
    if (w == 1.0f) return y2;
    return {y1.left + w * (y2.left - y1.left), y1.right + w * (y2.right - y1.right)};
  }

  // In place over the common length of both channels.
  void process_block(std::span<float> left, std::span<float> right) {
    const std::size_t n = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < n; ++i) {
      const fx::Stereo y = step(left[i], right[i]);
      left[i] = y.left;
      right[i] = y.right;
    }
  }
};

}  // namespace orvane_fx::local_os
