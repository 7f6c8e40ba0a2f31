// Curve compilation and oscillator throughput. Oscillator figures are per
// output sample (items per second).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "brontalune/engine/curve.h"
#include "brontalune/engine/osc.h"
#include "brontalune/engine/osc_group.h"
#include "orvane-dsp/vector.h"

namespace {

using brontalune_engine::curve::Curve;
using brontalune_engine::curve::LaneParams;
using brontalune_engine::curve::Shape;
using brontalune_engine::osc::Oscillator;

// Seven segments: seven weights and shapes, one per segment, and eight ys for their ends; tilt
// raises the second y and lowers the fifth, so curves a and b differ only there.
Curve seven_segments(float tilt) {
  Curve c;
  c.weights = {1.0f, 0.6f, 1.3f, 0.8f, 1.1f, 0.5f, 0.9f};
  c.ys = {-0.9f, 0.7f + tilt, -0.3f, 0.95f, 0.1f - tilt, -0.6f, 0.4f, -0.9f};
  c.shapes = {Shape::Sine, Shape::Smooth, Shape::Linear, Shape::Cosine, Shape::Sine, Shape::Step, Shape::Smooth};
  return c;
}

// Phase step in 32-bit fixed point, where one whole cycle is 2^32: 440 Hz gives 440 / 48000 *
// 2^32, truncated to 39370533.
std::uint32_t increment(double hz) { return static_cast<std::uint32_t>(hz / 48000.0 * 4294967296.0); }

void BM_LaneParamsCompute(benchmark::State& state) {
  const Curve a = seven_segments(0.0f), b = seven_segments(0.2f);
  LaneParams lane;
  float morph = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lane.compute(a, b, 6, increment(440.0), morph));
    benchmark::DoNotOptimize(lane);
    // Morph climbs by 0.001 and wraps to 0 once it passes 1, so each compute sees a slightly
    // different blend.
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
    // Alternates between the lanes at morph 0.3 and 0.35, so each tick installs a different lane.
    osc.set(lanes[++tick & 1], 64);
    osc.render(inc, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat memory as written, so the render cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_OscillatorRender)->Arg(100)->Arg(1000)->Arg(10000);

// One oscillator's eight unison members rendered as one group, detuned over
// 30 cents and spread in morph, a fresh lane for each every 64 samples.
// Figures are per member-sample; range(1) = 0 renders lane by lane.
void BM_UnisonRender(benchmark::State& state) {
  const Curve a = seven_segments(0.0f), b = seven_segments(0.2f);
  // Keeps the form chosen by range(1) in place for the whole run.
  const orvane_dsp::vector::Scoped form(state.range(1) != 0);
  std::array<std::array<LaneParams, 8>, 2> lanes;
  auto members = std::make_unique<std::array<Oscillator, 8>>();
  std::array<std::array<float, 64>, 8> out{};
  brontalune_engine::osc::Group group;
  for (std::size_t k = 0; k < 8; ++k) {
    // k from 0 to 7 maps to -15 through +15 cents; k = 3 gives (3/7*2-1)*15, about -2.1 cents.
    const double cents = (static_cast<double>(k) / 7.0 * 2.0 - 1.0) * 15.0;
    const std::uint32_t inc = increment(static_cast<double>(state.range(0)) * std::exp2(cents / 1200.0));
    // Morph spread runs from -0.1 at k = 0 to +0.1 at k = 7.
    const float spread = (static_cast<float>(k) / 7.0f - 0.5f) * 0.2f;
    lanes[0][k].compute(a, b, 6, inc, 0.3f + spread);
    lanes[1][k].compute(a, b, 6, inc, 0.35f + spread);
    (*members)[k] = Oscillator(lanes[0][k], static_cast<std::uint32_t>(k * 0x1F3A5B7Cu));
    // The group renders each member at its own increment into its own 64-float row of out.
    group.add((*members)[k], inc, out[k].data());
  }
  std::size_t tick = 0;
  for (auto _ : state) {
    ++tick;
    for (std::size_t k = 0; k < 8; ++k) (*members)[k].set(lanes[tick & 1][k], 64);
    brontalune_engine::osc::render(group, 64);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Eight members of 64 samples each per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 8);
}
// Five frequencies times both forms gives ten runs.
BENCHMARK(BM_UnisonRender)->ArgsProduct({{100, 1000, 3000, 6000, 10000}, {1, 0}});

}  // namespace
