// What every effect unit of the tail offers. The tail knows the concrete
// types, so these are compile-time interfaces: a unit states conformance with
// a static_assert next to its definition.
#pragma once

#include <concepts>

namespace orvane_fx::chain {
struct TailParams;
}

namespace orvane_fx::fx {

// One stereo sample.
struct Stereo {
  float left = 0.0f;
  float right = 0.0f;

  bool operator==(const Stereo&) const = default;
};

// Built for a sample rate; `reset` clears the signal memory, the mix state
// and the first-application flags, so the next settings snap instead of
// gliding.
template <class K>
concept FxKernel = std::constructible_from<K, float> && requires(K& k) { k.reset(); };

// A unit that also takes its part of the tail settings and can clear its
// signal memory while keeping its parameters.
template <class K>
concept FxKernelWithParams = FxKernel<K> && requires(K& k, const chain::TailParams& p) {
  k.set_params(p);
  k.clear();
};

// A unit that reports the largest magnitude among its filter states.
template <class K>
concept HasStateAbsMax = requires(const K& k) {
  { k.state_abs_max() } -> std::convertible_to<float>;
};

}  // namespace orvane_fx::fx
