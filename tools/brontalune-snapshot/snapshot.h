// The editor's picture without a window or a host: the faceplate with every
// control's widget drawn at its binding's state, through the compositor, as
// the editor window presents it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/widget.h"
#include "quillframe/editor_state.h"

namespace brontalune::snapshot {

// The product's editor state at the parameters' defaults, over a link that
// carries nothing anywhere.
quillframe::editor::EditorState default_state();

// One widget per layout control: the widget the product registered for it
// (updated once from the state), else the core widget of its kind and skin.
std::vector<std::unique_ptr<quillframe_core::widget::Widget>> widgets(quillframe::editor::EditorState& state);

// The state of every control as its binding displays it, with the page tabs
// of the shown pages selected.
std::vector<quillframe_core::widget::WidgetState> widget_states(const quillframe::editor::EditorState& state);

// The whole picture at a zoom (device pixels per logical pixel), with the
// state's shown pages.
quillframe_core::paint::Pixmap picture(quillframe::editor::EditorState& state, float zoom);

// The faceplate and the shown pages' images alone, with no control drawn.
quillframe_core::paint::Pixmap plain(const quillframe::editor::EditorState& state, float zoom);

// Writes the pixels as an 8-bit RGBA PNG file.
quillframe_base::Status write_png(const quillframe_core::paint::Pixmap& pixels, const std::string& path);

}  // namespace brontalune::snapshot
