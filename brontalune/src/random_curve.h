// Random curve shapes: the five kinds a curve is drawn as, the rescaling to
// full height, the blend of a fresh curve towards a given one, and reading a
// curve back from parameter values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "brontalune/src/random_params.h"
#include "quillframe/rng.h"

namespace brontalune::random {

// TEMPORARY stand-in for the engine's curve record until it lands here.
enum class Shape : std::uint8_t { Step = 0, Linear = 1, Sine = 2, Cosine = 3, Smooth = 4 };
struct Curve {
  std::array<float, 7> weights{1, 1, 1, 1, 1, 1, 1};
  std::array<float, 8> ys{-1.0f, -0.7142857f, -0.4285714f, -0.14285713f,
                          0.1428572f, 0.42857146f, 0.7142857f, 1.0f};
  std::array<Shape, 7> shapes{Shape::Linear, Shape::Linear, Shape::Linear, Shape::Linear,
                              Shape::Linear, Shape::Linear, Shape::Linear};
  bool operator==(const Curve&) const = default;
};

enum class CurveKind : std::uint8_t { Wave, Zigzag, Ramp, Pulse, Steps };

// A fresh curve of a kind with n inner points (0..6), rescaled to full height.
Curve draw(quillframe::random::Rng& rng, CurveKind kind, int n);

// Stretches the used heights (0..n and the end) to span -1..1, zeroes the
// unused inner heights and resets the unused segments to width 1, Linear.
void normalise(Curve& curve, int n);

// A fresh curve of a kind whose heights are pulled towards the given curve's
// by b (0: the fresh curve, 1: the given heights), rescaled.
Curve relative(quillframe::random::Rng& rng, const Curve& given, CurveKind kind, int n,
               float b);

struct ReadCurve {
  Curve curve;
  int points = 0;
};

// One side's curve of oscillator 0 or 1 as the values hold it; a closed
// oscillator's end height reads as its start height.
ReadCurve read_curve(std::span<const float> values, int oscillator, Side side);

}  // namespace brontalune::random
