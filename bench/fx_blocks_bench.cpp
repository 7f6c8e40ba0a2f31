// Cost of the tail's first-half blocks per stereo sample at 48 kHz, over
// 256-frame chunks of a loud, busy signal (as the tail runs them). One item
// is one stereo sample: ns per stereo sample = 1e9 / items_per_second.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

#include "orvane-fx/chain.h"
#include "orvane-fx/dynamics.h"
#include "orvane-fx/limiter.h"
#include "orvane-fx/local_os.h"
#include "orvane-fx/phaser.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr std::size_t kChunk = 256;

// One 256-frame chunk built once per benchmark: a 110 Hz sine at 1.5 peak plus Gaussian noise with
// deviation 0.4, seeded with 11, so every run sees the same samples.
struct Signal {
  std::array<float, kChunk> left{}, right{};
  Signal() {
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 0.4f);
    for (std::size_t i = 0; i < kChunk; ++i) {
      const float s = std::sin(2.0f * 3.14159265f * 110.0f * static_cast<float>(i) / kRate);
      left[i] = 1.5f * s + g(rng);
      // The right channel subtracts its own fresh noise draw, so the channels share the sine but
      // not the noise.
      right[i] = 1.5f * s - g(rng);
    }
  }
};

// Feeds the chunk sample by sample to step; one item is one stereo sample.
template <class Step>
void run(benchmark::State& state, Step&& step) {
  const Signal sig;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kChunk; ++i) {
      const auto y = step(sig.left[i], sig.right[i]);
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunk));
}

// Dynamics on with threshold -18 and ratio 4; only the drive varies between the two dynamics
// benchmarks.
orvane_fx::chain::TailParams dynamics_params(float drive_db) {
  orvane_fx::chain::TailParams p;
  p.dyn_on = true;
  p.dyn_threshold = -18.0f;
  p.dyn_ratio = 4.0f;
  p.dyn_drive = drive_db;
  return p;
}

void BM_Limiter(benchmark::State& state) {
  orvane_fx::util::limiter::StereoLimiter lim(kRate);
  run(state, [&](float l, float r) { return lim.process(l, r); });
}

void dynamics(benchmark::State& state, float drive_db) {
  orvane_fx::local_os::Local2x<orvane_fx::dynamics::DynamicsBlock> os(kRate);
  const auto p = dynamics_params(drive_db);
  // each applies the parameters to every block the oversampler holds.
  os.each([&](auto& k) { k.set_from(p); });
  // The 2x path is requested only when there is drive, so BM_DynamicsNoDrive measures the plain
  // path.
  os.want_2x = drive_db > 0.0f;
  for (int i = 0; i < 2000; ++i) os.step(0.1f, 0.1f);  // past the switch-over
  run(state, [&](float l, float r) { return os.step(l, r); });
}

void BM_DynamicsNoDrive(benchmark::State& state) { dynamics(state, 0.0f); }
void BM_DynamicsDrive2x(benchmark::State& state) { dynamics(state, 12.0f); }

void BM_Phaser(benchmark::State& state) {
  orvane_fx::local_os::Local2x<orvane_fx::phaser::StereoPhaser> os(kRate);
  orvane_fx::chain::TailParams p;
  p.phaser_on = true;
  p.phaser_feedback = 0.6f;
  // Phaser on with feedback 0.6; every other field is left at its default.
  os.each([&](auto& k) { k.set_params(p); });
  run(state, [&](float l, float r) { return os.step(l, r); });
}

}  // namespace

BENCHMARK(BM_Limiter);
BENCHMARK(BM_DynamicsNoDrive);
BENCHMARK(BM_DynamicsDrive2x);
BENCHMARK(BM_Phaser);
