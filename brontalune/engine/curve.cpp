#include "brontalune/engine/curve.h"

#include <cmath>

#include "quillframe-base/numeric.h"

namespace brontalune_engine::curve {

namespace num = quillframe_base::num;

namespace {

// The morph clamp; a NaN morph plays curve a.
float clamp_morph(float morph) {
  if (std::isnan(morph)) return 0.0f;
  return num::clamp(morph, 0.0f, 1.0f);
}

float lerp(float a, float b, float m) { return a * (1.0f - m) + b * m; }

std::size_t shape_index(Shape shape) {
  const auto v = static_cast<std::size_t>(shape);
  return v < kShapeCount ? v : kShapeCount - 1;
}

// Value, slope (per cycle) and curvature (per cycle squared) at one edge.
struct Edge {
  float value = 0.0f;
  float slope = 0.0f;
  float curvature = 0.0f;
};

}  // namespace

const char* shape_label(Shape shape) {
  static constexpr const char* kLabels[kShapeCount] = {"Step", "Linear", "Sine", "Cosine", "Smooth"};
  return kLabels[shape_index(shape)];
}

std::uint64_t LaneParams::compute(const Curve& a, const Curve& b, unsigned points, std::uint32_t increment,
                                  float morph) {
  const std::size_t s = (points < kMaxInnerPoints ? points : kMaxInnerPoints) + 1;
  const float m = clamp_morph(morph);
  *this = LaneParams{};
  count = s;

  std::array<float, kSegments> w{};
  float total = 0.0f;
  for (std::size_t k = 0; k < s; ++k) {
    w[k] = num::max(lerp(a.weights[k], b.weights[k], m), 0.0f);
    total += w[k];
  }
  if (total > 0.0f) {
    const float inv = 1.0f / total;
    for (std::size_t k = 0; k < s; ++k) w[k] *= inv;
  } else {
    for (std::size_t k = 0; k < s; ++k) w[k] = 1.0f / static_cast<float>(s);
  }

  // A segment narrower than one sample (or 1/10000 of the cycle) cannot be
  // band-limited as drawn; it is replaced by its mean.
  const float narrow = num::max(static_cast<float>(increment) * 0x1p-32f, 0.0001f);

  std::array<Edge, kSegments> start{};
  std::array<Edge, kSegments> end{};
  float running = 0.0f;
  for (std::size_t k = 0; k < s; ++k) {
    const float y0 = lerp(a.ys[k], b.ys[k], m);
    const std::size_t last = k + 1 == s ? kPoints - 1 : k + 1;
    const float y1 = lerp(a.ys[last], b.ys[last], m);
    const float d = y1 - y0;
    const std::size_t sa = shape_index(a.shapes[k]);
    const std::size_t sb = shape_index(b.shapes[k]);
    const float k1 = lerp(kShapeRows[0][sa], kShapeRows[0][sb], m);
    const float k2 = lerp(kShapeRows[1][sa], kShapeRows[1][sb], m);
    const float k3 = lerp(kShapeRows[2][sa], kShapeRows[2][sb], m);
    const float seg_mean = y0 + d * (k1 / 2.0f + k2 / 3.0f + k3 / 4.0f);
    const float wk = w[k];
    if (wk >= narrow) {
      const float c1 = d * k1;
      const float c2 = d * k2;
      const float c3 = d * k3;
      coefficients[k] = {y0, c1, c2, c3};
      start[k] = {y0, c1 / wk, 2.0f * c2 / (wk * wk)};
      end[k] = {(k1 + k2 + k3) * d + y0, (c1 + 2.0f * c2 + 3.0f * c3) / wk,
                (2.0f * c2 + 6.0f * c3) / (wk * wk)};
    } else {
      coefficients[k] = {seg_mean, 0.0f, 0.0f, 0.0f};
      start[k] = {seg_mean, 0.0f, 0.0f};
      end[k] = start[k];
    }
    mean += wk * seg_mean;
    running += wk;
    if (k + 1 < s) starts[k + 1] = num::sat_cast<std::uint32_t>(static_cast<double>(running) * 0x1p32);
  }
  for (std::size_t k = s; k < kSegments; ++k) starts[k] = 0xFFFFFFFFu;

  for (std::size_t k = 0; k < s; ++k) {
    const Edge& before = end[k == 0 ? s - 1 : k - 1];
    value_jumps[k] = start[k].value - before.value;
    slope_jumps[k] = start[k].slope - before.slope;
    curvature_jumps[k] = start[k].curvature - before.curvature;
  }
  return s;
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
