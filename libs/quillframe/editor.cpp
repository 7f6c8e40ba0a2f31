/*
 * Moves the state in, then builds the view over that stored state.
 */
#include "quillframe/editor.h"

namespace quillframe::editor {

Editor::Editor(EditorState state, std::unique_ptr<RasterSource> raster)
    : state_(std::move(state)), view_(state_, std::move(raster)) {}

}  // namespace quillframe::editor
