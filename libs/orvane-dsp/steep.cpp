#include "orvane-dsp/steep.h"

#include <atomic>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "quillframe-base/check.h"

namespace orvane_dsp::steep {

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

constexpr std::size_t kEven = (kTaps + 1) / 2;  // 43
constexpr std::size_t kOdd = kTaps / 2;         // 42

struct Phases {
  std::array<float, kEven> even{};
  std::array<float, kOdd> odd{};
};

Phases split_phases() {
  Phases p;
  for (std::size_t k = 0; k < kEven; ++k) p.even[k] = kPrototype[2 * k];
  for (std::size_t k = 0; k < kOdd; ++k) p.odd[k] = kPrototype[2 * k + 1];
  return p;
}

const Phases kPhases = split_phases();

// Four partial sums so the products can run in vector lanes.
template <std::size_t N>
float fir(const std::array<float, N>& taps, const float* x) {
  float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  std::size_t k = 0;
  for (; k + 4 <= N; k += 4) {
    a0 += taps[k] * x[k];
    a1 += taps[k + 1] * x[k + 1];
    a2 += taps[k + 2] * x[k + 2];
    a3 += taps[k + 3] * x[k + 3];
  }
  for (; k < N; ++k) a0 += taps[k] * x[k];
  return (a0 + a1) + (a2 + a3);
}

// Pushes one sample into a window buffer of history `kHistory` (stored twice so
// every window is contiguous) and returns the window, w[k] = x[n - k].
template <std::size_t H>
const float* push(std::array<float, 2 * H>& buffer, std::size_t& position, float x) {
  position = position == 0 ? H - 1 : position - 1;
  buffer[position] = x;
  buffer[position + H] = x;
  return buffer.data() + position;
}

std::atomic<bool> vector_allowed{true};

#if defined(__x86_64__)
bool use_avx() {
  static const bool has = __builtin_cpu_supports("avx") != 0;
  return has && vector_allowed.load(std::memory_order_relaxed);
}

// fir(taps, l) in lanes 0..3 and fir(taps, r) in lanes 4..7: every lane adds
// the same products in the same order as fir's four partial sums, the tail
// goes onto the first partial sum as there, and the sums close the same way.
template <std::size_t N>
__attribute__((target("avx,no-fma"))) std::pair<float, float> fir_stereo(const std::array<float, N>& taps,
                                                                          const float* l, const float* r) {
  constexpr std::size_t kGroups = N / 4;
  __m256 acc = _mm256_setzero_ps();
  for (std::size_t g = 0; g < kGroups; ++g) {
    const __m256 h = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(taps.data() + 4 * g));
    const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(l + 4 * g)), _mm_loadu_ps(r + 4 * g), 1);
    acc = _mm256_add_ps(acc, _mm256_mul_ps(h, x));
  }
  alignas(32) float a[8];
  _mm256_store_ps(a, acc);
  for (std::size_t k = 4 * kGroups; k < N; ++k) {
    a[0] += taps[k] * l[k];
    a[4] += taps[k] * r[k];
  }
  return {(a[0] + a[1]) + (a[2] + a[3]), (a[4] + a[5]) + (a[6] + a[7])};
}
#endif

template <std::size_t N>
std::pair<float, float> fir_pair(const std::array<float, N>& taps, const float* l, const float* r) {
#if defined(__x86_64__)
  if (use_avx()) return fir_stereo(taps, l, r);
#endif
  return {fir(taps, l), fir(taps, r)};
}

}  // namespace

void set_vector_path(bool allowed) { vector_allowed.store(allowed, std::memory_order_relaxed); }

std::array<float, 4> process_pair(SteepInterpolatorF32& left, SteepInterpolatorF32& right, float x_left,
                                  float x_right) {
  const float* l = push<SteepInterpolatorF32::kHistory>(left.buffer, left.position, x_left);
  const float* r = push<SteepInterpolatorF32::kHistory>(right.buffer, right.position, x_right);
  const auto [even_l, even_r] = fir_pair(kPhases.even, l, r);
  const auto [odd_l, odd_r] = fir_pair(kPhases.odd, l, r);
  return {even_l, odd_l, even_r, odd_r};
}

std::pair<float, float> process_pair(SteepDecimatorF32& left, SteepDecimatorF32& right, float first_left,
                                     float second_left, float first_right, float second_right) {
  constexpr std::size_t H = SteepDecimatorF32::kHistory;
  push<H>(left.buffer, left.position, first_left);
  const float* l = push<H>(left.buffer, left.position, second_left);
  push<H>(right.buffer, right.position, first_right);
  const float* r = push<H>(right.buffer, right.position, second_right);
  const auto [yl, yr] = fir_pair(kPrototype, l, r);
  return {0.5f * yl, 0.5f * yr};
}

void SteepInterpolatorF32::clear() {
  buffer.fill(0.0f);
  position = 0;
}

std::pair<float, float> SteepInterpolatorF32::process(float x) {
  position = position == 0 ? kHistory - 1 : position - 1;
  buffer[position] = x;
  buffer[position + kHistory] = x;
  const float* w = buffer.data() + position;  // w[k] = x[n - k]
  return {fir(kPhases.even, w), fir(kPhases.odd, w)};
}

void SteepDecimatorF32::clear() {
  buffer.fill(0.0f);
  position = 0;
}

float SteepDecimatorF32::process(float first, float second) {
  for (float u : {first, second}) {
    position = position == 0 ? kHistory - 1 : position - 1;
    buffer[position] = u;
    buffer[position + kHistory] = u;
  }
  return 0.5f * fir(kPrototype, buffer.data() + position);
}

double dot(std::span<const double> taps, std::span<const double> signal, std::size_t start) {
  if (start > signal.size() || taps.size() > signal.size() - start)
    quillframe_base::fail("steep::dot: slice index " + std::to_string(start + taps.size()) +
                          " out of range for a signal of length " + std::to_string(signal.size()));
  double sum = 0.0;
  for (std::size_t k = 0; k < taps.size(); ++k) sum += taps[k] * signal[start + k];
  return sum;
}

}  // namespace orvane_dsp::steep
