/*
 * Rounds logical rectangles outward to physical ones and computes the overlap and bounding box of
 * physical rectangles. Right and bottom edges are formed from x + w and y + h with 32-bit
 * wrap-around, and each result is rebuilt from its edges. size_between turns two saturated edges
 * into a width that is never negative and always fits in 32 bits.
 */
#include "quillframe-core/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quillframe-base/numeric.h"

namespace quillframe_core::geom {
namespace {

namespace num = quillframe_base::num;

// Edges are added with 32-bit wrap-around, as the physical rectangles of the
// compositor always have been.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t size_between(std::int32_t lo, std::int32_t hi) {
  // The difference is taken in 64 bits because two saturated edges can be almost 2^32 apart: lo =
  // -2147483648 and hi = 2147483647 give 4294967295, which is then capped at 2147483647.
  const std::int64_t d = std::int64_t{hi} - std::int64_t{lo};
  if (d <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(d, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

IRect Rect::to_physical(float s) const {
  // Near edges use floor and far edges use ceil, so partly covered pixels are included: at scale
  // 1.5, x 1 and w 1 span 1.5 to 3, giving x0 1, x1 3 and width 2.
  const auto x0 = num::sat_cast<std::int32_t>(std::floor(x * s));
  const auto y0 = num::sat_cast<std::int32_t>(std::floor(y * s));
  const auto x1 = num::sat_cast<std::int32_t>(std::ceil((x + w) * s));
  const auto y1 = num::sat_cast<std::int32_t>(std::ceil((y + h) * s));
  return {x0, y0, size_between(x0, x1), size_between(y0, y1)};
}

bool IRect::intersects(const IRect& o) const { return intersect(o).has_value(); }

std::optional<IRect> IRect::intersect(const IRect& o) const {
  const std::int32_t left = std::max(x, o.x);
  const std::int32_t top = std::max(y, o.y);
  const std::int32_t right = std::min(wrap_add(x, w), wrap_add(o.x, o.w));
  const std::int32_t bottom = std::min(wrap_add(y, h), wrap_add(o.y, o.h));
  // Equal edges count as no overlap, so rectangles that only touch give nullopt, and intersects
  // reports false for them.
  if (!(left < right && top < bottom)) return std::nullopt;
  return IRect{left, top, wrap_add(right, -left), wrap_add(bottom, -top)};
}

IRect IRect::union_with(const IRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  const std::int32_t left = std::min(x, o.x);
  const std::int32_t top = std::min(y, o.y);
  const std::int32_t right = std::max(wrap_add(x, w), wrap_add(o.x, o.w));
  const std::int32_t bottom = std::max(wrap_add(y, h), wrap_add(o.y, o.h));
  return {left, top, wrap_add(right, -left), wrap_add(bottom, -top)};
}

float Vec2::length() const { return std::hypot(x, y); }

float Point::distance(const Point& o) const { return std::hypot(x - o.x, y - o.y); }

}  // namespace quillframe_core::geom
