// The vector forms of the DSP code in one place: the target attribute they
// are compiled with, the processor probe and the switch that chooses them.
// Every vector form does the same float operations per lane as its plain
// twin, so a switch only changes speed, never bits.
//
// ORVANE_DSP_VECTOR is 1 where AVX2 forms are compiled in (x86-64, unless the
// build defines ORVANE_DSP_NO_VECTOR); code under `#if ORVANE_DSP_VECTOR` may
// then include <immintrin.h> and mark its functions ORVANE_DSP_AVX2. No FMA:
// every product and sum rounds as in the plain form.
#pragma once

#include <atomic>

#if defined(__x86_64__) && !defined(ORVANE_DSP_NO_VECTOR)
#define ORVANE_DSP_VECTOR 1
#define ORVANE_DSP_AVX2 __attribute__((target("avx2,no-fma")))
#else
#define ORVANE_DSP_VECTOR 0
#endif

namespace orvane_dsp::vector {

namespace detail {
inline std::atomic<bool> allowed{true};
}  // namespace detail

// The processor runs the compiled-in vector forms.
inline bool available() {
#if ORVANE_DSP_VECTOR
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
#else
  return false;
#endif
}

// Whether the vector forms run: available and not switched off.
inline bool enabled() { return available() && detail::allowed.load(std::memory_order_relaxed); }

// Switches the vector forms on or off for its lifetime and restores the
// previous setting after, so a failing test cannot leave them off. Tests and
// benchmarks only: the audio thread reads the setting.
class Scoped {
 public:
  explicit Scoped(bool on) : previous_(detail::allowed.exchange(on, std::memory_order_relaxed)) {}
  ~Scoped() { detail::allowed.store(previous_, std::memory_order_relaxed); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  bool previous_;
};

}  // namespace orvane_dsp::vector
