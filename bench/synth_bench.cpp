// The voice engine alone at 48 kHz with 16 held notes of eight members each,
// six inner points on both oscillators and every walk moving. Reports the
// real-time factor `rtf`: seconds of audio rendered per second of CPU time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "brontalune/engine/synth.h"

namespace {

using namespace brontalune_engine::synth;
using brontalune_engine::curve::Shape;

constexpr float kRate = 48000.0f;
constexpr std::size_t kBlock = 256;

// A dense patch: eight members per note with detune, phase and pan spread, drift, LFO pitch and
// short envelopes; stack_pan is the only argument, so the two benchmarks differ just in stereo
// spread.
Patch busy_patch(float stack_pan) {
  Patch p{};
  p.seed = 12345;
  p.width = 8;
  p.stack_detune = 15.0f;
  p.stack_phase = 1.0f;
  p.stack_pan = stack_pan;
  p.drift = 8.0f;
  p.lfo1_pitch = 10.0f;
  p.amp.attack = 0.005f;
  p.amp.decay = 0.2f;
  p.amp.sustain = 0.8f;
  p.amp.release = 0.3f;
  // The modulation envelope copies the amp envelope's settings.
  p.mod_env = p.amp;
  const std::array<Shape, 7> shapes = {Shape::Linear, Shape::Sine,   Shape::Smooth, Shape::Cosine,
                                       Shape::Linear, Shape::Smooth, Shape::Step};
  for (std::size_t o = 0; o < 2; ++o) {
    OscPatch& op = p.osc[o];
    op.level = 0.8f;
    op.walk_rate = 2.0f;
    op.morph.morph = 0.4f;
    op.morph.env_depth = 0.2f;
    op.morph_spread = 0.3f;
    op.points = 6;
    op.closed = true;
    // Osc 2 sits 7 semitones above Osc 1.
    op.semi = o == 0 ? 0 : 7;
    for (std::size_t k = 0; k < 8; ++k) {
      // Curve a's ys cycle -0.6, 0, 0.6 and curve b's cycle 0.5, 0.2, -0.1, -0.4 across the eight
      // points.
      op.a.ys[k] = static_cast<float>(k % 3) * 0.6f - 0.6f;
      op.b.ys[k] = 0.5f - static_cast<float>(k % 4) * 0.3f;
    }
    op.a.shapes = shapes;
    op.b.shapes = shapes;
    op.walk_a.segments.fill(0.5f);
    op.walk_a.points.fill(0.2f);
    op.walk_b.segments.fill(0.5f);
    op.walk_b.points.fill(0.2f);
  }
  return p;
}

void run(benchmark::State& state, float stack_pan) {
  auto synth = std::make_unique<Synth>(busy_patch(stack_pan), kRate);
  // Sixteen notes a whole tone apart, from 48 to 78.
  for (std::uint8_t k = 0; k < 16; ++k) synth->note_on(static_cast<std::uint8_t>(48 + k * 2), 0.9f);
  std::array<float, kBlock> left{}, right{};
  synth->render(left, right);  // let the members start
  std::int64_t frames = 0;
  for (auto _ : state) {
    // Cleared before each block, so every render starts from silence.
    left.fill(0.0f);
    right.fill(0.0f);
    synth->render(left, right);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    frames += kBlock;
  }
  // The seconds of audio rendered, taken as a rate over the run's time, give the real-time factor.
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}

void BM_SynthSpread(benchmark::State& state) { run(state, 0.6f); }
void BM_SynthMono(benchmark::State& state) { run(state, 0.0f); }

BENCHMARK(BM_SynthSpread);
BENCHMARK(BM_SynthMono);

}  // namespace
