/*
 * Defines the product's out-of-line members: the build id, the editor state, the per-user preset
 * folder and the editor description record. Both the editor state and the record go through
 * brontalune::state, and the record reuses the header's constants and tables.
 */
#include "brontalune/plugin/plugin.h"

#include "brontalune/src/faceplate.h"
#include "brontalune/src/state.h"
#include "quillframe-host-native/folder_store.h"

#ifndef BRONTALUNE_BUILD_ID
// A build that does not define the macro reports "dev".
#define BRONTALUNE_BUILD_ID "dev"
#endif

namespace brontalune_plugin {

std::string_view build_id() { return BRONTALUNE_BUILD_ID; }

quillframe::editor::EditorState BrontalunePlugin::state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
  return brontalune::state(std::move(link));
}

std::unique_ptr<quillframe::presets::PresetStore> BrontalunePlugin::preset_store() {
  auto store = quillframe_host_native::presets::DirStore::default_for(VENDOR, NAME);
  // When default_for yields nothing, null tells the frame to keep user presets in memory.
  if (!store) return nullptr;
  return std::make_unique<quillframe_host_native::presets::DirStore>(std::move(*store));
}

const quillframe::plugin::PluginUi& BrontalunePlugin::ui() {
  // Built once, on the first call, and returned by reference, so every caller shares one record.
  // Its feature list repeats the three FEATURES strings.
  static const quillframe::plugin::PluginUi record{VENDOR,
                                                   NAME,
                                                   VERSION,
                                                   "brontalune",
                                                   params(),
                                                   factory(),
                                                   brontalune::faceplate::FACEPLATE,
                                                   &brontalune::state,
                                                   FRAME_WORDS,
                                                   ID,
                                                   {"instrument", "synthesizer", "stereo"}};
  return record;
}

}  // namespace brontalune_plugin
