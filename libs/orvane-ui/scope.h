// The oscilloscope: a fixed window of the newest samples of the editor's
// scope ring, started at its first rising zero crossing, refreshed at most
// once per interval and only when the shown samples change, and drawn as a
// glowing trace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "orvane-ui/trace.h"
#include "quillframe-base/cell.h"
#include "quillframe/widget.h"

namespace orvane_ui::scope {

using Rgba = std::array<std::uint8_t, 4>;

struct Guide {
  float level;
  Rgba colour;
};

class Scope final : public quillframe::widget::EditorWidget {
 public:
  bool update(const quillframe::editor::EditorState& state) override;
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect,
            const quillframe_core::paint::Transform& transform,
            const quillframe_core::widget::WidgetState& state) override;

  std::optional<std::uint64_t> taken;  // the scope_reads value last taken in
  std::optional<double> accepted_at;   // ms, the last update that changed the samples
  std::vector<Guide> guides;
  std::size_t n = 384;
  std::size_t stride = 4;
  double interval_ms = 30;
  trace::TraceStyle style;
  float range = 1;  // the sample value at the top edge
  float fraction = 0.25f;  // of the window searched for the trigger
  bool centre_line = false;
  Rgba centre_colour{};
  std::vector<float> shown;
  std::vector<float> window;  // scratch
  // Taken for the length of one draw.
  std::unique_ptr<quillframe_base::Cell<trace::Trace>> trace = std::make_unique<quillframe_base::Cell<trace::Trace>>();
};

// The first i in 1 ..= min(count - 1, limit) with values[i - 1] <= 0 and
// values[i] > 0.
std::optional<std::size_t> first_rising_cross(std::span<const float> values, std::size_t count, std::size_t limit);
// limit = floor(count x fraction) (0 for negative); 0 for a limit of 0, else
// the first rising crossing within the limit, or the limit itself.
std::size_t trigger(std::span<const float> values, std::size_t count, float fraction);
// The n samples ending at the newest, one every `stride`; empty when they do
// not fit in `count`.
void window(std::span<const float> source, std::size_t count, std::size_t n, std::size_t stride,
            std::vector<float>& out);

}  // namespace orvane_ui::scope
