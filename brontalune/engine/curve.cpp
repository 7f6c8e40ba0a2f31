#include "brontalune/engine/curve.h"

#include <cmath>
#include <cstddef>

#include "orvane-dsp/vector.h"
#include "quillframe-base/numeric.h"

// 8-lane vectors pass by value only between inline functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace brontalune_engine::curve {

namespace num = quillframe_base::num;

namespace {

float lerp(float a, float b, float m) { return a * (1.0f - m) + b * m; }

// The morph clamp; a NaN morph plays curve a.
float clamp_morph(float morph) {
  if (std::isnan(morph)) return 0.0f;
  return num::clamp(morph, 0.0f, 1.0f);
}

std::size_t shape_index(Shape shape) {
  const auto v = static_cast<std::size_t>(shape);
  return v < kShapeCount ? v : kShapeCount - 1;
}

// A segment narrower than one sample (or 1/10000 of the cycle) cannot be
// band-limited as drawn; it is replaced by its mean.
float narrow_width(std::uint32_t increment) { return num::max(static_cast<float>(increment) * 0x1p-32f, 0.0001f); }

// Eight lanes for the compiler's vector arithmetic (two SSE registers where
// AVX is missing). Only inline functions pass them by value.
typedef float F8 __attribute__((vector_size(32)));

// The compiler below for one lane (float) or eight (F8): the same float
// operations in the same order on every lane, selections in place of
// branches.
template <class V>
struct Form;
template <>
struct Form<float> {
  static constexpr std::size_t kWidth = 1;
  static float splat(float x) { return x; }
  static float lane(float v, std::size_t) { return v; }
  // Segment k starts at the running width sum P: P * 2^32, saturated.
  static void start(LaneParams* out, std::size_t k, float running) {
    out[0].starts[k] = num::sat_cast<std::uint32_t>(static_cast<double>(running) * 0x1p32);
  }
  // rows[i] is element i of the one lane.
  template <std::size_t N>
  static void store(const float (&rows)[N], float* const* out) {
    for (std::size_t i = 0; i < N; ++i) out[0][i] = rows[i];
  }
};
template <>
struct Form<F8> {
  static constexpr std::size_t kWidth = 8;
  __attribute__((always_inline)) static F8 splat(float x) { return F8{x, x, x, x, x, x, x, x}; }
  __attribute__((always_inline)) static float lane(const F8& v, std::size_t j) { return v[j]; }
  // Form<float>::start for every lane, the saturation by selection:
  // num::sat_cast gives 0 at or below 0 and for NaN, the largest value from
  // 2^32 on, and truncates in between.
  __attribute__((always_inline)) static void start(LaneParams* out, std::size_t k, const F8& running) {
    typedef double D4 __attribute__((vector_size(32)));
    typedef std::int64_t L4 __attribute__((vector_size(32)));
    for (std::size_t half = 0; half < 2; ++half) {
      const F8 moved = half == 0 ? running : __builtin_shufflevector(running, running, 4, 5, 6, 7, 0, 1, 2, 3);
      D4 x = __builtin_convertvector(__builtin_shufflevector(moved, moved, 0, 1, 2, 3), D4) * 0x1p32;
      x = x > 0.0 ? x : D4{};
      x = x >= 4294967296.0 ? D4{} + 4294967295.0 : x;
      const L4 whole = __builtin_convertvector(x, L4);
      for (std::size_t j = 0; j < 4; ++j) out[half * 4 + j].starts[k] = static_cast<std::uint32_t>(whole[j]);
    }
  }
  // rows[i] holds element i of every lane: out[j][i] := rows[i][j], eight
  // elements at a time through an 8 x 8 transpose.
  template <std::size_t N>
  __attribute__((always_inline)) static void store(const F8 (&rows)[N], float* const* out) {
#pragma GCC unroll 4
    for (std::size_t b = 0; b < N; b += 8) {
      F8 r[8];
      for (std::size_t i = 0; i < 8; ++i) r[i] = b + i < N ? rows[b + i] : F8{};
      const F8 a0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
      const F8 a1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
      const F8 a2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
      const F8 a3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
      const F8 a4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
      const F8 a5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
      const F8 a6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
      const F8 a7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
      const F8 b0 = __builtin_shufflevector(a0, a2, 0, 1, 8, 9, 4, 5, 12, 13);
      const F8 b1 = __builtin_shufflevector(a0, a2, 2, 3, 10, 11, 6, 7, 14, 15);
      const F8 b2 = __builtin_shufflevector(a1, a3, 0, 1, 8, 9, 4, 5, 12, 13);
      const F8 b3 = __builtin_shufflevector(a1, a3, 2, 3, 10, 11, 6, 7, 14, 15);
      const F8 b4 = __builtin_shufflevector(a4, a6, 0, 1, 8, 9, 4, 5, 12, 13);
      const F8 b5 = __builtin_shufflevector(a4, a6, 2, 3, 10, 11, 6, 7, 14, 15);
      const F8 b6 = __builtin_shufflevector(a5, a7, 0, 1, 8, 9, 4, 5, 12, 13);
      const F8 b7 = __builtin_shufflevector(a5, a7, 2, 3, 10, 11, 6, 7, 14, 15);
      const F8 lanes[8] = {
          __builtin_shufflevector(b0, b4, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector(b1, b5, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector(b2, b6, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector(b3, b7, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector(b0, b4, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector(b1, b5, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector(b2, b6, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector(b3, b7, 4, 5, 6, 7, 12, 13, 14, 15),
      };
      const std::size_t count = N - b < 8 ? N - b : 8;
      for (std::size_t j = 0; j < 8; ++j) __builtin_memcpy(out[j] + b, &lanes[j], count * sizeof(float));
    }
  }
};

// The floats of a LaneParams that the compiler writes as two runs: the
// coefficients, and the three jump rows with the mean.
constexpr std::size_t kCoefficientFloats = kSegments * 4;
constexpr std::size_t kJumpFloats = kSegments * 3 + 1;
static_assert(offsetof(LaneParams, slope_jumps) == offsetof(LaneParams, value_jumps) + kSegments * sizeof(float));
static_assert(offsetof(LaneParams, curvature_jumps) == offsetof(LaneParams, slope_jumps) + kSegments * sizeof(float));
static_assert(offsetof(LaneParams, mean) == offsetof(LaneParams, curvature_jumps) + kSegments * sizeof(float));

float* coefficient_run(LaneParams& lane) { return reinterpret_cast<float*>(lane.coefficients.data()); }
float* jump_run(LaneParams& lane) {
  return reinterpret_cast<float*>(reinterpret_cast<char*>(&lane) + offsetof(LaneParams, value_jumps));
}

// Value, slope (per cycle) and curvature (per cycle squared) at one edge.
template <class V>
struct Edge {
  V value, slope, curvature;
};

// Where the lanes' curves come from: one pair for every lane, or a pair of
// each lane's own. `get` gives a field of curve a (side 0) or b (side 1) of
// every lane.
struct SharedCurves {
  const Curve& a;
  const Curve& b;
  template <class V, class Field>
  __attribute__((always_inline)) V get(int side, const Field& field) const {
    return Form<V>::splat(field(side == 0 ? a : b));
  }
};
struct OwnCurves {
  const std::array<const Curve*, 8>& a;
  const std::array<const Curve*, 8>& b;
  template <class V, class Field>
  __attribute__((always_inline)) V get(int side, const Field& field) const {
    const std::array<const Curve*, 8>& c = side == 0 ? a : b;
    return V{field(*c[0]), field(*c[1]), field(*c[2]), field(*c[3]),
             field(*c[4]), field(*c[5]), field(*c[6]), field(*c[7])};
  }
};

// LaneParams::compute of the curves for Form<V>::kWidth lanes at once, lane
// j at morph[j] with narrow threshold narrow[j], into out[j].
template <class V, class Curves>
__attribute__((always_inline)) inline std::uint64_t compile(const Curves& curves, unsigned points, const V& narrow,
                                                           const V& morph, LaneParams* out) {
  using F = Form<V>;
  const std::size_t s = (points < kMaxInnerPoints ? points : kMaxInnerPoints) + 1;
  // clamp_morph.
  V m = morph != morph ? V{} : morph;
  m = m < 0.0f ? V{} : m;
  m = m > 1.0f ? F::splat(1.0f) : m;
  const V keep = 1.0f - m;
  // lerp of one curve field between a and b.
  const auto mix = [&](const auto& field) __attribute__((always_inline)) {
    return curves.template get<V>(0, field) * keep + curves.template get<V>(1, field) * m;
  };

  V w[kSegments];
  V total{};
  for (std::size_t k = 0; k < s; ++k) {
    const V x = mix([k](const Curve& c) { return c.weights[k]; });
    w[k] = x > 0.0f ? x : V{};  // num::max(x, 0)
    total += w[k];
  }
  const V inv = 1.0f / total;
  const auto positive = total > 0.0f;
  const float even = 1.0f / static_cast<float>(s);
  for (std::size_t k = 0; k < s; ++k) w[k] = positive ? w[k] * inv : F::splat(even);

  // Segments past the count stay zero.
  V coefficients[kCoefficientFloats];
  V jumps[kJumpFloats];
  for (std::size_t i = s * 4; i < kCoefficientFloats; ++i) coefficients[i] = V{};
  for (std::size_t k = s; k < kSegments; ++k) jumps[k] = jumps[kSegments + k] = jumps[2 * kSegments + k] = V{};
  for (std::size_t j = 0; j < F::kWidth; ++j) {
    out[j].count = s;
    out[j].starts[0] = 0;
    for (std::size_t k = s; k < kSegments; ++k) out[j].starts[k] = 0xFFFFFFFFu;
  }
  Edge<V> start[kSegments], end[kSegments];
  V mean{};
  V running{};
  for (std::size_t k = 0; k < s; ++k) {
    const V y0 = mix([k](const Curve& c) { return c.ys[k]; });
    const std::size_t last = k + 1 == s ? kPoints - 1 : k + 1;
    const V y1 = mix([last](const Curve& c) { return c.ys[last]; });
    const V d = y1 - y0;
    const V k1 = mix([k](const Curve& c) { return kShapeRows[0][shape_index(c.shapes[k])]; });
    const V k2 = mix([k](const Curve& c) { return kShapeRows[1][shape_index(c.shapes[k])]; });
    const V k3 = mix([k](const Curve& c) { return kShapeRows[2][shape_index(c.shapes[k])]; });
    const V seg_mean = y0 + d * (k1 / 2.0f + k2 / 3.0f + k3 / 4.0f);
    const V wk = w[k];
    const auto wide = wk >= narrow;
    const V c1 = d * k1;
    const V c2 = d * k2;
    const V c3 = d * k3;
    const V zero{};
    coefficients[k * 4 + 0] = wide ? y0 : seg_mean;
    coefficients[k * 4 + 1] = wide ? c1 : zero;
    coefficients[k * 4 + 2] = wide ? c2 : zero;
    coefficients[k * 4 + 3] = wide ? c3 : zero;
    start[k] = {wide ? y0 : seg_mean, wide ? c1 / wk : zero, wide ? 2.0f * c2 / (wk * wk) : zero};
    end[k] = {wide ? (k1 + k2 + k3) * d + y0 : seg_mean, wide ? (c1 + 2.0f * c2 + 3.0f * c3) / wk : zero,
              wide ? (2.0f * c2 + 6.0f * c3) / (wk * wk) : zero};
    mean += wk * seg_mean;
    running += wk;
    if (k + 1 < s) F::start(out, k + 1, running);
  }

  for (std::size_t k = 0; k < s; ++k) {
    const Edge<V>& before = end[k == 0 ? s - 1 : k - 1];
    jumps[k] = start[k].value - before.value;
    jumps[kSegments + k] = start[k].slope - before.slope;
    jumps[2 * kSegments + k] = start[k].curvature - before.curvature;
  }
  jumps[3 * kSegments] = mean;
  float* rows[F::kWidth];
  for (std::size_t j = 0; j < F::kWidth; ++j) rows[j] = coefficient_run(out[j]);
  F::store(coefficients, rows);
  for (std::size_t j = 0; j < F::kWidth; ++j) rows[j] = jump_run(out[j]);
  F::store(jumps, rows);
  return s;
}

template <class Curves>
void compile_plain(const Curves& curves, unsigned points, const F8& narrow, const F8& morph, LaneParams* out) {
  compile<F8>(curves, points, narrow, morph, out);
}

#if ORVANE_DSP_VECTOR
template <class Curves>
ORVANE_DSP_AVX2 void compile_avx2(const Curves& curves, unsigned points, const F8& narrow, const F8& morph,
                                  LaneParams* out) {
  compile<F8>(curves, points, narrow, morph, out);
}
#endif

// The one choice of form for compile_lanes.
template <class Curves>
void compile_eight(const Curves& curves, unsigned points, const std::array<std::uint32_t, 8>& increments,
                   const std::array<float, 8>& morphs, std::array<LaneParams, 8>& out) {
  F8 narrow, morph;
  for (std::size_t j = 0; j < 8; ++j) {
    narrow[j] = narrow_width(increments[j]);
    morph[j] = morphs[j];
  }
#if ORVANE_DSP_VECTOR
  if (orvane_dsp::vector::enabled()) {
    compile_avx2(curves, points, narrow, morph, out.data());
    return;
  }
#endif
  compile_plain(curves, points, narrow, morph, out.data());
}

}  // namespace

const char* shape_label(Shape shape) {
  static constexpr const char* kLabels[kShapeCount] = {"Step", "Linear", "Sine", "Cosine", "Smooth"};
  return kLabels[shape_index(shape)];
}

std::uint64_t LaneParams::compute(const Curve& a, const Curve& b, unsigned points, std::uint32_t increment,
                                  float morph) {
  return compile<float>(SharedCurves{a, b}, points, narrow_width(increment), morph, this);
}

void compile_lanes(const Curve& a, const Curve& b, unsigned points, const std::array<std::uint32_t, 8>& increments,
                   const std::array<float, 8>& morphs, std::array<LaneParams, 8>& out) {
  compile_eight(SharedCurves{a, b}, points, increments, morphs, out);
}

void compile_lanes(const std::array<const Curve*, 8>& a, const std::array<const Curve*, 8>& b, unsigned points,
                   const std::array<std::uint32_t, 8>& increments, const std::array<float, 8>& morphs,
                   std::array<LaneParams, 8>& out) {
  compile_eight(OwnCurves{a, b}, points, increments, morphs, out);
}

std::uint64_t LaneParams::segment_at(std::uint32_t phase) const {
  const std::uint64_t s = count < kSegments ? count : kSegments;
  if (s < 2) return 0;
  for (std::uint64_t k = 1; k < s; ++k) {
    if (phase < starts[k]) return k - 1;
  }
  return s - 1;
}

float LaneParams::eval(std::uint32_t phase) const {
  const std::uint64_t s = count < kSegments ? count : kSegments;
  const std::uint64_t i = segment_at(phase);
  const std::uint64_t e = i + 1 < s ? starts[i + 1] : 0x100000000ull;
  const std::uint64_t w = starts[i];
  double den = static_cast<double>(e) - static_cast<double>(w);
  if (e == w) den += 1.0;
  const auto x = static_cast<float>((static_cast<double>(phase) - static_cast<double>(w)) / den);
  const auto& c = coefficients[i];
  return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

std::array<float, kPoints> morphed_ys(const Curve& a, const Curve& b, unsigned points, float morph) {
  const float m = clamp_morph(morph);
  const std::size_t used = points < kMaxInnerPoints ? points : kMaxInnerPoints;
  std::array<float, kPoints> out{};
  for (std::size_t k = 0; k <= used; ++k) out[k] = lerp(a.ys[k], b.ys[k], m);
  out[used + 1] = lerp(a.ys[kPoints - 1], b.ys[kPoints - 1], m);
  return out;
}

}  // namespace brontalune_engine::curve
