// One editor state with its view, for a host that wants a single object that
// owns both.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "quillframe/editor_state.h"
#include "quillframe/editor_view.h"

namespace quillframe::editor {

class Editor {
 public:
  // Takes the state and builds its view over the faceplate images.
  Editor(EditorState state, std::unique_ptr<RasterSource> raster);
  Editor(Editor&&) = default;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  Editor& operator=(Editor&&) = delete;

  void tick(double now) { view_.tick(state_, now); }
  void handle(const RawEvent& event) { view_.handle(state_, event); }
  const std::vector<IRect>& render(quillframe_core::paint::Pixmap& pixmap) { return view_.render(state_, pixmap); }
  quillframe_core::cursor::CursorShape cursor() { return view_.cursor(state_); }
  bool takes_text() const { return view_.takes_text(); }
  std::optional<Rect> top_panel_rect() const { return view_.top_panel_rect(); }
  void open_panel(std::unique_ptr<panel::Panel> panel) { view_.open_panel(state_, std::move(panel)); }
  void close_panel() { view_.close_panel(); }
  void set_scale(float scale) { view_.set_scale(scale); }
  bool undo() { return state_.undo(); }
  bool redo() { return state_.redo(); }

  EditorState& state() { return state_; }
  const EditorState& state() const { return state_; }
  EditorView& view() { return view_; }
  const EditorView& view() const { return view_; }

 private:
  EditorState state_;
  EditorView view_;
};

}  // namespace quillframe::editor
