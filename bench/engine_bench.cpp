// The whole engine (voices, effect tail, limiter) as the plug-in frame drives
// it, at 48 kHz with denormals flushed as in the frame's process calls. Every benchmark reports `rtf`: seconds of audio rendered per
// second of CPU time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "quillframe-clap/fpu.h"

namespace {

using brontalune_engine::bridge::BrontaluneEngine;
using brontalune_engine::params::CurveField;
using brontalune_engine::params::Param;
using quillframe_bridge::note::NoteEvent;

constexpr float kRate = 48000.0f;

BrontaluneEngine make_engine() {
  auto e = BrontaluneEngine::create(kRate);
  if (!e.ok()) std::abort();
  return std::move(e).value();
}

// Sets a parameter by its table name from its display text.
void set(BrontaluneEngine& e, std::string_view name, std::string_view text) {
  for (const auto& row : brontalune::PARAMS) {
    if (row.name != name) continue;
    const auto v = row.parse(text);
    if (!v) break;
    e.set_param(row.id, *v);
    return;
  }
  std::fprintf(stderr, "engine_bench: cannot set %.*s to %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

void set_both(BrontaluneEngine& e, std::string_view field, std::string_view text) {
  for (const char* osc : {"Osc 1 ", "Osc 2 "}) {
    const std::string name = std::string(osc) + std::string(field);
    set(e, name, text);
  }
}

// Stacks of eight spread members with six inner points on both oscillators,
// every segment, point and drift walk moving, a 40 Hz sample-and-hold LFO 1 on the
// morphs, and every effect on, with drive and the limiter.
void full_load(BrontaluneEngine& e) {
  set(e, "Width", "8");
  set(e, "Stack Pan", "1");
  set(e, "Drift", "8");
  set(e, "LFO 1 Shape", "S&H");
  set(e, "LFO 1 Rate", "40");
  set_both(e, "Level", "0.8");
  set_both(e, "Points", "6");
  set_both(e, "Walk Rate", "2");
  set_both(e, "Morph", "0.4");
  set_both(e, "Morph LFO 1", "0.5");
  for (std::uint32_t i = 0; i < brontalune_engine::params::PARAM_COUNT; ++i) {
    const auto param = Param::at(i);
    const auto* c = param->curve();
    if (c != nullptr && (c->field == CurveField::SegWalk || c->field == CurveField::YWalk)) e.set_param(i, 0.5f);
  }
  for (const char* on : {"Dyn On", "Phaser On", "Delay On", "Reverb On", "Limiter"}) set(e, on, "On");
  set(e, "Dyn Drive", "12");
  set(e, "Volume", "0");
}

// Two octaves of held notes from `low`.
void hold_notes(BrontaluneEngine& e, int low) {
  for (int k = 0; k < 16; ++k)
    e.note(NoteEvent::NoteOn{0, static_cast<std::uint8_t>(low + k * 24 / 15), 0.9f});
}

void run(benchmark::State& state, BrontaluneEngine& e, std::size_t block, std::size_t warmup_frames) {
  const quillframe_clap::fpu::DenormalsOff flush;
  std::vector<float> left(block), right(block);
  const std::span<float> ch[2] = {left, right};
  for (std::size_t done = 0; done < warmup_frames; done += block) e.process(ch);
  std::int64_t frames = 0;
  for (auto _ : state) {
    e.process(ch);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    frames += static_cast<std::int64_t>(block);
  }
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}

void B1_FullLoad(benchmark::State& state) {
  BrontaluneEngine e = make_engine();
  full_load(e);
  e.reset();
  hold_notes(e, 48);
  run(state, e, 256, 4800);
}

void B3_Nyquist(benchmark::State& state) {
  BrontaluneEngine e = make_engine();
  full_load(e);
  set_both(e, "Octave", "+3");
  e.reset();
  hold_notes(e, 103);
  run(state, e, 256, 4800);
}

void B6_BlockSize(benchmark::State& state) {
  BrontaluneEngine e = make_engine();
  full_load(e);
  e.reset();
  hold_notes(e, 48);
  run(state, e, static_cast<std::size_t>(state.range(0)), 4800);
}

void B7_TwoOscPoly16(benchmark::State& state) {
  BrontaluneEngine e = make_engine();
  set(e, "Width", "1");
  set_both(e, "Level", "0.8");
  for (const char* off : {"Dyn On", "Phaser On", "Delay On", "Reverb On", "Limiter"}) set(e, off, "Off");
  e.reset();
  hold_notes(e, 48);
  run(state, e, 256, 4800);
}

// The starting sound (its delay and reverb on) in silence after every tail
// has died away.
void Idle(benchmark::State& state) {
  BrontaluneEngine e = make_engine();
  e.reset();
  hold_notes(e, 48);
  std::vector<float> left(256), right(256);
  const std::span<float> ch[2] = {left, right};
  {
    const quillframe_clap::fpu::DenormalsOff flush;
    for (int i = 0; i < 40; ++i) e.process(ch);
  }
  e.note(NoteEvent::Midi{0xB0, 123, 0});
  run(state, e, 256, static_cast<std::size_t>(kRate) * 30);
}

}  // namespace

BENCHMARK(B1_FullLoad);
BENCHMARK(B3_Nyquist);
BENCHMARK(B6_BlockSize)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(B7_TwoOscPoly16);
BENCHMARK(Idle);
