// A glowing anti-aliased polyline drawn straight into a premultiplied pixel
// map from a distance field: every pixel near the line takes its colour from
// its distance to the nearest segment, through a solid core of the line's
// width and an optional soft glow below it. Used by the oscilloscope and the
// curve editor's live curves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/pixmap.h"

namespace orvane_ui::trace {

// A glow: a bar `width` wide (logical pixels) blurred by `blur`, scaled by
// `gain` and limited to `ceiling` (an alpha 0..1).
struct Glow {
  float width = 0, blur = 0, gain = 0, ceiling = 0;
  friend bool operator==(const Glow&, const Glow&) = default;
};

struct TraceStyle {
  bool dashed = false;
  float dash_on = 0, dash_off = 0;  // logical pixels
  std::optional<Glow> glow;
  float opacity = 1;  // multiplies the glow and the core
  float width = 1;    // logical pixels
  std::uint8_t r = 0, g = 0, b = 0;
};

struct TracePoint {
  float x, y;  // device pixels
};

class Trace {
 public:
  // The tables for a glow, a line width and a device scale.
  void make(const std::optional<Glow>& glow, float width, float scale);

  // Draws the polyline through `points` (device pixels, ascending x) within
  // `clip` (device pixels). Segments with a non-finite end draw nothing; a
  // style or scale that is not finite draws nothing at all. Nothing outside
  // the pixel map or the clip is touched.
  void draw(quillframe_core::paint::Pixmap& target, const std::vector<TracePoint>& points, const TraceStyle& style,
            const quillframe_core::geom::IRect& clip, float scale);
  // As draw, mapping each sample to its point with `to_point` first.
  template <class It, class F>
  void draw_samples(quillframe_core::paint::Pixmap& target, It first, It last, F to_point, const TraceStyle& style,
                    const quillframe_core::geom::IRect& clip, float scale) {
    scratch_.clear();
    for (; first != last; ++first) scratch_.push_back(to_point(*first));
    draw(target, scratch_, style, clip, scale);
  }

  // Glow intensity at distances 0, 1/16, 2/16 ... device pixels.
  const std::vector<float>& glow_table() const { return glow_; }
  // The smoothed step that fades the glow in and out at the line's ends.
  const std::vector<float>& end_fade_table() const { return fade_; }
  float reach() const { return reach_; }
  float half_width() const { return half_; }
  float end_fade_offset() const { return fade_offset_; }
  // How many times the tables were built.
  std::uint64_t builds() const { return builds_; }

 private:
  struct Segment {
    float x0, y0, dx, dy, inv_len2, lo, hi, xmin, xmax;
    float col_lo, col_hi;  // its rows within reach of the current column
  };
  struct Key {
    std::optional<Glow> glow;
    float width, scale;
    friend bool operator==(const Key&, const Key&) = default;
  };

  std::vector<float> glow_;
  std::vector<float> fade_;
  std::vector<TracePoint> scratch_;  // the points of draw_samples
  std::vector<Segment> segments_;
  std::vector<std::pair<float, float>> dash_;  // (length before, length) per segment
  std::vector<float> best_;                    // per clip row: nearest distance squared
  std::vector<float> arc_;                     // per clip row: arc position of the nearest point
  std::optional<Key> key_;
  float fade_offset_ = 0, reach_ = 0, half_ = 0;
  std::uint64_t builds_ = 0;
};

}  // namespace orvane_ui::trace
