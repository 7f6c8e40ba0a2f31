// The per-control drawing state and the travel of a fader. A binding fills
// value, origin, steps and dimmed; the editor view then sets the interaction
// flags before each render.
#pragma once

#include <cstdint>

#include "quillframe-core/geometry.h"

namespace quillframe_core::widget {

struct WidgetState {
  float value = 0;          // normalised 0..1
  float origin = 0;         // where a knob's value arc starts: 0.5 for bipolar parameters
  std::uint16_t steps = 0;  // positions of a stepped control; 0 when continuous
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
  bool selected = false;  // a tab whose page is shown
  bool dimmed = false;
  friend bool operator==(const WidgetState&, const WidgetState&) = default;
};

// A fader's travel in logical pixels: the cap of height `cap` moves along
// `length`, so the usable travel is max(length - cap, 1).
struct FaderGeometry {
  float x = 0, y = 0, width = 0, length = 0, cap = 0;

  // Filled from a control's rectangle: cap = min(0.6 w, 0.25 h).
  static FaderGeometry of(const geom::Rect& r);
  // The cap's rectangle at normalised value v (clamped to 0..1).
  geom::Rect cap_at(float v) const;
  // The normalised value for a pointer's logical y, clamped to 0..1.
  float value_at(float py) const;

  friend bool operator==(const FaderGeometry&, const FaderGeometry&) = default;
};

}  // namespace quillframe_core::widget
