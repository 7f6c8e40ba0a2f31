// The synthesizer as a product of the plug-in frame: its descriptor texts,
// parameter table, factory presets, engine, editor state and user preset
// store.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "brontalune/engine/bridge.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/src/factory.h"
#include "quillframe-base/result.h"
#include "quillframe-bridge/link.h"
#include "quillframe-model/param.h"
#include "quillframe-model/preset.h"
#include "quillframe/editor_state.h"
#include "quillframe/editor_view.h"
#include "quillframe/plugin_ui.h"
#include "quillframe/store.h"

namespace brontalune_plugin {

// The build this library was made from; it rides on the editor's version badge.
std::string_view build_id();

struct BrontalunePlugin {
  static constexpr std::string_view ID = "labs.orvane.brontalune";
  static constexpr std::string_view NAME = "Brontalune";
  static constexpr std::string_view VENDOR = "Orvane Labs";
  static constexpr std::string_view VERSION = "0.1.7";
  static constexpr std::array<std::string_view, 3> FEATURES = {"instrument", "synthesizer", "stereo"};
  // Words of the engine's display frame.
  static constexpr std::size_t FRAME_WORDS = brontalune_engine::bridge::CurveFrame::kWords;
  static inline const std::string_view BUILD = build_id();

  static std::span<const quillframe_model::param::ParamSpec> params() { return brontalune::PARAMS; }
  static std::span<const quillframe_model::preset::FactoryPreset> factory() { return brontalune::FACTORY; }

  using Engine = brontalune_engine::bridge::BrontaluneEngine;
  // Refuses a sample rate the engine cannot run at.
  static quillframe_base::Result<Engine> engine(float sample_rate) { return Engine::create(sample_rate); }

  using Editor = quillframe::editor::EditorState;
  // The editor state around the editor end of the link: the faceplate's
  // bindings, the randomiser and the product identity.
  static Editor state(std::unique_ptr<quillframe_bridge::link::EngineLink> link);

  // The per-user preset folder, or null when no data directory is known (the
  // frame then keeps user presets in memory).
  static std::unique_ptr<quillframe::presets::PresetStore> preset_store();

  // The editor window: the framework's view over the product's state, and
  // the product's editor description, whose faceplate the window shows.
  using View = quillframe::editor::EditorView;
  static const quillframe::plugin::PluginUi& ui();
};

}  // namespace brontalune_plugin
