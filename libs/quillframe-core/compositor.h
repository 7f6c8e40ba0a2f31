// The damage-tracking renderer of the editor window: the faceplate, the shown
// page of each page group, one widget per control, a stack of overlays, a top
// overlay (the tooltip) and the version badge, drawn into one premultiplied
// pixel map of the window's size. Every change that affects the picture adds
// a physical rectangle to the damage list; render repaints exactly those and
// reports them so only they are presented.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/overlay.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/raster.h"
#include "quillframe-core/widget.h"
#include "quillframe-core/widget_state.h"

namespace quillframe_core::compositor {

// The cached image of one page's region. `stamp` is the image store's
// generation when the page image was still a substitute at this scale.
struct Crop {
  std::optional<std::uint64_t> stamp;
  paint::Pixmap pixels;
};

// Draws the badge's text in the pixel font: target, text, colour, transform,
// top-left logical x and y, logical size of one font pixel.
using BadgeText = void (*)(paint::Pixmap&, std::string_view, paint::Color, const paint::Transform&, float, float,
                           float);

class Compositor {
 public:
  // Each control's widget from widget_for over a fresh skin cache.
  explicit Compositor(const layout::Layout& layout);
  // Stops unless there is one widget per control.
  static Compositor with_widgets(const layout::Layout& layout, std::vector<std::unique_ptr<widget::Widget>> widgets);

  std::pair<std::uint32_t, std::uint32_t> frame_size() const { return frame_; }
  float scale() const { return scale_; }
  const std::vector<geom::IRect>& damage_list() const { return pending_; }

  // Adds a rectangle, clipped to the frame; nothing when it is empty or inside
  // a listed one, and it replaces the listed ones it contains.
  void damage(const geom::IRect& rect);
  void damage_all();
  // Damages the control unless an opaque overlay hides it. Stops on an id
  // past the layout's controls.
  void damage_control(layout::ControlId id);
  // The number of damage rectangles and a hash of them in order.
  std::pair<std::size_t, std::uint64_t> damage_mark() const;

  void push_overlay(std::unique_ptr<Overlay> overlay);
  void pop_overlay();
  void set_overlays(std::vector<std::unique_ptr<Overlay>> overlays);
  void set_top(std::unique_ptr<Overlay> top);
  void set_badge(std::optional<std::string> badge);
  // Without one the badge box is drawn without its text.
  void set_badge_text(BadgeText painter) { badge_text_ = painter; }
  void set_scale(float scale);
  // Stops on a group past the layout's page groups or a page past the group's.
  void show_page(std::uint16_t group, std::uint16_t page);
  const std::vector<std::uint16_t>& shown() const { return shown_; }

  // Whether the next render repaints the control.
  bool will_draw(layout::ControlId id) const;
  // Drops crops cut from substitutes since replaced, and merges damage under
  // each overlay.
  void prepare();
  // Repaints the damage list into `target` (exactly the frame's size) and
  // returns the repainted rectangles, valid until the compositor next changes.
  const std::vector<geom::IRect>& render(paint::Pixmap& target, raster::RasterSource& faceplate,
                                         std::span<const widget::WidgetState> states);

 private:
  Compositor(const layout::Layout& layout, std::vector<std::unique_ptr<widget::Widget>> widgets, int);
  geom::IRect whole() const;
  void recompute_regions();
  std::optional<geom::IRect> badge_rect(const std::string& text) const;
  geom::Rect badge_box(const std::string& text) const;
  void cut_crop(std::size_t group);
  void draw_badge(paint::Pixmap& target, const paint::Transform& transform);

  std::vector<std::unique_ptr<widget::Widget>> widgets_;
  std::vector<geom::IRect> pending_;
  std::vector<geom::IRect> drawn_;
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> background_;
  std::vector<std::unique_ptr<Overlay>> overlays_;
  std::vector<std::uint16_t> shown_;
  std::vector<std::optional<geom::IRect>> regions_;
  std::vector<std::vector<std::optional<Crop>>> crops_;
  std::optional<std::string> badge_;
  const layout::Layout* layout_;
  std::pair<std::uint32_t, std::uint32_t> frame_;
  std::unique_ptr<Overlay> top_;
  float scale_ = 1;
  BadgeText badge_text_ = nullptr;
};

}  // namespace quillframe_core::compositor
