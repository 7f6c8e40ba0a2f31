// What the framework's panels, menus, fields, tooltips and widgets share when
// they draw: the one size their text is set and measured at, and the theme's
// colours in the form the painter takes.
#pragma once

#include <cstddef>

#include "quillframe-core/paint.h"
#include "quillframe/theme.h"

namespace quillframe {

inline constexpr float kTextSize = 11;

inline quillframe_core::paint::Color paint_colour(theme::Colour c) {
  return quillframe_core::paint::Color::from_u8(c.r, c.g, c.b, c.a);
}
inline quillframe_core::paint::Color paint_colour(const theme::Theme& t, std::size_t role) { return paint_colour(t[role]); }

}  // namespace quillframe
