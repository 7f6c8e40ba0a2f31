// Cost of one editor tick plus the render that follows it, on the product's
// whole editor over a plug-in link: idle (nothing changed, so nothing is
// drawn), and with a chord sounding, so that each tick brings new scope
// samples, meter levels and display frames, at zoom 1 and 2. The audio is
// rendered before timing; each tick only publishes one 16 ms block of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/src/editor_entry.h"
#include "brontalune/src/state.h"
#include "quillframe-bridge/native.h"
#include "quillframe/editor_view.h"

namespace {

namespace bridge = quillframe_bridge;
using brontalune_engine::bridge::BrontaluneEngine;

constexpr std::size_t kTickFrames = 768;  // 16 ms at 48 kHz
constexpr std::size_t kBlocks = 64;       // about a second of audio, repeated
constexpr std::size_t kFrameWords = 1574;

void tick(benchmark::State& bench, bool sounding) {
  std::vector<float> defaults;
  for (const auto& row : brontalune::PARAMS) defaults.push_back(row.default_value);
  auto ends = bridge::native::bridge_with_frame(defaults, 4096, kFrameWords);
  auto engine_end = std::move(ends.second);
  auto state = brontalune::state(std::make_unique<bridge::native::UiLink>(std::move(ends.first)));
  quillframe::editor::EditorView view(state, brontalune::faceplate_raster());
  view.set_scale(static_cast<float>(bench.range(0)));
  const auto [w, h] = view.frame_size();
  auto pixmap = quillframe_core::paint::Pixmap::create(w, h).value();

  auto engine = BrontaluneEngine::create(48000).value();
  for (std::uint8_t key : {48, 55, 60, 64}) engine.note(bridge::note::NoteEvent::NoteOn{0, key, 0.8f});
  std::vector<std::vector<float>> left(kBlocks, std::vector<float>(kTickFrames));
  std::vector<std::vector<float>> right = left;
  for (std::size_t b = 0; b < kBlocks; ++b) {
    const std::span<float> channels[2] = {left[b], right[b]};
    engine.process(channels);
  }

  double now = 0;
  view.tick(state, now);
  view.render(state, pixmap);
  std::size_t block = 0, drawn = 0;
  for (auto _ : bench) {
    if (sounding) {
      const std::span<float> channels[2] = {left[block], right[block]};
      engine_end.tap().write_block(engine, channels);
      block = (block + 1) % kBlocks;
    }
    view.tick(state, now += 16);
    drawn += view.render(state, pixmap).size();
  }
  bench.counters["rects/tick"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
}

void BM_EditorTickIdle(benchmark::State& s) { tick(s, false); }
void BM_EditorTickScopeAndMeters(benchmark::State& s) { tick(s, true); }

BENCHMARK(BM_EditorTickIdle)->Arg(1)->Arg(2);
BENCHMARK(BM_EditorTickScopeAndMeters)->Arg(1)->Arg(2);

}  // namespace
