// Repaint cost of the compositor: a whole faceplate of vector widgets, and one
// control's rectangle, at zoom 1 and 2.
#include <benchmark/benchmark.h>

#include <vector>

#include "quillframe-core/compositor.h"

namespace {

using namespace quillframe_core;

// A plain faceplate raster: 1120 by 570 times the requested scale, filled with one dark grey and
// rebuilt only when the scale changes, so scale 2 gives 2240 by 1140.
class Flat : public raster::RasterSource {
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

// 115 controls: rows of knobs, faders and lamps across the faceplate.
struct Scene {
  std::vector<layout::Control> controls;
  layout::Layout layout;
  Scene() {
    using K = layout::ControlKind;
    const K kinds[] = {K::Knob, K::Fader, K::Button, K::Knob, K::Selector};
    for (std::uint16_t i = 0; i < 115; ++i) {
      layout::Control c;
      // Twenty controls per row, 55 apart, with rows 90 apart, so 115 controls fill five full rows
      // and 15 of a sixth; control 47 sits at (395, 190).
      c.rect = {10.0f + static_cast<float>(i % 20) * 55, 10.0f + static_cast<float>(i / 20) * 90, 48, 62};
      // Kinds repeat every five controls.
      c.kind = kinds[i % 5];
      c.name = "c";
      c.id = i;
      controls.push_back(c);
    }
    layout = {controls, {}, {1120, 570}};
  }
};

void render(benchmark::State& state, bool whole) {
  Scene scene;
  compositor::Compositor comp(scene.layout);
  // range(0) is the zoom, 1 or 2.
  const float scale = static_cast<float>(state.range(0));
  comp.set_scale(scale);
  Flat face;
  std::vector<widget::WidgetState> states(115);
  for (std::size_t i = 0; i < states.size(); ++i) states[i].value = static_cast<float>(i % 10) / 10;
  auto target = paint::Pixmap::create(comp.frame_size().first, comp.frame_size().second).value();
  // One full render before timing, so the timed loop measures repaints of an already drawn frame.
  comp.render(target, face, states);
  for (auto _ : state) {
    if (whole) {
      comp.damage_all();
    } else {
      // Marks only control 0's rectangle for repaint.
      comp.damage_control(0);
    }
    benchmark::DoNotOptimize(comp.render(target, face, states).size());
  }
}

void BM_CompositorWholeFrame(benchmark::State& state) { render(state, true); }
void BM_CompositorOneControl(benchmark::State& state) { render(state, false); }
BENCHMARK(BM_CompositorWholeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositorOneControl)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
