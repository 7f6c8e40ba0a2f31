// Random curve shapes: the five kinds a curve is drawn as, the rescaling to
// full height, the blend of a fresh curve towards a given one, and reading a
// curve back from parameter values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "brontalune/engine/curve.h"
#include "brontalune/src/random_params.h"
#include "quillframe/rng.h"

namespace brontalune::random {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::Shape;

enum class CurveKind : std::uint8_t { Wave, Zigzag, Ramp, Pulse, Steps };

// A fresh curve of a kind with n inner points (0..6), rescaled to full height.
Curve draw(quillframe::random::Rng& rng, CurveKind kind, int n);

// Stretches the used heights (0..n and the end) to span -1..1, zeroes the
// unused inner heights and resets the unused segments to width 1, Linear.
void normalise(Curve& curve, int n);

// A fresh curve of a kind whose heights are pulled towards the given curve's
// by b (0: the fresh curve, 1: the given heights), rescaled.
Curve relative(quillframe::random::Rng& rng, const Curve& given, CurveKind kind, int n, float b);

struct ReadCurve {
  Curve curve;
  int points = 0;
};

// One side's curve of oscillator 0 or 1 as the values hold it; a closed
// oscillator's end height reads as its start height.
ReadCurve read_curve(std::span<const float> values, int oscillator, Side side);

}  // namespace brontalune::random
