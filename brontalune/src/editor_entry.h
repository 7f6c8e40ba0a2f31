// The product's editor for hosts other than the plug-in: the editor state of
// `brontalune::state` bundled with its view, and the state with the
// invitation on the random button.
#pragma once

#include <memory>

#include "brontalune/art/palette.h"
#include "brontalune/src/faceplate.h"
#include "quillframe-bridge/link.h"
#include "quillframe-core/raster.h"
#include "quillframe/editor.h"
#include "quillframe/editor_state.h"
#include "quillframe/store.h"

namespace brontalune {

// The random button, on which the web editor's invitation pulses.
inline constexpr quillframe_core::layout::ControlId kRandomControl = faceplate::control("random");
// The live teal, red in the lowest byte.
inline constexpr std::uint32_t kInviteColour =
    std::uint32_t{palette::LIVE.r} | (std::uint32_t{palette::LIVE.g} << 8) | (std::uint32_t{palette::LIVE.b} << 16);

// The faceplate image source: the embedded faceplate with an empty cache
// over the placeholder colour.
std::unique_ptr<quillframe_core::raster::RasterSource> faceplate_raster();

// The state over the link with `store` as the user store and the factory
// presets, and its view over the faceplate.
quillframe::editor::Editor editor_with(std::unique_ptr<quillframe_bridge::link::EngineLink> link,
                                       std::unique_ptr<quillframe::presets::PresetStore> store);
// As editor_with, over an empty in-memory store.
quillframe::editor::Editor open_editor(std::unique_ptr<quillframe_bridge::link::EngineLink> link);
// The plug-in's state with the invitation installed on the random button.
quillframe::editor::EditorState web_state(std::unique_ptr<quillframe_bridge::link::EngineLink> link);

}  // namespace brontalune
