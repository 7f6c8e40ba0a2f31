// Curve compilation and oscillator throughput. Oscillator figures are per
// output sample (items per second).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/osc.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::Shape;
using brontalune_engine::osc::Oscillator;

Curve seven_segments(float tilt) {
  Curve c;
  c.weights = {1.0f, 0.6f, 1.3f, 0.8f, 1.1f, 0.5f, 0.9f};
  c.ys = {-0.9f, 0.7f + tilt, -0.3f, 0.95f, 0.1f - tilt, -0.6f, 0.4f, -0.9f};
  c.shapes = {Shape::Sine, Shape::Smooth, Shape::Linear, Shape::Cosine, Shape::Sine, Shape::Step, Shape::Smooth};
  return c;
}

std::uint32_t increment(double hz) { return static_cast<std::uint32_t>(hz / 48000.0 * 4294967296.0); }

void BM_LaneParamsCompute(benchmark::State& state) {
  const Curve a = seven_segments(0.0f), b = seven_segments(0.2f);
  LaneParams lane;
  float morph = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lane.compute(a, b, 6, increment(440.0), morph));
    benchmark::DoNotOptimize(lane);
    morph = morph > 1.0f ? 0.0f : morph + 0.001f;
  }
}
BENCHMARK(BM_LaneParamsCompute);

// One control tick: a fresh lane every 64 samples, as the voices do.
void BM_OscillatorRender(benchmark::State& state) {
  const std::uint32_t inc = increment(static_cast<double>(state.range(0)));
  const Curve a = seven_segments(0.0f), b = seven_segments(0.2f);
  LaneParams lanes[2];
  lanes[0].compute(a, b, 6, inc, 0.3f);
  lanes[1].compute(a, b, 6, inc, 0.35f);
  Oscillator osc(lanes[0], 0);
  std::array<float, 64> out{};
  std::size_t tick = 0;
  for (auto _ : state) {
    osc.set(lanes[++tick & 1], 64);
    osc.render(inc, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_OscillatorRender)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
