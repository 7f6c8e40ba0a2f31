// The editor's window side, one per open editor window: the compositor with
// one widget per faceplate control, the gesture recognizer, the stack of modal
// panels, the tooltip and the widgets that read the editor state. It turns
// gestures into binding calls, the model's requests into panels, pages and
// preset operations, and every change of the state into damage. The state
// (EditorState) outlives it; every call takes the state it works on.
// Main thread only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-core/compositor.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/gesture.h"
#include "quillframe-core/input.h"
#include "quillframe-core/raster.h"
#include "quillframe-core/widget_state.h"
#include "quillframe/editor_state.h"
#include "quillframe/lettering.h"
#include "quillframe/panel.h"
#include "quillframe/theme.h"
#include "quillframe/widget.h"

namespace quillframe::editor {

using quillframe_core::geom::IRect;
using quillframe_core::geom::Rect;
using quillframe_core::input::RawEvent;
using quillframe_core::raster::RasterSource;

using SharedPanel = panel::PanelCell;
using SharedEditorWidget = quillframe_base::Shared<std::unique_ptr<widget::EditorWidget>>;

inline constexpr double kDoubleClickMs = 400.0;
inline constexpr double kHoverDelayMs = 500.0;
inline constexpr float kDragThreshold = 3.0f;  // logical pixels
inline constexpr double kStatusMs = 1500.0;    // how long a status text shows

// Where the save-as dialog goes on a faceplate of this size: 520 x 320 (less
// where the faceplate is smaller than that plus 8 on each side), centred.
Rect save_as_rect(const quillframe_core::geom::Size& layout_size);

class EditorView {
 public:
  // The tooltip on screen: its text, the control it describes, and the device
  // scale it was measured at.
  struct TipShown {
    std::string text;
    ControlId control;
    float scale;
  };

  // Skips the event log accumulated while no view was open, builds one widget
  // per control (the product's factories first, then the framework's own by
  // kind), and takes the shown pages from the state. Stops when a canvas
  // control has no factory.
  EditorView(EditorState& state, std::unique_ptr<RasterSource> raster);
  EditorView(EditorView&&) = default;
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;
  EditorView& operator=(EditorView&&) = delete;

  // The window is closing: the view stops reading the state's event log
  // (dropping the view does the same).
  void detach(EditorState& state);

  // Periodic work at time `now` (ms): hover holds, file results, the top
  // panel's poll, the status text's expiry, host values, telemetry, sync.
  void tick(EditorState& state, double now);
  // One raw input event from the window.
  void handle(EditorState& state, const RawEvent& event);
  // Repaints the damage into `pixmap` (the compositor's frame size) and
  // returns the rectangles drawn.
  // Changes nothing in the state.
  const std::vector<IRect>& render(const EditorState& state, quillframe_core::paint::Pixmap& pixmap);
  // The mouse cursor for where the pointer is.
  quillframe_core::cursor::CursorShape cursor(const EditorState& state);
  // The top panel takes typed text.
  bool takes_text() const;
  // Abandons any gesture (the window closes or loses its grab).
  void cancel(EditorState& state);
  void set_badge(std::optional<std::string> text);
  void set_scale(float scale);

  // Steps the calls above are made of.
  void dispatch(EditorState& state);
  // Turns what changed in the state since the last sync into damage; reads
  // the state only.
  void sync(const EditorState& state);
  void sync_pages(const EditorState& state);
  void show_tip(const Layout& layout);

  // The panel stack.
  void open_panel(EditorState& state, std::unique_ptr<panel::Panel> panel);
  void push_panel(std::unique_ptr<panel::Panel> panel);
  void close_panel();
  void apply_reply(const Layout& layout, const SharedPanel& panel, const Rect& old_rect, panel::Reply reply);
  void show_panels();
  void open_save_as(EditorState& state);
  std::optional<Rect> top_panel_rect() const;

  // What the window asks besides.
  bool has_panel() const { return !stack_.empty(); }
  std::size_t panel_count() const { return stack_.size(); }
  std::pair<std::uint32_t, std::uint32_t> frame_size() const { return compositor_.frame_size(); }
  bool damage_pending() const { return !compositor_.damage_list().empty(); }
  const quillframe_core::compositor::Compositor& compositor() const { return compositor_; }
  const std::optional<TipShown>& tip() const { return tip_; }
  const std::optional<std::string>& status() const { return status_; }
  bool synced() const { return synced_; }

  friend std::ostream& operator<<(std::ostream& os, const EditorView& view);

 private:
  std::vector<std::unique_ptr<quillframe_core::widget::Widget>> build_widgets(EditorState& state);
  std::optional<ControlId> pressed_control() const;
  void drop_tip();
  void damage_rect(const Rect& rect);
  void pop_top();
  void route_to_panel(EditorState& state, const RawEvent& event);

  quillframe_core::gesture::GestureRecognizer gestures_;
  // Filled while the compositor's widgets are built, so declared before it.
  std::vector<std::pair<ControlId, SharedEditorWidget>> editor_widgets_;
  quillframe_core::compositor::Compositor compositor_;
  std::vector<quillframe_core::widget::WidgetState> states_;
  quillframe_core::gesture::Gestures queue_;
  std::vector<SharedPanel> stack_;
  std::optional<TipShown> tip_;
  std::optional<std::string> status_;
  double status_until_ = 0;
  std::unique_ptr<RasterSource> raster_;
  tooltip::Lettering lettering_;
  ViewCursor log_cursor_;  // this view's place in the state's event log
  std::uint64_t pages_seen_ = 0;  // the state's page changes applied
  std::uint64_t theme_seen_ = 0;  // the state's theme changes applied
  bool opaque_panels_ = true;     // the theme's panel fill is opaque
  double now_ = 0;
  struct Shown {
    std::optional<ControlId> hover, pressed, focus;
  } shown_;
  std::optional<ControlId> tip_request_;
  std::optional<ControlId> tip_pin_;
  bool tip_dismissed_ = false;
  bool synced_ = false;
  bool seeded_ = false;
};

}  // namespace quillframe::editor
