// Turns raw pointer, wheel, key and drop input into gestures on faceplate
// controls. It knows the layout and the shown pages, nothing of what a control
// does.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-core/control_event.h"
#include "quillframe-core/control_id.h"
#include "quillframe-core/input.h"
#include "quillframe-core/layout.h"

namespace quillframe_core::gesture {

// Gestures in the order they happened, each with the control it goes to.
using Gestures = std::vector<std::pair<layout::ControlId, ControlEvent>>;

struct LastClick {
  double time_ms;  // of the release that ended the click
  layout::ControlId control;
  std::uint8_t count;
};

namespace pointer {
struct Idle {};
// A non-left press, or any press over no control (whose release is swallowed).
struct OtherPress {
  input::PointerButton button;
  std::optional<layout::ControlId> control;
};
struct LeftPress {
  layout::ControlId control;
  geom::Point pos;
  double time_ms;
};
struct Dragging {
  layout::ControlId control;
  geom::Point last;  // position of the last drag step
};
}  // namespace pointer

using PointerState = std::variant<pointer::Idle, pointer::OtherPress, pointer::LeftPress, pointer::Dragging>;

// Built by the editor view with these initial values.
struct GestureRecognizer {
  std::optional<double> hover_since;
  std::optional<LastClick> last_click;
  std::vector<std::uint16_t> shown;
  PointerState state = pointer::Idle{};
  double double_click_ms = 400.0;  // from a click's release to the next press
  double hover_delay_ms = 500.0;
  float drag_threshold = 3.0f;  // logical pixels, exceeded strictly
  std::optional<layout::ControlId> hover;
  std::optional<layout::ControlId> focus;

  void handle(const layout::Layout& layout, const input::RawEvent& event, Gestures& out);
  // Emits the hover hold once the pointer has rested for the hover delay.
  void tick(double now_ms, Gestures& out);
  // Abandons a drag (before a modal panel opens).
  void cancel(Gestures& out);
  void set_hover(std::optional<layout::ControlId> control, double now_ms, Gestures& out);
  // Drops hover and focus silently when their controls are hidden now.
  void set_shown_pages(const layout::Layout& layout, layout::ShownPages pages);

 private:
  std::optional<layout::ControlId> under(const layout::Layout& layout, geom::Point p) const {
    return layout.hit_test_shown(shown, p.x, p.y);
  }
  void release(const layout::Layout& layout, const input::raw::Release& r, double time, Gestures& out);
  void move(const layout::Layout& layout, const input::raw::Move& m, double time, Gestures& out);
};

}  // namespace quillframe_core::gesture
