// Throughput of the parameter text and position conversions over the whole
// table: what a host's value-to-text and text-to-value calls and a knob's
// drag cost per parameter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"

namespace {

using brontalune::PARAMS;

// Formats every parameter's default value; one item is one parameter.
void BM_ParamFormat(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& p : PARAMS) {
      std::string text = p.format(p.default_value);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(PARAMS.size()));
}
BENCHMARK(BM_ParamFormat);

void BM_ParamParse(benchmark::State& state) {
  // The texts are formatted before timing, so only parsing is timed, on the text each parameter
  // gives for its own default.
  std::vector<std::string> texts;
  for (const auto& p : PARAMS) texts.push_back(p.format(p.default_value));
  for (auto _ : state) {
    for (std::size_t i = 0; i < PARAMS.size(); ++i) {
      auto value = PARAMS[i].parse(texts[i]);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(PARAMS.size()));
}
BENCHMARK(BM_ParamParse);

void BM_ParamNormalize(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& p : PARAMS) {
      // Maps each default value to its normalized position.
      float n = p.normalize(p.default_value);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(PARAMS.size()));
}
BENCHMARK(BM_ParamNormalize);

void BM_ParamDenormalize(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& p : PARAMS) {
      // The same position, 0.37, is turned back into each parameter's own value range.
      float v = p.denormalize(0.37f);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(PARAMS.size()));
}
BENCHMARK(BM_ParamDenormalize);

}  // namespace
