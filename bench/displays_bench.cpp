// Drawing cost of the product's displays at zoom 1 and 2: the curve editor
// with its still layer restored from its copy and drawn anew, the
// oscilloscope, and one frame of every display on the faceplate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "brontalune/src/curve_editor.h"
#include "brontalune/src/curve_editor_draw.h"
#include "brontalune/src/displays.h"
#include "brontalune/src/state.h"
#include "orvane-ui/scope.h"
#include "quillframe/editor_state.h"

namespace {

using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

// An engine link that drops every event and load, so the editor state runs with no engine behind
// it.
class QuietLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

// Control ids of the displays BM_FaceplateDisplays builds, drawn in this order; the benchmarks
// below use 20 as the curve editor and 61 as the scope.
constexpr quillframe_core::layout::ControlId kDisplays[] = {20, 9, 10, 14, 15, 16, 17, 18, 19, 12, 5, 21, 66, 61};

struct Scene {
  quillframe::editor::EditorState state = brontalune::state(std::make_unique<QuietLink>());
  // Declared after state, which it reads; the dynamic_cast on a reference throws if binding 20 is
  // not an EditorBinding.
  brontalune::editor::SharedView view = dynamic_cast<brontalune::editor::EditorBinding&>(*state.controller().bindings[20]).view;
  Pixmap target;
  Transform transform;

  explicit Scene(float zoom)
      : target(*Pixmap::create(static_cast<std::uint32_t>(1120 * zoom), static_cast<std::uint32_t>(570 * zoom))),
        transform(Transform::from_scale(zoom, zoom)) {
    // Drops the registered widgets and installs only the displays, handing them the shared view.
    state.clear_widgets();
    brontalune::displays::install(state, view);
    target.fill({30, 31, 34, 255});
    state.edit_once_plain(75, 6);
    state.edit_once_plain(67, 0.3f);
    // Fills the live frame and the scope ring once, so the first build and draw already have data.
    new_frame(0);
    new_samples(0);
  }
  // A sounding voice with a spread stack; the curve moves with `k`.
  void new_frame(int k) {
    std::vector<float> f(1574, 0);
    f[0] = 1;
    f[2] = 0.5f;
    f[3] = 7;
    for (std::size_t i = 0; i < 7; ++i) f[4 + i] = static_cast<float>(i) / 7;
    for (std::size_t i = 0; i < 256; ++i) {
      // Each step of k moves the sine by 1% of a cycle, 2.56 of its 256 points, so every new frame
      // differs from the last.
      const float s = std::sin(2 * std::numbers::pi_v<float> * (static_cast<float>(i) / 256 + 0.01f * k));
      f[11 + i] = 0.8f * s;
      // Three 256-point tables start at words 11, 268 and 524 of the 1574-word frame.
      f[2 + 266 + i] = 0.7f * s;
      f[2 + 522 + i] = 0.9f * s;
    }
    f[2 + 265] = 1;
    state.live().frame = std::move(f);
    // Bumping the change count marks the frame as new.
    ++state.live().frame_changes;
  }
  void new_samples(int k) {
    auto& ring = *state.live().ring;
    // A sine with a 311-sample period, moved 37 samples along for each k.
    for (std::size_t i = 0; i < ring.size(); ++i)
      ring[i] = 0.7f * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(i + 37 * k) / 311);
    ++state.live().scope_reads;
  }
  std::unique_ptr<quillframe::widget::EditorWidget> build(quillframe_core::layout::ControlId id) {
    for (auto& [control, make] : state.widgets())
      if (control == id) return make(state);
    // Returns nullptr when no widget is registered for id.
    return nullptr;
  }
  const quillframe_core::geom::Rect& rect(quillframe_core::layout::ControlId id) const {
    // Indexes the layout's controls by the id itself.
    return state.layout().controls[id].rect;
  }
};

// `cached`: only the hover target changes, so the still layer comes from its
// copy; otherwise the selection changes and the still layer is drawn anew.
void curve_editor(benchmark::State& st, bool cached) {
  const float zoom = static_cast<float>(st.range(0));
  Scene s(zoom);
  auto ed = s.build(20);
  // An untimed update and draw first, so the still layer and its copy exist before timing starts.
  ed->update(s.state);
  ed->draw(s.target, s.rect(20), s.transform, {});
  // flip toggles every iteration, so the hover or selection always differs from the previous draw.
  bool flip = false;
  for (auto _ : st) {
    flip = !flip;
    {
      // The borrow ends with this block, before update and draw read the view.
      auto v = s.view->borrow_mut();
      if (cached) {
        v->hover = flip ? std::optional(brontalune::editor::Target::handle(2)) : std::nullopt;
      } else {
        v->selection = flip ? std::optional<std::uint64_t>(1) : std::nullopt;
      }
    }
    ed->update(s.state);
    ed->draw(s.target, s.rect(20), s.transform, {});
    benchmark::DoNotOptimize(s.target.data().data());
  }
}
void BM_CurveEditorStillCopied(benchmark::State& st) { curve_editor(st, true); }
void BM_CurveEditorStillDrawn(benchmark::State& st) { curve_editor(st, false); }
BENCHMARK(BM_CurveEditorStillCopied)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveEditorStillDrawn)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Scope(benchmark::State& st) {
  const float zoom = static_cast<float>(st.range(0));
  Scene s(zoom);
  auto scope = s.build(61);
  int k = 0;
  for (auto _ : st) {
    s.new_samples(++k);
    // The clock moves on by 40 with each new batch of samples.
    s.state.set_now(s.state.now() + 40);
    scope->update(s.state);
    scope->draw(s.target, s.rect(61), s.transform, {});
    benchmark::DoNotOptimize(s.target.data().data());
  }
}
BENCHMARK(BM_Scope)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One busy editor frame: a new display frame, new scope samples and moving
// meters; every display updates and draws.
void BM_FaceplateDisplays(benchmark::State& st) {
  const float zoom = static_cast<float>(st.range(0));
  Scene s(zoom);
  std::vector<std::unique_ptr<quillframe::widget::EditorWidget>> widgets;
  for (auto id : kDisplays) widgets.push_back(s.build(id));
  int k = 0;
  for (auto _ : st) {
    ++k;
    s.new_frame(k);
    s.new_samples(k);
    // The clock moves by 16 each frame, while values[0] steps from 0 down to -19 and values[6]
    // from 0 up to 0.99, so the meters keep moving.
    s.state.set_now(s.state.now() + 16);
    s.state.live().values[0] = -static_cast<float>(k % 20);
    s.state.live().values[6] = static_cast<float>(k % 100) / 100;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      widgets[i]->update(s.state);
      // widgets[i] was built from kDisplays[i], so it draws into that control's rectangle.
      widgets[i]->draw(s.target, s.rect(kDisplays[i]), s.transform, {});
    }
    benchmark::DoNotOptimize(s.target.data().data());
  }
}
BENCHMARK(BM_FaceplateDisplays)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
