// A drawn waveform cycle (up to seven segments between eight points) and its
// compiled, morphed form: one cubic per segment plus the jumps in value, slope
// and curvature at every boundary that the band-limited oscillator corrects.
#pragma once

#include <array>
#include <cstdint>

namespace brontalune_engine::curve {

// Each shape is S(x) = k1 x + k2 x^2 + k3 x^3 on 0..1; a segment from y0 to y1
// is y0 + (y1 - y0) S(x).
enum class Shape : std::uint8_t { Step = 0, Linear = 1, Sine = 2, Cosine = 3, Smooth = 4 };
inline constexpr std::size_t kShapeCount = 5;

// "Step", "Linear", "Sine", "Cosine", "Smooth"; values past Smooth read as "Smooth".
const char* shape_label(Shape shape);

// Shape coefficients as three rows (k1, k2, k3) indexed by the shape value,
// from pi as a 32-bit float.
inline constexpr float kPi = 3.14159274f;
inline constexpr std::array<std::array<float, kShapeCount>, 3> kShapeRows = {{
    {0.0f, 1.0f, kPi / 2.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 3.0f - kPi, 3.0f - kPi / 2.0f, 3.0f},
    {0.0f, 0.0f, kPi / 2.0f - 2.0f, kPi / 2.0f - 2.0f, -2.0f},
}};

inline constexpr std::size_t kSegments = 7;
inline constexpr std::size_t kPoints = 8;
inline constexpr std::size_t kMaxInnerPoints = 6;

// One drawn curve. The default is a rising ramp from -1 to 1 in seven equal
// Linear segments.
struct Curve {
  // k * 2 / 7 - 1 in single precision.
  static constexpr float ramp(int k) { return static_cast<float>(k) * 2.0f / 7.0f - 1.0f; }

  std::array<float, kSegments> weights = {1, 1, 1, 1, 1, 1, 1};
  // Start Y, Point 1..6 Y, End Y.
  std::array<float, kPoints> ys = {ramp(0), ramp(1), ramp(2), ramp(3),
                                   ramp(4), ramp(5), ramp(6), ramp(7)};
  std::array<Shape, kSegments> shapes = {Shape::Linear, Shape::Linear, Shape::Linear, Shape::Linear,
                                         Shape::Linear, Shape::Linear, Shape::Linear};

  // Field-wise IEEE equality: NaN never equal, -0 equals +0.
  bool eq(const Curve& other) const { return *this == other; }
  bool operator==(const Curve&) const = default;
};

// A compiled, morphed curve. Segments past `count` have zero coefficients and
// jumps and start at 0xFFFFFFFF. The default has one segment and is all zero.
struct LaneParams {
  // c0, c1, c2, c3 of c0 + c1 x + c2 x^2 + c3 x^3, x = position 0..1 in the segment.
  std::array<std::array<float, 4>, kSegments> coefficients{};
  std::uint64_t count = 1;
  // Segment start phases; 2^32 is one cycle.
  std::array<std::uint32_t, kSegments> starts{};
  // At the start of segment k (k = 0: the wrap of the cycle). Slopes are per
  // cycle, curvatures per cycle squared.
  std::array<float, kSegments> value_jumps{};
  std::array<float, kSegments> slope_jumps{};
  std::array<float, kSegments> curvature_jumps{};
  float mean = 0.0f;

  // Compiles curves a and b morphed by `morph` (0 = a, 1 = b) with `points`
  // inner points (6 at most). `increment` is the phase advance per sample
  // (2^32 = one cycle); segments narrower than one sample become constants at
  // their mean. Returns the segment count.
  std::uint64_t compute(const Curve& a, const Curve& b, unsigned points, std::uint32_t increment,
                        float morph);

  // The value at `phase`.
  float eval(std::uint32_t phase) const;

  // Index of the segment that holds `phase` (0 for fewer than two segments).
  std::uint64_t segment_at(std::uint32_t phase) const;

  bool operator==(const LaneParams&) const = default;
};

// LaneParams::compute of curves a and b for eight lanes at once, lane j at
// increments[j] and morphs[j], into out[j]: the same bits, in one pass.
void compile_lanes(const Curve& a, const Curve& b, unsigned points, const std::array<std::uint32_t, 8>& increments,
                   const std::array<float, 8>& morphs, std::array<LaneParams, 8>& out);
// The same with a pair of curves for each lane: lane j compiles *a[j] and *b[j].
void compile_lanes(const std::array<const Curve*, 8>& a, const std::array<const Curve*, 8>& b, unsigned points,
                   const std::array<std::uint32_t, 8>& increments, const std::array<float, 8>& morphs,
                   std::array<LaneParams, 8>& out);

// The displayed point heights: start, the used inner points and the end,
// packed at the front; the remaining entries are 0.
std::array<float, kPoints> morphed_ys(const Curve& a, const Curve& b, unsigned points, float morph);

}  // namespace brontalune_engine::curve
