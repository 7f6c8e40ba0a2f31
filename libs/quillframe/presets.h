// Editor preset operations that are not members of the editor state.
#pragma once

#include <memory>

#include "quillframe-core/input.h"
#include "quillframe/editor_state.h"

namespace quillframe::browser {
class PresetBrowser;
}

namespace quillframe::editor::presets {

// Imports the dropped files whose names end in ".preset" or ".presetbank"
// (any case), in order, so the status ends with the last file's outcome.
// Host items go to the preset io. True when the drop was taken.
bool import_drop(EditorState& state, const quillframe_core::input::DropPayload& payload);

// Where the preset browser opens: at most 520 by 320 and 8 pixels clear of
// every edge of the faceplate, centred on whole pixels.
quillframe_core::geom::Rect browser_rect(const EditorState& state);

// The preset browser at browser_rect over a SharedStore of the state's store
// and its factory list; none without a user store.
std::unique_ptr<browser::PresetBrowser> browser_for(const EditorState& state);

}  // namespace quillframe::editor::presets
