// Control painters. Vector widgets draw paths in fixed colours (controls
// without a skin); sprite widgets draw the frames of a skin shared by every
// control of that skin. The compositor calls each with the control's logical
// rectangle, a transform into the target and the control's state.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "quillframe-core/geometry.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"
#include "quillframe-core/raster.h"
#include "quillframe-core/widget_state.h"

namespace quillframe_core::widget {

using paint::Color;

class Widget {
 public:
  virtual ~Widget() = default;
  // `transform` maps logical coordinates to device pixels of the target.
  virtual void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
                    const WidgetState& state) = 0;
  // Whether the widget paints its own dimmed look (else the compositor fades
  // it over its background).
  virtual bool draws_dimmed() const { return false; }
};

// The path of a rounded rectangle: the radius limited to half the width (a
// NaN radius is half the width), then half the height, then at least 0.
// None for an empty or non-finite rectangle.
std::optional<paint::Path> rounded_rect(const geom::Rect& rect, float radius);
// Fills the rounded rectangle of radius min(0.3 min(w, h), 4).
void fill_rounded(paint::Pixmap& target, Color colour, const geom::Rect& rect, const paint::Transform& transform);
// The rotation by (clamp01(value) - 0.5) sweep degrees, clockwise, about (cx, cy).
paint::Transform knob_rotation(float cx, float cy, float value, float sweep);
// The frame of an n-frame filmstrip for a normalised value.
std::size_t filmstrip_frame(std::size_t n, float value);

class Knob final : public Widget {
 public:
  Color track = Color::from_u8(70, 70, 74, 255);
  Color accent = Color::from_u8(255, 154, 46, 255);
  Color cap = Color::from_u8(38, 38, 42, 255);
  Color cap_active = Color::from_u8(52, 52, 58, 255);
  Color pointer = Color::from_u8(236, 236, 236, 255);

  // A polyline arc; angles in degrees clockwise from 12 o'clock. Chords are
  // about 3 device pixels long (2 to 512 of them).
  static std::optional<paint::Path> arc(float cx, float cy, float radius, float start, float end,
                                        float device_scale);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class Fader final : public Widget {
 public:
  Color track = Color::from_u8(70, 70, 74, 255);
  Color accent = Color::from_u8(255, 154, 46, 255);
  Color cap = Color::from_u8(58, 58, 64, 255);
  Color cap_active = Color::from_u8(74, 74, 82, 255);
  Color grip = Color::from_u8(236, 236, 236, 255);

  // The track with its level fill up to the value.
  static void draw_slot(const Fader& colours, paint::Pixmap& target, const geom::Rect& rect,
                        const paint::Transform& transform, float value);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class Selector final : public Widget {
 public:
  Color track = Color::from_u8(70, 70, 74, 255);
  Color accent = Color::from_u8(255, 154, 46, 255);
  Color cap = Color::from_u8(58, 58, 64, 255);
  Color cap_active = Color::from_u8(74, 74, 82, 255);
  Color grip = Color::from_u8(236, 236, 236, 255);
  Color tick = Color::from_u8(150, 150, 158, 255);

  // The track with a tick mark at each of max(steps, 2) positions.
  static void draw_slot(const Selector& colours, paint::Pixmap& target, const geom::Rect& rect,
                        const paint::Transform& transform, std::uint16_t steps);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

// A lever switch, with a middle position when it has three steps.
class Bat final : public Widget {
 public:
  Color base = Color::from_u8(70, 70, 74, 255);
  Color lever = Color::from_u8(236, 236, 236, 255);
  Color lever_pressed = Color::from_u8(255, 154, 46, 255);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

// A drop-down or value field: a box with an arrow at its right end.
class Field final : public Widget {
 public:
  Color fill = Color::from_u8(24, 24, 27, 255);
  Color fill_active = Color::from_u8(36, 36, 40, 255);
  Color outline = Color::from_u8(220, 220, 220, 90);
  Color arrow = Color::from_u8(237, 237, 237, 255);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

// An action button: only a highlight while hovered or pressed.
class Push final : public Widget {
 public:
  Color hover = Color::from_u8(255, 255, 255, 22);
  Color press = Color::from_u8(255, 255, 255, 48);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class Lamp final : public Widget {
 public:
  Color off = Color::from_u8(70, 70, 76, 255);
  Color off_active = Color::from_u8(88, 88, 96, 255);
  Color on = Color::from_u8(255, 154, 46, 255);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class Tab final : public Widget {
 public:
  Color body = Color::from_u8(24, 24, 27, 255);
  Color body_selected = Color::from_u8(58, 58, 64, 255);
  Color outline = Color::from_u8(220, 220, 220, 90);
  Color lamp_off = Color::from_u8(70, 70, 76, 255);
  Color lamp_on = Color::from_u8(255, 154, 46, 255);
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

// Draws nothing: canvas controls are painted by the product's own widgets.
class Blank final : public Widget {
 public:
  void draw(paint::Pixmap&, const geom::Rect&, const paint::Transform&, const WidgetState&) override {}
};

// Two-frame knob skins turn one frame over a fixed one; longer skins without
// a period are filmstrips.
class SpriteKnob final : public Widget {
 public:
  explicit SpriteKnob(raster::SharedSkinRaster raster);
  raster::SharedSkinRaster raster;
  float sweep;   // degrees
  float period;  // degrees
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class SpriteFader final : public Widget {
 public:
  SpriteFader(raster::SharedSkinRaster raster, bool selector) : raster(std::move(raster)), selector(selector) {}
  raster::SharedSkinRaster raster;
  Selector palette;  // the track of a one-frame skin
  bool selector;
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
  // A fader skin of four frames (track, lit track, cap, dimmed cap).
  bool draws_dimmed() const override;
};

class SpriteSwitch final : public Widget {
 public:
  explicit SpriteSwitch(raster::SharedSkinRaster raster) : raster(std::move(raster)) {}
  raster::SharedSkinRaster raster;
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

class SpriteTab final : public Widget {
 public:
  explicit SpriteTab(raster::SharedSkinRaster raster) : raster(std::move(raster)) {}
  raster::SharedSkinRaster raster;
  void draw(paint::Pixmap& target, const geom::Rect& rect, const paint::Transform& transform,
            const WidgetState& state) override;
};

// The vector widget of a control kind, in its default colours.
std::unique_ptr<Widget> default_widget(const layout::ControlKind& kind);
// The widget of a layout control: sprites over the skin's shared raster where
// the control has a skin and its kind uses one, else the default widget.
std::unique_ptr<Widget> widget_for(const layout::Control& control, raster::SkinCache& skins);

}  // namespace quillframe_core::widget
