// Editor preset operations that are not members of the editor state.
#pragma once

#include "quillframe-core/input.h"
#include "quillframe/editor_state.h"

namespace quillframe::editor::presets {

// Imports the dropped files whose names end in ".preset" or ".presetbank"
// (any case), in order, so the status ends with the last file's outcome.
// Host items go to the preset io. True when the drop was taken.
bool import_drop(EditorState& state, const quillframe_core::input::DropPayload& payload);

}  // namespace quillframe::editor::presets
