// The editor's palette: ten colours every panel and framework widget draws
// with. The editor state owns one; while the editor renders, it is this
// thread's current theme, which painters read instead of taking an argument.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "quillframe-core/geometry.h"
#include "quillframe/paint_fwd.h"

namespace quillframe::theme {

// 8-bit channels, not premultiplied.
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Roles by index.
inline constexpr std::size_t kFill = 0;          // panel and tooltip fill
inline constexpr std::size_t kOutline = 1;
inline constexpr std::size_t kText = 2;
inline constexpr std::size_t kSecondaryText = 3;  // labels, dimmed rows, chevrons
inline constexpr std::size_t kClose = 4;          // the close cross at rest
inline constexpr std::size_t kHover = 5;
inline constexpr std::size_t kSelection = 6;      // selection and primary buttons
inline constexpr std::size_t kDynamicText = 7;    // a table row with a dynamic text
inline constexpr std::size_t kScrollTrack = 8;
inline constexpr std::size_t kScrollThumb = 9;

struct Theme {
  std::array<Colour, 10> colours = {{
      {24, 24, 27, 255},
      {220, 220, 220, 90},
      {237, 237, 237, 255},
      {237, 237, 237, 96},
      {180, 180, 186, 255},
      {255, 255, 255, 18},
      {226, 38, 46, 150},
      {255, 107, 96, 255},
      {255, 255, 255, 14},
      {255, 255, 255, 70},
  }};

  const Colour& operator[](std::size_t i) const { return colours[i]; }
  Colour& operator[](std::size_t i) { return colours[i]; }

  friend bool operator==(const Theme&, const Theme&) = default;
};

// A copy of this thread's current theme (the defaults unless inside `with`).
Theme current();

namespace detail {
// Makes `theme` (null: the defaults) what painters on this thread read and
// returns the one it replaces. The theme is not copied: it must outlive its
// time as the current one.
const Theme* make_current(const Theme* theme);

// Puts the replaced theme back, also when the body unwinds.
class Restore {
 public:
  explicit Restore(const Theme* previous) : previous_(previous) {}
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore() { make_current(previous_); }

 private:
  const Theme* previous_;
};
}  // namespace detail

// Runs `f` with `theme` current and restores the previous theme afterwards.
template <class F>
decltype(auto) with(const Theme& theme, F&& f) {
  detail::Restore restore(detail::make_current(&theme));
  return std::forward<F>(f)();
}

// A panel's close button: a cross through the centre of `rect`, on the hover
// highlight when hovered, in the current theme's colours.
void draw_close(quillframe_core::paint::Pixmap& target, const quillframe_core::geom::Rect& rect, bool hovered,
                const quillframe_core::paint::Transform& transform);
// Half the extent of each arm of the cross: 0.2 of the shorter side, at
// least 2.5.
float close_arm(const quillframe_core::geom::Rect& rect);

}  // namespace quillframe::theme
