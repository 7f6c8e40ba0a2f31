// Cost of one editor tick plus the render that follows it: an idle editor
// (nothing changed, so nothing is drawn), and one whose scope and meter move
// with a sound that changes level every block, at zoom 1 and 2.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "quillframe-bridge/native.h"
#include "quillframe-model/binding_knob.h"
#include "quillframe-model/binding_unbound.h"
#include "quillframe/editor_state.h"
#include "quillframe/editor_view.h"

namespace {

using namespace quillframe_core;
namespace bridge = quillframe_bridge;

class Flat final : public raster::RasterSource {
 public:
  geom::Size size() const override { return {1120, 570}; }
  const paint::Pixmap& faceplate(float scale) override {
    if (!pixmap_ || scale != scale_) {
      pixmap_ = paint::Pixmap::create(static_cast<std::uint32_t>(1120 * scale), static_cast<std::uint32_t>(570 * scale));
      pixmap_->fill({40, 40, 44, 255});
      scale_ = scale;
    }
    return *pixmap_;
  }

 private:
  std::optional<paint::Pixmap> pixmap_;
  float scale_ = 0;
};

constexpr std::size_t kKnobs = 113;
constexpr std::size_t kControls = kKnobs + 2;

// 113 knobs over 113 parameters, a scope and a stereo meter.
struct Scene {
  std::vector<layout::Control> controls;
  std::vector<quillframe_model::param::ParamSpec> specs;
  layout::Layout layout;
  Scene() {
    for (std::uint16_t i = 0; i < kKnobs; ++i) {
      layout::Control c;
      c.rect = {10.0f + static_cast<float>(i % 19) * 55, 120.0f + static_cast<float>(i / 19) * 72, 48, 48};
      c.kind = layout::ControlKind::Knob;
      c.name = "knob";
      c.id = i;
      controls.push_back(c);
      quillframe_model::param::ParamSpec s;
      s.name = "Level";
      s.min = 0;
      s.max = 1;
      s.default_value = 0.5f;
      specs.push_back(s.with_id(i));
    }
    controls.push_back({{10, 10, 400, 100}, "scope", nullptr, layout::ControlKind::Scope, kKnobs, std::nullopt});
    controls.push_back({{1080, 10, 24, 100}, "out", nullptr, layout::ControlKind::Meter, kKnobs + 1, std::nullopt});
    layout = {controls, {}, {1120, 570}};
  }
};

// A 220 Hz tone whose level steps every block, so the meter keeps moving.
struct Tone : bridge::engine::EngineDefaults {
  double phase = 0;
  float amplitude = 0.5f;
  int block = 0;
  void note(const bridge::note::NoteEvent&) {}
  void set_param(std::uint32_t, float) {}
  void transport(const bridge::transport::Transport&) {}
  void process(bridge::engine::Channels channels) {
    amplitude = 0.2f + 0.6f * static_cast<float>(block++ % 8) / 8;
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
      const float v = amplitude * static_cast<float>(std::sin(phase));
      phase += 2 * std::numbers::pi * 220.0 / 48000.0;
      for (auto ch : channels) ch[i] = v;
    }
  }
  void reset() {}
  void values(bridge::engine::ValueSink) {}
};

void tick(benchmark::State& bench, bool moving) {
  Scene scene;
  std::vector<float> defaults(scene.specs.size(), 0.5f);
  auto ends = bridge::native::bridge_with_frame(defaults, 1024, 16);
  auto engine_end = std::move(ends.second);
  std::vector<std::unique_ptr<quillframe_model::binding::Binding>> bindings;
  for (std::uint32_t i = 0; i < kKnobs; ++i) bindings.push_back(std::make_unique<quillframe_model::binding::ParamKnob>(i));
  bindings.push_back(std::make_unique<quillframe_model::binding::Unbound>());
  bindings.push_back(std::make_unique<quillframe_model::binding::Unbound>());
  quillframe::editor::EditorState state(scene.layout, scene.specs, std::move(bindings),
                                        std::make_unique<bridge::native::UiLink>(std::move(ends.first)));
  quillframe::editor::EditorView view(state, std::make_unique<Flat>());
  view.set_scale(static_cast<float>(bench.range(0)));
  const auto [w, h] = view.frame_size();
  auto pixmap = paint::Pixmap::create(w, h).value();
  view.render(state, pixmap);

  Tone tone;
  std::vector<float> left(800), right(800);  // one 16 ms tick of 48 kHz audio
  double now = 0;
  std::size_t drawn = 0;
  for (auto _ : bench) {
    if (moving) {
      std::span<float> chans[] = {left, right};
      tone.process(chans);
      engine_end.tap().write_block(tone, chans);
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
