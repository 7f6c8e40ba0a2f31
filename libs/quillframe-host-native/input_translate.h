// Turns the window shell's input events into the editor's raw events, in
// logical pixels.
#pragma once

#include <optional>

#include "quillframe-core/input.h"
#include "quillframe-host-native/shell.h"

namespace quillframe_host_native::translate {

using quillframe_core::geom::Point;
using quillframe_core::input::RawKind;

class Translator {
 public:
  // scale: device pixels per logical pixel (zoom times host scale);
  // host_scale: the window's scale factor, by which wheel pixels are divided.
  Translator(double scale, double host_scale) : scale_(scale), host_scale_(host_scale) {}

  // None for events the editor does not use.
  std::optional<RawKind> translate(const shell::Event& event);

  // A new scale forgets the pointer position.
  void set_scale(double scale, double host_scale);

  double scale() const { return scale_; }
  double host_scale() const { return host_scale_; }
  // (-1, -1) until the first pointer move.
  Point pointer() const { return pointer_; }

 private:
  Point logical(const shell::Position& p) const;

  double scale_;
  double host_scale_;
  Point pointer_{-1.0f, -1.0f};
};

// Shift and Alt as themselves; ctrl and command both from Control. Meta,
// Super, AltGraph and the locks are not passed on.
quillframe_core::input::Modifiers modifiers(const shell::Modifiers& m);
quillframe_core::input::PointerButton button(const shell::MouseButton& b);

}  // namespace quillframe_host_native::translate
