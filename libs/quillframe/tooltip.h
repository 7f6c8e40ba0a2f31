// The tooltip: a small rounded box of text placed below (or, where there is
// no room, above) the control it describes, kept inside the frame. The editor
// view shows it as the compositor's top overlay.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "quillframe-core/geometry.h"
#include "quillframe-core/overlay.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/lettering.h"

namespace quillframe::tooltip {

class Tip final : public quillframe_core::compositor::Overlay {
 public:
  // Placed near `anchor` inside a frame of frame_w x frame_h logical pixels;
  // `scale` is the device scale the text is measured at.
  Tip(std::string text, quillframe_core::geom::Rect anchor, const Lettering& lettering, float frame_w, float frame_h,
      float scale);

  quillframe_core::geom::Rect rect() const override { return rect_; }
  // A rounded box in the theme's fill and outline with the text in the
  // theme's text colour.
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::paint::Transform& transform) override;

  const std::string& text() const { return text_; }
  // Start of the text's baseline.
  quillframe_core::geom::Point origin() const { return origin_; }

 private:
  std::string text_;
  std::shared_ptr<const quillframe_text::Face> face_;
  quillframe_base::Shared<quillframe_text::Text> text_renderer_;
  quillframe_core::geom::Rect rect_;
  quillframe_core::geom::Point origin_;
};

}  // namespace quillframe::tooltip
