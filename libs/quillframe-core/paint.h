// Drawing into a Pixmap: paths (move, line, quadratic, close, circles,
// rectangles), anti-aliased fills with the non-zero or even-odd rule, strokes,
// rectangle fills, pixel maps drawn through a transform with opacity and
// filtering, and pixel-map pattern paints. Everything above the rasteriser
// draws through these calls.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/pixmap.h"

namespace quillframe_core::paint {

// A colour with channels 0..1, not premultiplied.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  static constexpr Color from_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color transparent() { return {}; }
  friend bool operator==(const Color&, const Color&) = default;
};

// The pixel of a colour: channels clamped to 0..1 (NaN as 0), colour channels
// multiplied by alpha, each rounded to the nearest byte.
PremultipliedRgba8 premultiply(Color c);

// An immutable outline: finite points, at least one segment.
class Path {
 public:
  enum class Verb : std::uint8_t { Move, Line, Quad, Cubic, Close };
  struct Pt {
    float x, y;
  };

  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<Pt>& points() const { return points_; }
  // The bounding box of the points (control points included).
  geom::Rect bounds() const;

 private:
  friend class PathBuilder;
  std::vector<Verb> verbs_;
  std::vector<Pt> points_;
};

class PathBuilder {
 public:
  void move_to(float x, float y);
  // A line or quadratic without a preceding move starts at the last point
  // (or the origin).
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void close();
  // A closed circle of four cubic arcs, clockwise from its rightmost point.
  void push_circle(float cx, float cy, float r);
  void push_rect(const geom::Rect& r);

  // None when nothing was drawn or a coordinate is not finite.
  std::optional<Path> finish() &&;

  static std::optional<Path> from_rect(const geom::Rect& r);
  static std::optional<Path> from_circle(float cx, float cy, float r);

 private:
  void ensure_start();
  Path path_;
  bool open_ = false;  // a move started the current contour
  Path::Pt start_{0, 0};
  Path::Pt last_{0, 0};
};

enum class FillRule : std::uint8_t { Winding, EvenOdd };
enum class BlendMode : std::uint8_t { SourceOver, Source, Clear };
enum class FilterQuality : std::uint8_t { Nearest, Bilinear, Bicubic };
enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

// A pixel map as paint: `transform` maps the pattern's pixels into the
// target's user space (the drawing transform applies on top).
struct Pattern {
  const Pixmap* pixmap = nullptr;
  FilterQuality quality = FilterQuality::Bilinear;
  float opacity = 1;
  Transform transform;
};

struct Paint {
  std::variant<Color, Pattern> shader = Color{0, 0, 0, 1};
  BlendMode blend = BlendMode::SourceOver;
  bool anti_alias = true;

  static Paint solid(Color c) { return Paint{c}; }
  void set_color(Color c) { shader = c; }
};

struct StrokeDash {
  std::vector<float> intervals;  // on, off, on, ... lengths
  float offset = 0;
};

struct Stroke {
  float width = 1;
  float miter_limit = 4;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::optional<StrokeDash> dash;
};

struct PixmapPaint {
  float opacity = 1;
  BlendMode blend = BlendMode::SourceOver;
  FilterQuality quality = FilterQuality::Nearest;
};

void fill_path(Pixmap& target, const Path& path, const Paint& paint, FillRule rule, const Transform& transform);
void stroke_path(Pixmap& target, const Path& path, const Paint& paint, const Stroke& stroke,
                 const Transform& transform);
// Nothing for an empty or non-finite rectangle.
void fill_rect(Pixmap& target, const geom::Rect& rect, const Paint& paint, const Transform& transform);
// Draws `source` with its top-left corner at (x, y) of user space.
void draw_pixmap(Pixmap& target, float x, float y, const Pixmap& source, const PixmapPaint& paint,
                 const Transform& transform);

}  // namespace quillframe_core::paint
