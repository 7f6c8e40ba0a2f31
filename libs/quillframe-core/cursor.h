// Mouse-cursor shapes a control or a panel may ask for; the window maps them
// to the window system's cursors. The numeric values are the cursor codes.
#pragma once

#include <cstdint>

namespace quillframe_core::cursor {

enum class CursorShape : std::uint8_t {
  Arrow = 0,
  PointingHand = 1,
  Grabbing = 2,
  ResizeVertical = 3,
  ResizeHorizontal = 4,
  ResizeNeSw = 5,
  ResizeNwSe = 6,
  Text = 7,
};

}  // namespace quillframe_core::cursor
