// Local 2x oversampling of one effect kernel, engaged only while it is asked for.
#pragma once

#include <concepts>
#include <cstdint>

#include "orvane-fx/fx.h"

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

}  // namespace orvane_fx::local_os
