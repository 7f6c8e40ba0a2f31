// The whole effect tail per stereo sample at 48 kHz, in 256-frame chunks as
// the engine's holder feeds it. Target: under 150 ns per stereo sample with
// every effect on.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "orvane-fx/chain.h"

namespace {

using orvane_fx::chain::TailFx;
using orvane_fx::chain::TailParams;

constexpr float kRate = 48000.0f;
constexpr std::size_t kChunk = 256;

// Turns on every stage the tail has a switch for, with drive, strong delay feedback, a darkened
// colour and ping-pong, so the run takes the most expensive path through the tail.
TailParams all_on() {
  TailParams p;
  p.dyn_on = true;
  p.dyn_drive = 9.0f;  // the dynamics runs at twice the rate
  p.phaser_on = true;
  p.delay_on = true;
  p.delay_feedback = 0.6f;
  p.delay_colour = -0.5f;
  p.delay_ping_pong = true;
  p.reverb_on = true;
  p.limiter = true;
  return p;
}

// Sets only reverb_on explicitly; every other field keeps its TailParams default.
TailParams all_off() {
  TailParams p;
  p.reverb_on = false;
  return p;
}

void run_chain(benchmark::State& state, const TailParams& p) {
  TailFx tail(kRate);
  tail.reset();
  tail.set_params(p, false);
  std::array<float, kChunk> source_l{}, source_r{}, in_l{}, in_r{}, out_l{}, out_r{};
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < kChunk; ++i) {
    // A fixed-seed 32-bit linear congruential generator, so every run sees the same chunk; the
    // unsigned arithmetic wraps modulo 2^32.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits over 2^23 span [0, 2), which is shifted and halved into [-0.5, 0.5); the
    // first seed, 1015568748, gives 3967065 and about -0.264.
    source_l[i] = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    // The right channel is the exact inverse of the left.
    source_r[i] = -source_l[i];
  }
  for (auto _ : state) {
    // Copies the source back in each chunk so every iteration starts from the same input.
    in_l = source_l;
    in_r = source_r;
    tail.run(p.limiter, in_l, in_r, out_l, out_r);
    benchmark::DoNotOptimize(out_l.data());
    benchmark::DoNotOptimize(out_r.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunk));
  // Inverting the rate gives seconds per stereo sample, which the reporter prints with an SI
  // prefix.
  state.counters["ns_per_stereo_sample"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kChunk), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

void BM_ChainEverythingOn(benchmark::State& state) { run_chain(state, all_on()); }
// The same full load with the drive set to zero.
void BM_ChainEverythingOnNoDrive(benchmark::State& state) {
  TailParams p = all_on();
  p.dyn_drive = 0.0f;
  run_chain(state, p);
}
void BM_ChainEverythingOff(benchmark::State& state) { run_chain(state, all_off()); }

}  // namespace

BENCHMARK(BM_ChainEverythingOn);
BENCHMARK(BM_ChainEverythingOnNoDrive);
BENCHMARK(BM_ChainEverythingOff);

namespace {

// Times one effect block alone, one stereo sample per call, on the same kind of noise as run_chain
// but seeded with 7.
template <class Block>
void run_block(benchmark::State& state, const TailParams& p) {
  Block block(kRate);
  block.reset();
  block.set_params(p);
  std::array<float, kChunk> left{}, right{};
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < kChunk; ++i) {
    seed = seed * 1664525u + 1013904223u;
    left[i] = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    right[i] = -left[i];
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < kChunk; ++i) {
      const auto y = block.run(left[i], right[i]);
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunk));
}

void BM_Delay(benchmark::State& state) { run_block<orvane_fx::delay::StereoDelay>(state, all_on()); }
void BM_Reverb(benchmark::State& state) { run_block<orvane_fx::reverb::FdnReverb>(state, all_on()); }

}  // namespace

BENCHMARK(BM_Delay);
BENCHMARK(BM_Reverb);
