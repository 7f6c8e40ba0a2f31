// What the generic plug-in frame learns from a product, at compile time: its
// descriptor texts, parameter table, factory presets, engine, editor-state
// builder and default user preset store.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-bridge/engine.h"
#include "quillframe-bridge/link.h"
#include "quillframe-model/controller.h"
#include "quillframe-model/param.h"
#include "quillframe-model/preset.h"
#include "quillframe/store.h"

namespace quillframe_clap {

// The editor's model side as the frame uses it on the main thread: the pump
// that takes host values in and sends editor edits out, the flag that asks for
// a host flush, the model's current values, the running product identity,
// the preset hand-over, and for the plug-in state: host changes of a whole
// value set and the editor's own key/value pairs.
template <class S>
concept EditorStateOf = requires(S& s, std::unique_ptr<quillframe::presets::PresetStore> store,
                                 std::span<const quillframe_model::preset::FactoryPreset> factory,
                                 const std::vector<std::pair<std::string, std::string>>& pairs) {
  s.pump();
  s.handle_host(quillframe_model::controller::HostChange{});
  { s.ui_state() } -> std::convertible_to<std::vector<std::pair<std::string, std::string>>>;
  s.restore_ui_state(pairs);
  { s.take_host_flush() } -> std::convertible_to<bool>;
  { s.model().values() } -> std::convertible_to<std::span<const float>>;
  s.presets().app = quillframe_model::preset::AppVersion{};
  s.set_presets(std::move(store), factory);
};

// A product: the texts of its descriptor (ID also begins every line the frame
// prints to standard error), BUILD naming the build, the parameter table, the
// factory presets, FRAME_WORDS (the engine's display frame size), the engine
// type and its factory (which may refuse a sample rate), the editor-state
// builder over the editor end of the link, and preset_store: the user preset
// store, or null when there is none.
template <class P>
concept QuillframePlugin =
    requires(std::unique_ptr<quillframe_bridge::link::EngineLink> link, float sample_rate) {
      { P::ID } -> std::convertible_to<std::string_view>;
      { P::NAME } -> std::convertible_to<std::string_view>;
      { P::VENDOR } -> std::convertible_to<std::string_view>;
      { P::VERSION } -> std::convertible_to<std::string_view>;
      { P::BUILD } -> std::convertible_to<std::string_view>;
      { P::FEATURES } -> std::convertible_to<std::span<const std::string_view>>;
      { P::FRAME_WORDS } -> std::convertible_to<std::size_t>;
      { P::params() } -> std::convertible_to<std::span<const quillframe_model::param::ParamSpec>>;
      { P::factory() } -> std::convertible_to<std::span<const quillframe_model::preset::FactoryPreset>>;
      typename P::Engine;
      { P::engine(sample_rate) } -> std::same_as<quillframe_base::Result<typename P::Engine>>;
      typename P::Editor;
      { P::state(std::move(link)) } -> std::same_as<typename P::Editor>;
      { P::preset_store() } -> std::same_as<std::unique_ptr<quillframe::presets::PresetStore>>;
    } && quillframe_bridge::engine::Engine<typename P::Engine> && EditorStateOf<typename P::Editor>;

}  // namespace quillframe_clap
