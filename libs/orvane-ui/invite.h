// A pulsing highlight that invites the user to press a control: it pulses
// for at most 30 seconds after the editor window is built and stops for good
// once the current preset is a sound of the product's randomiser. Under it
// the control keeps the ordinary push-button hover and press look.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "quillframe-core/control_id.h"
#include "quillframe/widget.h"

namespace quillframe::editor {
class EditorState;
}

namespace orvane_ui::invite {

class Invite final : public quillframe::widget::EditorWidget {
 public:
  Invite(std::uint8_t r, std::uint8_t g, std::uint8_t b) : r(r), g(g), b(b) {}

  bool update(const quillframe::editor::EditorState& state) override;
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

  std::optional<double> start;  // ms, the state's time at the first update
  float pulse = 0;              // highlight strength 0..1
  bool finished = false;
  std::uint8_t r, g, b;
};

// The comment prefix of the product randomiser's sounds.
inline constexpr char kRandomPrefix[] = "Random ";
inline constexpr double kLifetimeMs = 30000;
inline constexpr double kPeriodMs = 1600;

// Puts a new invitation on each listed control, replacing any widget factory
// it had. `rgb` holds red in its lowest byte, then green, then blue.
void install(quillframe::editor::EditorState& state, std::span<const quillframe_core::layout::ControlId> controls,
             std::uint32_t rgb);

}  // namespace orvane_ui::invite
