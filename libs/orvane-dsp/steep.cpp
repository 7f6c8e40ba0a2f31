/*
 * Holds the shared 85-tap prototype and runs both 2:1 resamplers on it. The interpolator reads the
 * prototype split once into an even phase and an odd phase. Each call pushes one base-rate sample
 * and filters the history with both phases, giving two doubled-rate outputs. The decimator pushes
 * two doubled-rate samples and filters with the whole prototype, halved. Both keep a mirrored
 * history in which `position` counts down, so `w[k]` is the input k steps back and every window is
 * one contiguous run. `dot` is a bounds-checked inner product in double.
 */
#include "orvane-dsp/steep.h"

#include <string>

#include "quillframe-base/check.h"

namespace orvane_dsp::steep {

// The interpolator reads these taps only through `kPhases`, while the decimator reads them
// directly; the steep tests require the even-index and odd-index entries each to sum to 1.
const std::array<float, kTaps> kPrototype = {
    0.0041717645f,   0.032204133f,    0.12466633f,     0.31304646f,     0.5529536f,
    0.69151586f,     0.560399f,       0.16251242f,     -0.24796698f,    -0.35585797f,
    -0.10763254f,    0.2017632f,      0.23636675f,     -0.0040669194f,  -0.20074175f,
    -0.12130121f,    0.09877278f,     0.16005716f,     0.003011043f,    -0.13632135f,
    -0.07266103f,    0.08161726f,     0.1025499f,      -0.022021417f,   -0.098908395f,
    -0.025803424f,   0.07387622f,     0.05440532f,     -0.040182605f,   -0.0634982f,
    0.008049978f,    0.057303533f,    0.016142804f,    -0.041992266f,   -0.029900326f,
    0.023649817f,    0.033816762f,    -0.0069699543f,  -0.03038978f,    -0.005302717f,
    0.02281869f,     0.012308569f,    -0.014053158f,   -0.014604548f,   0.006225026f,
    0.013531371f,    -0.0004716525f,  -0.010630716f,   -0.002963057f,   0.007189823f,
    0.0043893214f,   -0.0041075167f,  -0.004433846f,   0.001804048f,    0.0037391025f,
    -0.000328763f,   -0.0027869586f,  -0.00045989818f, 0.0018722228f,   0.000766063f,
    -0.0011357234f,  -0.00078281784f, 0.0006137133f,   0.0006590917f,   -0.0002836793f,
    -0.00049270864f, 9.896092e-05f,   0.00033742216f,  -1.0553533e-05f, -0.00021547251f,
    -2.18091e-05f,   0.00013006725f,  2.6286141e-05f,  -7.5266966e-05f, -1.9924488e-05f,
    4.244656e-05f,   1.1506451e-05f,  -2.3749717e-05f, -4.559004e-06f,  1.3362528e-05f,
    -3.150053e-07f,  -7.5622074e-06f, 5.243154e-06f,   -1.5490815e-06f, 1.7824405e-07f,
};

namespace {

// kTaps is odd, so the even phase (indices 0, 2, …, 84) is one tap longer than the odd phase (1,
// 3, …, 83).
constexpr std::size_t kEven = (kTaps + 1) / 2;  // 43
constexpr std::size_t kOdd = kTaps / 2;         // 42

struct Phases {
  std::array<float, kEven> even{};
  std::array<float, kOdd> odd{};
};

// even[k] = h[2k] and odd[k] = h[2k+1]; for example, odd[41] is h[83] and even[42] is h[84].
Phases split_phases() {
  Phases p;
  for (std::size_t k = 0; k < kEven; ++k) p.even[k] = kPrototype[2 * k];
  for (std::size_t k = 0; k < kOdd; ++k) p.odd[k] = kPrototype[2 * k + 1];
  return p;
}

// kPrototype is defined above in this unit, so it is filled before this split reads it.
const Phases kPhases = split_phases();

typedef float F4 __attribute__((vector_size(16)));

// memcpy loads four floats with no alignment demand on `p`, which may point anywhere inside a tap
// array or history buffer.
F4 load4(const float* p) {
  F4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Four partial sums so the products can run in vector lanes. The window's
// first four samples come in a register (`head`): the newest were stored
// just now, and a wide load over fresh narrow stores would wait for them to
// reach the cache.
template <std::size_t N>
float fir(const std::array<float, N>& taps, F4 head, const float* x) {
  // The head register supplies the products for taps 0 to 3, so the loop below starts at k = 4.
  static_assert(N >= 4);
  F4 a = F4{} + load4(taps.data()) * head;
  std::size_t k = 4;
  // Only whole groups of four are done in lanes, and the rest go to the scalar tail. For N = 43
  // the groups end at k = 40 and the tail handles 40 to 42; N = 42 leaves no tail; N = 85 leaves
  // tap 84.
  for (; k + 4 <= N; k += 4) a += load4(taps.data() + k) * load4(x + k);
  float a0 = a[0];
  for (; k < N; ++k) a0 += taps[k] * x[k];
  // The lanes are added in a fixed pairwise order, so the result does not depend on how the vector
  // sum might otherwise be reduced.
  return (a0 + a[1]) + (a[2] + a[3]);
}

}  // namespace

void SteepInterpolatorF32::clear() {
  buffer.fill(0.0f);
  position = 0;
}

std::pair<float, float> SteepInterpolatorF32::process(float x) {
  // The position moves down one slot, wrapping from 0 to 47, so the newest sample sits at the
  // start of the window.
  position = position == 0 ? kHistory - 1 : position - 1;
  buffer[position] = x;
  // Writing the copy kHistory slots further on keeps `w[0..42]` contiguous wherever `position` is;
  // the largest read is 47 + 42 = 89, inside 96.
  buffer[position + kHistory] = x;
  const float* w = buffer.data() + position;  // w[k] = x[n - k]
  const F4 head = {x, w[1], w[2], w[3]};
  return {fir(kPhases.even, head, w), fir(kPhases.odd, head, w)};
}

void SteepDecimatorF32::clear() {
  buffer.fill(0.0f);
  position = 0;
}

// The loop pushes `first` and then `second`, so afterwards `w[0]` is `second` and `w[1]` is
// `first`, matching the head built below. The largest read is position 84 + 84 = 168, inside 170.
// The 0.5 scales the taps' sum of 2 down to unity gain.
float SteepDecimatorF32::process(float first, float second) {
  for (float u : {first, second}) {
    position = position == 0 ? kHistory - 1 : position - 1;
    buffer[position] = u;
    buffer[position + kHistory] = u;
  }
  const float* w = buffer.data() + position;
  return 0.5f * fir(kPrototype, F4{second, first, w[2], w[3]}, w);
}

double dot(std::span<const double> taps, std::span<const double> signal, std::size_t start) {
  // `start` is checked first so that `signal.size() - start` cannot wrap, and comparing against
  // that difference avoids overflowing `start + taps.size()`. With 2 taps, 3 samples and start 2,
  // the check fails and the message reports index 4.
  if (start > signal.size() || taps.size() > signal.size() - start)
    quillframe_base::fail("steep::dot: slice index " + std::to_string(start + taps.size()) +
                          " out of range for a signal of length " + std::to_string(signal.size()));
  double sum = 0.0;
  for (std::size_t k = 0; k < taps.size(); ++k) sum += taps[k] * signal[start + k];
  return sum;
}

}  // namespace orvane_dsp::steep
