// What the compositor draws above the faceplate and its widgets: panels and
// the tooltip.
#pragma once

#include <optional>

#include "quillframe-core/geometry.h"
#include "quillframe-core/pixmap.h"

namespace quillframe_core::compositor {

class Overlay {
 public:
  virtual ~Overlay() = default;
  // The logical area the overlay draws in; damaged when it comes or goes.
  virtual geom::Rect rect() const = 0;
  // May draw anywhere in the target; only the damage reaches the window.
  virtual void draw(paint::Pixmap& target, const paint::Transform& transform) = 0;
  // A logical area covered completely with opaque pixels: controls under it
  // are not damaged.
  virtual std::optional<geom::Rect> opaque() const { return std::nullopt; }
};

}  // namespace quillframe_core::compositor
