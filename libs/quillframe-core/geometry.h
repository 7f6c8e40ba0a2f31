// Logical and physical rectangles, points and displacements. Logical pixels
// are the faceplate's own units; a device scale (zoom step times host scale)
// maps them to the physical pixels of the pixel map.
#pragma once

#include <cstdint>
#include <optional>

namespace quillframe_core::geom {

struct IRect;

// A rectangle of physical pixels. Empty when w or h is 0.
struct IRect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;

  bool empty() const { return w == 0 || h == 0; }
  // Overlap of positive area; rectangles that only share an edge do not meet.
  bool intersects(const IRect& o) const;
  std::optional<IRect> intersect(const IRect& o) const;
  // Bounding box; an empty operand gives the other one unchanged.
  IRect union_with(const IRect& o) const;

  friend bool operator==(const IRect&, const IRect&) = default;
};

// A rectangle of logical pixels. Sizes may be zero; nothing normalises a
// negative size.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  // Rounds outwards so the result covers every physical pixel the rectangle
  // touches; coordinates saturate to the 32-bit range (NaN gives 0).
  IRect to_physical(float scale) const;
  // Half-open: left and top edges inside, right and bottom edges outside.
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Vec2 {
  float x = 0, y = 0;
  float length() const;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Point {
  float x = 0, y = 0;
  float distance(const Point& o) const;
  friend Vec2 operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(const Point&, const Point&) = default;
};

// A logical width and height.
struct Size {
  float w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace quillframe_core::geom
