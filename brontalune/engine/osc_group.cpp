#include "brontalune/engine/osc_group.h"

#include <algorithm>

#include "brontalune/engine/osc_kernel.h"
#include "orvane-dsp/vector.h"
#if ORVANE_DSP_VECTOR
#include <immintrin.h>
#endif

namespace brontalune_engine::osc {

namespace {

// Boundary crossings per sample times 2^32 (increment x segment count) from
// which a lane counts as dense. A group of dense lanes renders lane by lane:
// there each lane's chain of crossings runs on branch prediction alone.
constexpr std::uint64_t kDenseCrossings = std::uint64_t{1} << 30;

bool dense(const Group& group) {
  for (std::size_t k = 0; k < group.size; ++k) {
    const std::uint64_t inc = group.increments[k] == 0 ? 1 : group.increments[k];
    if (inc * played_segments(Kernel::count(*group.oscillators[k])) <= kDenseCrossings) return false;
  }
  return true;
}

}  // namespace

void render_lanes(const Group& group, std::size_t n) {
  for (std::size_t k = 0; k < group.size; ++k) {
    std::fill(group.rows[k], group.rows[k] + n, 0.0f);
    group.oscillators[k]->render(group.increments[k], group.rows[k], n);
  }
}

#if ORVANE_DSP_VECTOR

namespace {

// Lane k of every vector is lane k of the group. Phases and boundaries are
// exact integers in doubles (all below 2^53), which come in two halves
// (lanes 0..3 and 4..7).
struct Halves {
  __m256d lo, hi;
};

ORVANE_DSP_AVX2 inline Halves load_pd(const double* p) { return {_mm256_load_pd(p), _mm256_load_pd(p + 4)}; }
ORVANE_DSP_AVX2 inline void store_pd(double* p, const Halves& h) {
  _mm256_store_pd(p, h.lo);
  _mm256_store_pd(p + 4, h.hi);
}
ORVANE_DSP_AVX2 inline Halves add_pd(const Halves& a, const Halves& b) {
  return {_mm256_add_pd(a.lo, b.lo), _mm256_add_pd(a.hi, b.hi)};
}
ORVANE_DSP_AVX2 inline Halves sub_pd(const Halves& a, const Halves& b) {
  return {_mm256_sub_pd(a.lo, b.lo), _mm256_sub_pd(a.hi, b.hi)};
}

// The delay line's four vectors (entries due in 0, 1, 2 and 3 samples) out
// to lane-minor arrays and back.
ORVANE_DSP_AVX2 inline void store_taps(float (&a)[4][kGroupLanes], __m256 t0, __m256 t1, __m256 t2, __m256 t3) {
  _mm256_store_ps(a[0], t0);
  _mm256_store_ps(a[1], t1);
  _mm256_store_ps(a[2], t2);
  _mm256_store_ps(a[3], t3);
}
ORVANE_DSP_AVX2 inline void load_taps(const float (&a)[4][kGroupLanes], __m256& t0, __m256& t1, __m256& t2,
                                      __m256& t3) {
  t0 = _mm256_load_ps(a[0]);
  t1 = _mm256_load_ps(a[1]);
  t2 = _mm256_load_ps(a[2]);
  t3 = _mm256_load_ps(a[3]);
}

// Kernel::boundary: (counter * step + position) >> 16, exact.
ORVANE_DSP_AVX2 inline Halves boundary(const Halves& counter, const Halves& step, const Halves& position) {
  const __m256d scale = _mm256_set1_pd(0x1p-16);
  return {_mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(counter.lo, step.lo), position.lo), scale)),
          _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(counter.hi, step.hi), position.hi), scale))};
}

// Correctly rounded to float, as the plain form's int64 to float.
ORVANE_DSP_AVX2 inline __m256 to_float(const Halves& h) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(h.lo)), _mm256_cvtpd_ps(h.hi), 1);
}

// num::clamp(x, 0, 1) per lane.
ORVANE_DSP_AVX2 inline __m256 clamp01(__m256 x) {
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 low = _mm256_blendv_ps(x, zero, _mm256_cmp_ps(x, zero, _CMP_LT_OQ));
  return _mm256_blendv_ps(low, one, _mm256_cmp_ps(x, one, _CMP_GT_OQ));
}

ORVANE_DSP_AVX2 inline unsigned ge_bits(const Halves& a, const Halves& b) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.lo, b.lo, _CMP_GE_OQ))) |
         static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.hi, b.hi, _CMP_GE_OQ))) << 4;
}

// The end of the cycle as a boundary position that never moves.
constexpr double kCycleEnd = 281474976710656.0;  // 2^48, 16.16 phase units

// What the sample loop reads of each lane's current segment: its two
// boundaries (position, step per sample) and its coefficients, from where
// they glide and how far. Held in memory, where a crossing lane's entries
// are rewritten.
struct alignas(32) Segments {
  double cur_position[kGroupLanes], cur_step[kGroupLanes], next_position[kGroupLanes], next_step[kGroupLanes];
  float from[4][kGroupLanes], glide[4][kGroupLanes];
};

// Lane k alone, as a full-width mask of floats and of doubles.
struct LaneMask {
  __m256 f;
  Halves d;
};

ORVANE_DSP_AVX2 inline LaneMask lane_mask(std::size_t k) {
  const __m256i m =
      _mm256_cmpeq_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(k)));
  return {_mm256_castsi256_ps(m),
          {_mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(m))),
           _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(m, 1)))}};
}
// Entry k of an array of eight (lane.f or lane.d picks k) set to x.
ORVANE_DSP_AVX2 inline void put(float* a, const LaneMask& lane, float x) {
  _mm256_store_ps(a, _mm256_blendv_ps(_mm256_load_ps(a), _mm256_set1_ps(x), lane.f));
}
ORVANE_DSP_AVX2 inline void put(double* a, const LaneMask& lane, double x) {
  const __m256d b = _mm256_set1_pd(x);
  _mm256_store_pd(a, _mm256_blendv_pd(_mm256_load_pd(a), b, lane.d.lo));
  _mm256_store_pd(a + 4, _mm256_blendv_pd(_mm256_load_pd(a + 4), b, lane.d.hi));
}

// Lane k's entries: the data of segment `segment` of `o`, written by
// blending whole vectors, so that the sample loop's wide loads of them right
// after a crossing are served from these wide stores (a wide load of narrow
// stores would wait for them to reach the cache).
ORVANE_DSP_AVX2 inline void fetch(Segments& d, std::size_t k, const Oscillator& o, const Pitch& p,
                                  std::uint64_t segment) {
  const LaneMask lane = lane_mask(k);
  put(d.cur_position, lane, static_cast<double>(Kernel::position(o, segment)));
  put(d.cur_step, lane, static_cast<double>(Kernel::step(o, segment)));
  const bool last = segment + 1 >= p.s;
  put(d.next_position, lane, last ? kCycleEnd : static_cast<double>(Kernel::position(o, segment + 1)));
  put(d.next_step, lane, last ? 0.0 : static_cast<double>(Kernel::step(o, segment + 1)));
  for (std::size_t c = 0; c < 4; ++c) {
    put(d.from[c], lane, Kernel::coefficients(o, segment)[c]);
    put(d.glide[c], lane, Kernel::coefficient_glide(o, segment)[c]);
  }
}

// Oscillator::render for the eight lanes at once, line for line: the glide
// counter, phase, boundaries and naive value in vectors; a lane that
// crosses a boundary runs the plain form's crossing code (Kernel::cross) on
// its own state. kShared: every lane is at the same glide counter of the
// same glide length (as when all were set at one control tick), so the
// counter and blend position are counted once and broadcast, the same
// values each lane would count for itself.
template <bool kShared>
ORVANE_DSP_AVX2 void render_run(const Group& g, std::size_t n) {
  alignas(32) double phase_a[kGroupLanes], counter_a[kGroupLanes], steps_a[kGroupLanes], inc_a[kGroupLanes];
  alignas(32) double next_a[kGroupLanes];
  alignas(32) float inv_steps_a[kGroupLanes], mean_a[kGroupLanes], mean_glide_a[kGroupLanes], u_a[kGroupLanes];
  alignas(32) float taps_a[4][kGroupLanes];
  alignas(32) float samples[kMaxRun][kGroupLanes];
  alignas(32) Segments seg;
  // Lanes past the group's size idle harmlessly: they never reach a boundary.
  Pitch pitches[kGroupLanes] = {Pitch(1, 1), Pitch(1, 1), Pitch(1, 1), Pitch(1, 1),
                                Pitch(1, 1), Pitch(1, 1), Pitch(1, 1), Pitch(1, 1)};
  for (std::size_t k = g.size; k < kGroupLanes; ++k) {
    phase_a[k] = counter_a[k] = 0.0;
    steps_a[k] = inc_a[k] = 1.0;
    inv_steps_a[k] = 1.0f;
    mean_a[k] = mean_glide_a[k] = 0.0f;
    for (std::size_t t = 0; t < 4; ++t) taps_a[t][k] = 0.0f;
    seg.cur_position[k] = seg.cur_step[k] = seg.next_step[k] = 0.0;
    seg.next_position[k] = kCycleEnd;
    for (std::size_t c = 0; c < 4; ++c) seg.from[c][k] = seg.glide[c][k] = 0.0f;
  }
  for (std::size_t k = 0; k < g.size; ++k) {
    Oscillator& o = *g.oscillators[k];
    pitches[k] = Pitch(g.increments[k], Kernel::count(o));
    phase_a[k] = static_cast<double>(Kernel::phase(o));
    counter_a[k] = static_cast<double>(Kernel::counter(o));
    steps_a[k] = static_cast<double>(Kernel::steps(o));
    inc_a[k] = static_cast<double>(pitches[k].inc);
    inv_steps_a[k] = 1.0f / static_cast<float>(Kernel::steps(o));
    mean_a[k] = Kernel::mean(o);
    mean_glide_a[k] = Kernel::mean_glide(o);
    for (std::size_t t = 0; t < 4; ++t) taps_a[t][k] = Kernel::delay(o)[t];
    fetch(seg, k, o, pitches[k], Kernel::segment(o));
  }
  const unsigned live = (1u << g.size) - 1;

  Halves phase = load_pd(phase_a), counter = load_pd(counter_a);
  const Halves steps = load_pd(steps_a), inc = load_pd(inc_a);
  const Halves one_d = {_mm256_set1_pd(1.0), _mm256_set1_pd(1.0)};
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256 inv_steps = _mm256_load_ps(inv_steps_a);
  const __m256 mean_from = _mm256_load_ps(mean_a), mean_glide = _mm256_load_ps(mean_glide_a);
  // The delay line, entries due in 0, 1, 2 and 3 samples.
  __m256 t0, t1, t2, t3;
  load_taps(taps_a, t0, t1, t2, t3);

  std::int64_t shared_counter = Kernel::counter(*g.oscillators[0]);
  const std::int64_t shared_steps = Kernel::steps(*g.oscillators[0]);
  const float shared_inv_steps = inv_steps_a[0];
  for (std::size_t i = 0; i < n; ++i) {
    __m256 u;
    if constexpr (kShared) {
      shared_counter = Kernel::advance(shared_counter, shared_steps);
      const __m256d c = _mm256_set1_pd(static_cast<double>(shared_counter));
      counter = {c, c};
      u = _mm256_set1_ps(static_cast<float>(shared_counter) * shared_inv_steps);
    } else {
      const Halves more = add_pd(counter, one_d);
      counter = {_mm256_min_pd(more.lo, steps.lo), _mm256_min_pd(more.hi, steps.hi)};
      u = _mm256_mul_ps(to_float(counter), inv_steps);
    }
    phase = add_pd(phase, inc);

    Halves next = boundary(counter, load_pd(seg.next_step), load_pd(seg.next_position));
    unsigned crossing = ge_bits(phase, next) & live;
    if (crossing != 0) {
      store_pd(phase_a, phase);
      store_pd(next_a, next);
      store_pd(counter_a, counter);
      _mm256_store_ps(u_a, u);
      store_taps(taps_a, t0, t1, t2, t3);
      // Each crossing lane in place in the arrays, then the vectors reloaded
      // once: a few narrow stores and one wait for them, however many lanes
      // cross together.
      do {
        const auto k = static_cast<unsigned>(__builtin_ctz(crossing));
        crossing &= crossing - 1;
        Oscillator& o = *g.oscillators[k];
        const Pitch& p = pitches[k];
        auto ph = static_cast<std::int64_t>(phase_a[k]);
        auto nx = static_cast<std::int64_t>(next_a[k]);
        std::uint64_t segment = Kernel::segment(o);
        Taps acc = {taps_a[0][k], taps_a[2][k], taps_a[1][k], taps_a[3][k]};
        Kernel::cross<true>(o, p, static_cast<std::int64_t>(counter_a[k]), u_a[k], ph, segment, nx, acc);
        Kernel::segment(o) = segment;
        phase_a[k] = static_cast<double>(ph);
        next_a[k] = static_cast<double>(nx);
        taps_a[0][k] = acc[0];
        taps_a[1][k] = acc[2];
        taps_a[2][k] = acc[1];
        taps_a[3][k] = acc[3];
        fetch(seg, k, o, p, segment);
      } while (crossing != 0);
      phase = load_pd(phase_a);
      next = load_pd(next_a);
      load_taps(taps_a, t0, t1, t2, t3);
    }

    // Kernel::naive.
    const Halves w = boundary(counter, load_pd(seg.cur_step), load_pd(seg.cur_position));
    const Halves d = sub_pd(next, w);
    const Halves span = {_mm256_blendv_pd(d.lo, one_d.lo, _mm256_cmp_pd(d.lo, two, _CMP_LT_OQ)),
                         _mm256_blendv_pd(d.hi, one_d.hi, _mm256_cmp_pd(d.hi, two, _CMP_LT_OQ))};
    const __m256 x = clamp01(_mm256_div_ps(to_float(sub_pd(phase, w)), to_float(span)));
    __m256 c[4];
    for (std::size_t p = 0; p < 4; ++p) {
      c[p] = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(seg.glide[p]), u), _mm256_load_ps(seg.from[p]));
    }
    const __m256 mean = _mm256_add_ps(_mm256_mul_ps(mean_glide, u), mean_from);
    const __m256 poly = _mm256_add_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(c[3], x), c[2]), x), c[1]), x), c[0]);
    const __m256 v = _mm256_sub_ps(poly, mean);

    // Kernel::shifted.
    _mm256_store_ps(samples[i], _mm256_add_ps(_mm256_setzero_ps(), t0));
    t0 = t1;
    t1 = _mm256_add_ps(t2, v);
    t2 = t3;
    t3 = _mm256_setzero_ps();
  }

  store_pd(phase_a, phase);
  store_pd(counter_a, counter);
  store_taps(taps_a, t0, t1, t2, t3);
  for (std::size_t k = 0; k < g.size; ++k) {
    Oscillator& o = *g.oscillators[k];
    Kernel::phase(o) = static_cast<std::int64_t>(phase_a[k]);
    Kernel::counter(o) = static_cast<std::int64_t>(counter_a[k]);
    for (std::size_t t = 0; t < 4; ++t) Kernel::delay(o)[t] = taps_a[t][k];
  }

  // Samples by lane: eight by eight through an 8 x 8 transpose, the rest one
  // by one.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256 r[8];
    for (std::size_t j = 0; j < 8; ++j) r[j] = _mm256_load_ps(samples[i + j]);
    const __m256 a0 = _mm256_unpacklo_ps(r[0], r[1]), a1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 a2 = _mm256_unpacklo_ps(r[2], r[3]), a3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 a4 = _mm256_unpacklo_ps(r[4], r[5]), a5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 a6 = _mm256_unpacklo_ps(r[6], r[7]), a7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 b0 = _mm256_shuffle_ps(a0, a2, 0x44), b1 = _mm256_shuffle_ps(a0, a2, 0xEE);
    const __m256 b2 = _mm256_shuffle_ps(a1, a3, 0x44), b3 = _mm256_shuffle_ps(a1, a3, 0xEE);
    const __m256 b4 = _mm256_shuffle_ps(a4, a6, 0x44), b5 = _mm256_shuffle_ps(a4, a6, 0xEE);
    const __m256 b6 = _mm256_shuffle_ps(a5, a7, 0x44), b7 = _mm256_shuffle_ps(a5, a7, 0xEE);
    const __m256 lanes[8] = {
        _mm256_permute2f128_ps(b0, b4, 0x20), _mm256_permute2f128_ps(b1, b5, 0x20),
        _mm256_permute2f128_ps(b2, b6, 0x20), _mm256_permute2f128_ps(b3, b7, 0x20),
        _mm256_permute2f128_ps(b0, b4, 0x31), _mm256_permute2f128_ps(b1, b5, 0x31),
        _mm256_permute2f128_ps(b2, b6, 0x31), _mm256_permute2f128_ps(b3, b7, 0x31),
    };
    for (std::size_t k = 0; k < g.size; ++k) _mm256_storeu_ps(g.rows[k] + i, lanes[k]);
  }
  for (; i < n; ++i) {
    for (std::size_t k = 0; k < g.size; ++k) g.rows[k][i] = samples[i][k];
  }
}

}  // namespace

ORVANE_DSP_AVX2 bool render_vector(const Group& group, std::size_t n) {
  if (!orvane_dsp::vector::available()) return false;
  if (group.size == 0) return true;
  bool shared = true;
  for (std::size_t k = 1; k < group.size; ++k) {
    shared = shared && Kernel::counter(*group.oscillators[k]) == Kernel::counter(*group.oscillators[0]) &&
             Kernel::steps(*group.oscillators[k]) == Kernel::steps(*group.oscillators[0]);
  }
  Group rest = group;
  for (std::size_t done = 0; done < n; done += kMaxRun) {
    for (std::size_t k = 0; k < group.size; ++k) rest.rows[k] = group.rows[k] + done;
    if (shared) {
      render_run<true>(rest, std::min(kMaxRun, n - done));
    } else {
      render_run<false>(rest, std::min(kMaxRun, n - done));
    }
  }
  return true;
}

#else

bool render_vector(const Group&, std::size_t) { return false; }

#endif

void render(const Group& group, std::size_t n) {
  if (group.size >= 2 && orvane_dsp::vector::enabled() && !dense(group) && render_vector(group, n)) return;
  render_lanes(group, n);
}

}  // namespace brontalune_engine::osc
