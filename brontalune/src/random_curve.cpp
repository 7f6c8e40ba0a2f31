/*
 * Draws and reads the curves of oscillator shapes. Each curve holds eight heights, where ys[0..n]
 * are the points in use and ys[7] is the end, plus a weight and a Shape for each of the seven
 * segments. draw runs one of five generators and then normalise, which stretches the used heights
 * to span -1..1 and resets the unused slots; relative blends a fresh draw with a given curve;
 * read_curve rebuilds a curve and its point count from a flat parameter list.
 */
#include "brontalune/src/random_curve.h"

#include <cmath>

#include "brontalune/src/random_draws.h"
#include "quillframe-base/numeric.h"

namespace brontalune::random {

namespace num = quillframe_base::num;
using quillframe::random::Weighted;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

float magnitude(float x) { return std::fabs(x); }

void wave(Rng& rng, Curve& c, int n) {
  float p = u(rng);
  float h = L(rng, -0.3f, 0.3f);
  float e = L(rng, 0.0f, 0.4f);
  int count = n + 1;
  float fcount = static_cast<float>(count);
  // The pass with i == count writes into slot min(count, 7), which the closing copy below or
  // normalise later overwrites.
  for (int i = 0; i <= count; ++i) {
    float r = u(rng);
    float a = (static_cast<float>(i) / fcount + p) * kTwoPi;
    float two_a = 2.0f * a;
    float jitter = 2.0f * e * r - e;
    c.ys[static_cast<std::size_t>(i < 7 ? i : 7)] = std::sin(a) + h * std::sin(two_a) + jitter;
  }
  c.ys[7] = c.ys[0];
  for (int k = 0; k <= n; ++k) c.weights[static_cast<std::size_t>(k)] = L(rng, 0.6f, 1.0f);
  for (int k = 0; k <= n; ++k) {
    float a = c.ys[static_cast<std::size_t>(k)];
    float b = k == n ? c.ys[7] : c.ys[static_cast<std::size_t>(k + 1)];
    Shape shape;
    // A sign change between two heights above 0.5 in size gets Smooth; otherwise a falling size
    // gets Cosine and a rising one Sine. For example 0.8 to -0.7 is Smooth, and 0.8 to 0.3 is
    // Cosine.
    if (a * b < 0.0f && num::min(magnitude(a), magnitude(b)) > 0.5f)
      shape = Shape::Smooth;
    else
      shape = magnitude(b) < magnitude(a) ? Shape::Cosine : Shape::Sine;
    c.shapes[static_cast<std::size_t>(k)] = shape;
  }
}

void zigzag(Rng& rng, Curve& c, int n) {
  bool up = u(rng) < 0.5f;
  for (int i = 0; i <= n; ++i) {
    auto at = static_cast<std::size_t>(i);
    float y = L(rng, 0.2f, 1.0f);
    c.ys[at] = up ? y : -y;
    bool flip = u(rng) < 0.75f;
    c.weights[at] = L(rng, 0.25f, 1.0f);
    // up != flip is an exclusive or: the direction reverses whenever flip is true.
    up = up != flip;
    c.shapes[at] =
        rng.pick<Shape>({{Shape::Linear, 0.7f}, {Shape::Sine, 0.15f}, {Shape::Cosine, 0.15f}});
  }
  c.ys[7] = c.ys[0];
  if (u(rng) < 0.4f) {
    // One segment from 0 to n gets its weight replaced by a much smaller value.
    auto k = static_cast<std::size_t>(rng.below(static_cast<std::uint64_t>(n + 1)));
    c.weights[k] = L(rng, 0.03f, 0.12f);
  }
}

void ramp(Rng& rng, Curve& c, int n) {
  float sign = u(rng) < 0.7f ? 1.0f : -1.0f;
  float cv = L(rng, -0.25f, 0.25f);
  // m is at least 1 so the divisions below never divide by zero when n is 0.
  float m = static_cast<float>(n > 1 ? n : 1);
  for (int i = 0; i <= n; ++i) {
    float j = i == 0 ? 0.0f : L(rng, -0.12f, 0.12f);
    float fi = static_cast<float>(i);
    float bow = std::sin(kPi * fi / m) * cv;
    // line runs from -1 at i = 0 to 1 at i = m, and bow is 0 at both ends; with n = 4 and i = 2
    // the height before sign is cv plus the jitter j.
    float line = 2.0f * fi / m - 1.0f;
    c.ys[static_cast<std::size_t>(i)] = (bow + line + j) * sign;
  }
  Shape s = rng.pick<Shape>({{Shape::Linear, 0.6f}, {Shape::Sine, 0.2f}, {Shape::Cosine, 0.2f}});
  c.ys[7] = c.ys[0];
  if (n >= 1) {
    for (int k = 0; k < n; ++k) {
      c.weights[static_cast<std::size_t>(k)] = L(rng, 0.7f, 1.0f);
      c.shapes[static_cast<std::size_t>(k)] = s;
    }
    auto last = static_cast<std::size_t>(n);
    // The last point is forced to the full height sign, so the final segment back to ys[7] (equal
    // to ys[0]) falls the whole way; its weight is multiplied by n.
    c.ys[last] = sign;
    c.weights[last] = L(rng, 0.04f, 0.15f) * static_cast<float>(n);
    c.shapes[last] = u(rng) >= 0.6f ? Shape::Cosine : Shape::Linear;
  } else {
    // With no inner points the ramp is one segment from -sign to sign.
    c.ys[0] = -sign;
    c.ys[7] = sign;
    c.shapes[0] = s;
  }
}

void pulse(Rng& rng, Curve& c, int n) {
  float high = L(rng, 0.6f, 1.0f);
  float low = -L(rng, 0.6f, 1.0f);
  for (int i = 0; i <= n; ++i) {
    auto at = static_cast<std::size_t>(i);
    c.ys[at] = i % 2 == 0 ? high : low;
    c.weights[at] = L(rng, 0.2f, 1.0f);
    c.shapes[at] = u(rng) >= 0.85f ? Shape::Linear : Shape::Step;
  }
  // The end point is always high, matching ys[0].
  c.ys[7] = high;
}

void steps(Rng& rng, Curve& c, int n) {
  for (int i = 0; i <= n; ++i) {
    auto at = static_cast<std::size_t>(i);
    c.ys[at] = L(rng, -1.0f, 1.0f);
    c.weights[at] = L(rng, 0.3f, 1.0f);
    c.shapes[at] = u(rng) >= 0.8f ? Shape::Linear : Shape::Step;
  }
  c.ys[7] = c.ys[0];
}

}  // namespace

Curve draw(Rng& rng, CurveKind kind, int n) {
  quillframe_base::check(n >= 0 && n <= 6, "curve point count out of range");
  Curve c;
  switch (kind) {
    case CurveKind::Wave:
      wave(rng, c, n);
      break;
    case CurveKind::Zigzag:
      zigzag(rng, c, n);
      break;
    case CurveKind::Ramp:
      ramp(rng, c, n);
      break;
    case CurveKind::Pulse:
      pulse(rng, c, n);
      break;
    case CurveKind::Steps:
      steps(rng, c, n);
      break;
  }
  // A single segment from a height to itself would be silent: make it a
  // full-height rise or fall.
  if (n == 0 && c.ys[0] == c.ys[7]) {
    // A shared height above 0 becomes 1 then -1; 0 or below becomes -1 then 1. For example 0.3 and
    // 0.3 become 1 and -1.
    c.ys[0] = c.ys[0] > 0.0f ? 1.0f : -1.0f;
    c.ys[7] = -c.ys[0];
  }
  normalise(c, n);
  return c;
}

void normalise(Curve& c, int n) {
  auto used = static_cast<std::size_t>(n);
  // The range covers ys[0..n] and the end ys[7]; unused slots are ignored.
  float lo = c.ys[7], hi = c.ys[7];
  for (std::size_t i = 0; i <= used; ++i) {
    lo = num::min(lo, c.ys[i]);
    hi = num::max(hi, c.ys[i]);
  }
  float scale = 1.0f, centre = 0.0f;
  // A range of 0.001 or less keeps scale 1 and centre 0, so the heights are only clamped.
  // Otherwise lo = -0.5 and hi = 1.5 give scale 1 and centre 0.5, mapping them to -1 and 1.
  if (hi - lo > 0.001f) {
    scale = 2.0f / (hi - lo);
    centre = static_cast<float>((static_cast<double>(lo) + static_cast<double>(hi)) * 0.5);
  }
  auto fit = [&](float y) { return num::min(num::max((y - centre) * scale, -1.0f), 1.0f); };
  for (std::size_t i = 0; i <= used; ++i) c.ys[i] = fit(c.ys[i]);
  c.ys[7] = fit(c.ys[7]);
  // Unused slots are reset to height 0, weight 1 and Linear, so results for different n compare
  // equal past their points.
  for (std::size_t i = used + 1; i <= 6; ++i) c.ys[i] = 0.0f;
  for (std::size_t k = used + 1; k <= 6; ++k) {
    c.weights[k] = 1.0f;
    c.shapes[k] = Shape::Linear;
  }
}

Curve relative(Rng& rng, const Curve& given, CurveKind kind, int n, float b) {
  Curve fresh = draw(rng, kind, n);
  float keep = 1.0f - b;
  // All eight heights are mixed, so b = 0 keeps the fresh draw and b = 1 the given curve; b = 0.25
  // gives 0.75 fresh plus 0.25 given, before normalise refits them.
  for (std::size_t i = 0; i < 8; ++i) fresh.ys[i] = fresh.ys[i] * keep + given.ys[i] * b;
  normalise(fresh, n);
  return fresh;
}

ReadCurve read_curve(std::span<const float> values, int oscillator, Side side) {
  quillframe_base::check(values.size() >= kParamCount, "value list shorter than the table");
  ReadCurve out;
  for (int k = 0; k < 7; ++k) {
    auto at = static_cast<std::size_t>(k);
    out.curve.weights[at] = values[curve(oscillator, side, CurveField::Weight, k)];
    auto shape =
        num::sat_cast<std::uint32_t>(values[curve(oscillator, side, CurveField::Shape, k)]);
    // Shape codes above 4 are capped at 4 rather than cast out of range.
    out.curve.shapes[at] = static_cast<Shape>(shape < 4 ? shape : 4);
  }
  for (int k = 0; k < 8; ++k)
    out.curve.ys[static_cast<std::size_t>(k)] = values[curve(oscillator, side, CurveField::Y, k)];
  // A Closed value of 0.5 or more ties the end height to the first, overriding the stored end.
  if (values[osc(oscillator, OscField::Closed)] >= 0.5f) out.curve.ys[7] = out.curve.ys[0];
  auto points = num::sat_cast<std::uint32_t>(values[osc(oscillator, OscField::Points)]);
  // The point count is capped at 6 to match draw's range.
  out.points = static_cast<int>(points < 6 ? points : 6);
  return out;
}

}  // namespace brontalune::random
