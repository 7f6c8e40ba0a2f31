/*
 * Builds the editor for hosts from the product state over an engine link. editor_with and
 * open_editor add a user preset store, the factory presets and the faceplate raster, then wrap the
 * state in an Editor. web_state keeps the bare state and only adds the pulsing invitation on the
 * random control. Presets have to be set on the state before it is moved into the Editor.
 */
#include "brontalune/src/editor_entry.h"

#include <array>

#include "brontalune/src/factory.h"
#include "brontalune/src/faceplate.h"
#include "brontalune/src/state.h"
#include "orvane-ui/invite.h"
#include "quillframe/store_memory.h"

namespace brontalune {

std::unique_ptr<quillframe_core::raster::RasterSource> faceplate_raster() {
  return std::make_unique<quillframe_core::raster::EmbeddedRaster>(faceplate::FACEPLATE,
                                                                   quillframe_core::raster::kFaceplatePlaceholder);
}

quillframe::editor::Editor editor_with(std::unique_ptr<quillframe_bridge::link::EngineLink> link,
                                       std::unique_ptr<quillframe::presets::PresetStore> store) {
  quillframe::editor::EditorState s = state(std::move(link));
  s.set_presets(std::move(store), FACTORY);
  return quillframe::editor::Editor(std::move(s), faceplate_raster());
}

quillframe::editor::Editor open_editor(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
  return editor_with(std::move(link), std::make_unique<quillframe::presets::MemoryStore>());
}

quillframe::editor::EditorState web_state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
  quillframe::editor::EditorState s = state(std::move(link));
  // install takes a list of controls; here the list holds only the random button.
  const std::array<quillframe_core::layout::ControlId, 1> controls = {kRandomControl};
  orvane_ui::invite::install(s, controls, kInviteColour);
  return s;
}

}  // namespace brontalune
