// The whole editor as the window shows it, drawn through the editor view: the
// faceplate, every widget and display, over the link and editor state the
// plug-in sets up, optionally after keys have played through the engine for a
// second so that the meters, the oscilloscope and the curve editor's live
// trace show what they would.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "brontalune/engine/bridge.h"
#include "quillframe-bridge/native.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/editor_state.h"
#include "quillframe/editor_view.h"

namespace brontalune::snapshot {

inline constexpr double kSampleRate = 48000;
inline constexpr double kTickMs = 16;        // the window's timer
inline constexpr double kPlayMs = 1000;      // how long --notes play
inline constexpr float kNoteVelocity = 0.8f;

class LiveEditor {
 public:
  // The product's state at the defaults over a plug-in link, with an empty
  // user store and the factory presets, and the engine at the other end.
  LiveEditor();

  // Plays the keys together for kPlayMs through the engine, ticking the view
  // every kTickMs as the window would. The engine starts from the state's
  // current values.
  void play(std::span<const std::uint8_t> keys);
  // Opens the preset browser over the faceplate, as its button does.
  void open_browser();
  // The editor's picture at a zoom, rendered by its view.
  quillframe_core::paint::Pixmap picture(float zoom);

  quillframe::editor::EditorState& state() { return state_; }

 private:
  std::unique_ptr<quillframe_bridge::native::EngineEnd> end_;
  quillframe::editor::EditorState state_;
  brontalune_engine::bridge::BrontaluneEngine engine_;
  quillframe::editor::EditorView& view();

  std::unique_ptr<quillframe::editor::EditorView> view_;
  double now_ = 0;
};

}  // namespace brontalune::snapshot
