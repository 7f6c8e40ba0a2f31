// A product with an editor window, built as a plug-in file the gui tests
// load through the test host: the framework's editor state over a small
// faceplate, and a stand-in editor view that records what the window hands
// it and keeps the pixel map it drew.
#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "quillframe-bridge/engine.h"
#include "quillframe-clap/entry.h"
#include "quillframe-host-native/tests/stand_in_view.h"
#include "quillframe/plugin_ui.h"
#include "quillframe/tests/editor_fixture.h"

namespace gui_product {

// An engine that ignores notes, parameters and transport, and writes silence by zeroing every
// sample of every channel.
struct Engine : quillframe_bridge::engine::EngineDefaults {
  void note(const quillframe_bridge::note::NoteEvent&) {}
  void set_param(std::uint32_t, float) {}
  void transport(const quillframe_bridge::transport::Transport&) {}
  void process(quillframe_bridge::engine::Channels channels) {
    for (auto c : channels)
      for (float& s : c) s = 0.0f;
  }
  void reset() {}
  void values(quillframe_bridge::engine::ValueSink) {}
  void prepare_load() {}
};

// Builds the editor state from the shared test layout, specs and bindings over the given link.
// Both Product::state and the ui record use it.
quillframe::editor::EditorState make_state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
  return quillframe::editor::EditorState(quillframe::test::kLayout, quillframe::test::kSpecs,
                                         quillframe::test::bindings(), std::move(link));
}

struct Product {
  static constexpr std::string_view ID = "labs.orvane.gui-product";
  static constexpr std::string_view NAME = "Gui Product";
  static constexpr std::string_view VENDOR = "Orvane Labs";
  static constexpr std::string_view VERSION = "0.0.9";
  static constexpr std::string_view BUILD = "test";
  static constexpr std::array<std::string_view, 1> FEATURES = {"instrument"};
  // FRAME_WORDS is also passed into the ui record below.
  static constexpr std::size_t FRAME_WORDS = 8;

  static std::span<const quillframe_model::param::ParamSpec> params() { return quillframe::test::kSpecs; }
  // No factory presets: an empty span.
  static std::span<const quillframe_model::preset::FactoryPreset> factory() { return {}; }

  using Engine = gui_product::Engine;
  // Ignores its float argument and always succeeds.
  static quillframe_base::Result<Engine> engine(float) { return Engine{}; }

  using Editor = quillframe::editor::EditorState;
  static Editor state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) { return make_state(std::move(link)); }
  // Returns a null preset store.
  static std::unique_ptr<quillframe::presets::PresetStore> preset_store() { return nullptr; }

  using View = quillframe_host_native::testing::StandInView;
  // A function-local static, so the record is built once, on the first call, and every later call
  // returns the same object.
  static const quillframe::plugin::PluginUi& ui() {
    static const quillframe::plugin::PluginUi record{VENDOR,
                                                     NAME,
                                                     VERSION,
                                                     "gui-product",
                                                     params(),
                                                     factory(),
                                                     quillframe_host_native::testing::kBlankFaceplate,
                                                     &make_state,
                                                     FRAME_WORDS,
                                                     ID,
                                                     {"instrument", nullptr, nullptr}};
    return record;
  }
};
// A compile-time check that Product meets the plug-in concept; a missing or mistyped member fails
// the build here.
static_assert(quillframe_clap::QuillframePlugin<Product>);
// The same kind of check for the editor-window concept, which the gui extension needs.
static_assert(quillframe_clap::WithEditorWindow<Product>);

using Holder = quillframe_clap::entry::Holder<Product>;

}  // namespace gui_product

extern "C" {

// The exported entry symbol that the test host loads. Its init, deinit and get_factory come from
// Holder<Product>.
__attribute__((visibility("default"))) extern const quillframe_clap::abi::PluginEntry clap_entry = {
    quillframe_clap::abi::kVersion, &gui_product::Holder::init, &gui_product::Holder::deinit,
    &gui_product::Holder::get_factory};

// What the stand-in view saw, on the calling thread.
__attribute__((visibility("default"))) quillframe_host_native::testing::ViewProbe* gui_product_probe() {
  // The tests fetch this pointer through the library's symbol table and reset the probe in SetUp.
  return &quillframe_host_native::testing::view_probe();
}
}
