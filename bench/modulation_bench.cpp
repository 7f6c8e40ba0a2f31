// Per-tick cost of the modulation sources: walks, envelopes and LFOs.
#include <benchmark/benchmark.h>

#include "brontalune/engine/envelope.h"
#include "brontalune/engine/lfo.h"
#include "brontalune/engine/walk.h"

namespace {

namespace walk = brontalune_engine::walk;
namespace envelope = brontalune_engine::envelope;
namespace lfo = brontalune_engine::lfo;

// One control tick of 64 samples at 48 kHz, about 1.33 ms.
constexpr float kDt = 64.0f / 48000.0f;

void BM_WalkStep(benchmark::State& state) {
  std::uint64_t g = walk::mix(1, 1);
  walk::Walks<1> w;
  std::array<float, 1> value{};
  w.start(0, g);
  for (auto _ : state) {
    // The rate of 0.7 is scaled by the tick length before it reaches step.
    w.step(g, {0.7f * kDt}, value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_WalkStep);

// All 30 walks of one oscillator of one voice, as one control tick steps them.
void BM_VoiceWalksStep(benchmark::State& state) {
  walk::WalkRates rates;
  rates.set(1, 0.7f, kDt);
  walk::VoiceWalks v(1, 0);
  v.start();
  for (auto _ : state) {
    v.step(rates);
    benchmark::DoNotOptimize(v.values);
  }
}
BENCHMARK(BM_VoiceWalksStep);

void BM_AdsrStep(benchmark::State& state) {
  // range(0) selects the envelope Shape, 0 or 1 as registered below.
  const envelope::EnvSettings s{0.5f, 1.0f, 0.5f, 1.0f, static_cast<envelope::Shape>(state.range(0))};
  envelope::Adsr env{0.0f, envelope::Stage::Attack};
  for (auto _ : state) {
    benchmark::DoNotOptimize(env.step(s, kDt));
    // Forcing Sustain into Release and Idle back into Attack keeps the envelope cycling, so no
    // stage stalls at a constant level.
    if (env.stage == envelope::Stage::Sustain) env.stage = envelope::Stage::Release;
    if (env.stage == envelope::Stage::Idle) env.stage = envelope::Stage::Attack;
  }
}
BENCHMARK(BM_AdsrStep)->Arg(0)->Arg(1);

void BM_LfoStep(benchmark::State& state) {
  lfo::Lfo l;
  const auto shape = static_cast<lfo::LfoShape>(state.range(0));
  // Steps with a rate argument of 5 and the shape from range(0), 0 or 5.
  for (auto _ : state) benchmark::DoNotOptimize(l.step(5.0f, shape));
}
BENCHMARK(BM_LfoStep)->Arg(0)->Arg(5);

}  // namespace
