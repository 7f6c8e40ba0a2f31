/*
 * Runs the plug-in's real editor state and link against a separate engine instance, so the editor
 * can be pictured as a window would show it. play copies the state's parameters into the engine
 * and strikes the keys. It then renders kPlayMs of audio in blocks of one kTickMs each, writes
 * every block to the link's tap and ticks the view after each, so telemetry reaches the displays.
 * The view is created lazily on first use. now_ is the clock that play and open_browser advance
 * and every tick reads.
 */
#include "live_editor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brontalune/plugin/plugin.h"
#include "brontalune/src/editor_entry.h"
#include "brontalune/src/factory.h"
#include "quillframe-base/check.h"
#include "quillframe-clap/clap.h"
#include "quillframe-clap/fpu.h"
#include "quillframe/browser.h"
#include "quillframe/presets.h"
#include "quillframe/store_memory.h"

namespace brontalune::snapshot {

namespace {

// The plug-in's own set-up of the link and the editor state.
quillframe::editor::EditorState state_over(std::unique_ptr<quillframe_bridge::native::EngineEnd>& end) {
  auto [state, engine_end] = quillframe_clap::new_editor<brontalune_plugin::BrontalunePlugin>();
  // LiveEditor owns the engine end; play writes blocks through its tap.
  end = std::make_unique<quillframe_bridge::native::EngineEnd>(std::move(engine_end));
  return std::move(state);
}

brontalune_engine::bridge::BrontaluneEngine engine() {
  auto made = brontalune_engine::bridge::BrontaluneEngine::create(static_cast<float>(kSampleRate));
  quillframe_base::check(made.ok(), "the engine runs at 48 kHz");
  return std::move(made).value();
}

}  // namespace

// end_ is declared before state_, so it already exists when state_over fills it in state_'s
// initializer.
LiveEditor::LiveEditor() : state_(state_over(end_)), engine_(engine()) {
  // Gives the state a user store, which open_browser's check requires.
  state_.set_presets(std::make_unique<quillframe::presets::MemoryStore>(), FACTORY);
}

quillframe::editor::EditorView& LiveEditor::view() {
  if (!view_) {
    view_ = std::make_unique<quillframe::editor::EditorView>(state_, faceplate_raster());
    view_->tick(state_, now_);  // the first tick reads the telemetry and syncs, as a window's does
  }
  return *view_;
}

void LiveEditor::open_browser() {
  auto browser = quillframe::editor::presets::browser_for(state_);
  quillframe_base::check(browser != nullptr, "the snapshot's state has a user store");
  view().open_panel(state_, std::move(browser));
  view_->tick(state_, now_ += kTickMs);  // the browser's first poll and update
}

void LiveEditor::play(std::span<const std::uint8_t> keys) {
  const quillframe_clap::fpu::DenormalsOff flush;  // as the plug-in's process calls do
  // Copies every model value into the engine before reset, so edits made before play are heard.
  for (std::uint32_t i = 0; i < state_.model().size(); ++i) engine_.set_param(i, state_.model().value(i));
  engine_.reset();
  // All keys start together, before any audio is processed.
  for (const std::uint8_t key : keys) engine_.note(quillframe_bridge::note::NoteEvent::NoteOn{0, key, kNoteVelocity});

  // Makes sure view_ exists, since the ticks below use it directly.
  view();
  // At 48 kHz, per_tick is 768 samples and total is 48000 samples: 62 full blocks and a last one
  // of 384.
  const auto per_tick = static_cast<std::size_t>(std::lround(kSampleRate * kTickMs / 1000));
  const auto total = static_cast<std::size_t>(std::lround(kSampleRate * kPlayMs / 1000));
  std::vector<float> left(per_tick), right(per_tick);
  view_->tick(state_, now_);
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min(per_tick, total - done);
    const std::span<float> channels[2] = {std::span<float>(left).first(n), std::span<float>(right).first(n)};
    engine_.process(channels);
    // Passes the processed block to the link's tap, the path by which meters and the scope get
    // their data.
    end_->tap().write_block(engine_, channels);
    done += n;
    // A partial block advances the clock proportionally: 384 of 768 samples adds 8 ms, bringing
    // the clock to 1000 ms.
    now_ += kTickMs * static_cast<double>(n) / static_cast<double>(per_tick);
    view_->tick(state_, now_);
  }
}

quillframe_core::paint::Pixmap LiveEditor::picture(float zoom) {
  // The scale is set first so that frame_size reflects the zoom.
  view().set_scale(zoom);
  const auto [w, h] = view_->frame_size();
  auto target = quillframe_core::paint::Pixmap::create(w, h);
  quillframe_base::check(target.has_value(), "the picture is too large to draw");
  view_->render(state_, *target);
  return std::move(*target);
}

}  // namespace brontalune::snapshot
