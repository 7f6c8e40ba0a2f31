#include "orvane-ui/trace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "quillframe-base/numeric.h"

namespace orvane_ui::trace {

namespace num = quillframe_base::num;
using quillframe_core::geom::IRect;
using quillframe_core::paint::Pixmap;

namespace {

// Tables hold one entry per 1/16 device pixel.
constexpr float kSub = 16;
// Glow entries below half a step of an 8-bit channel are dropped.
constexpr float kGlowFloor = 0.5f / 255.0f;

// A centred box filter of radius r (window 2r + 1) over v, samples outside
// the list counted as 0.
void box(std::vector<float>& v, std::size_t r, std::vector<float>& scratch) {
  const std::size_t n = v.size();
  scratch.assign(n, 0);
  const double div = static_cast<double>(2 * r + 1);
  double sum = 0;
  // The window of sample 0 covers indices -r ..= r.
  for (std::size_t j = 0; j <= r && j < n; ++j) sum += v[j];
  for (std::size_t i = 0; i < n; ++i) {
    scratch[i] = static_cast<float>(sum / div);
    if (i + r + 1 < n) sum += v[i + r + 1];
    if (i >= r) sum -= v[i - r];
  }
  v.swap(scratch);
}

// Three box passes: close to a Gaussian of the box's radius.
void blur3(std::vector<float>& v, std::size_t r) {
  std::vector<float> scratch;
  for (int pass = 0; pass < 3; ++pass) box(v, r, scratch);
}

bool finite(float x) { return std::isfinite(x); }

// The nearest byte of v, halves away from zero, clamped to 0..255. Within
// 0..255 truncating v + 0.5 is that rounding, without a library call.
std::uint8_t to_byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v + 0.5f);
}

}  // namespace

void Trace::make(const std::optional<Glow>& glow, float width, float scale) {
  ++builds_;
  half_ = width * scale / 2;
  key_ = Key{glow, width, scale};
  glow_.clear();
  fade_.clear();
  fade_offset_ = 0;
  if (!glow) {
    reach_ = half_ + 1;
    return;
  }
  const auto blur = std::max<std::int64_t>(num::sat_cast<std::int64_t>(num::round(glow->blur * scale)), 1);
  const float g = glow->width * scale / 2;
  const auto n = num::sat_cast<std::size_t>(std::floor((3.0f * static_cast<float>(blur) + g + 2.0f) * 2.0f * kSub));
  const std::size_t centre = (n + 1) / 2;
  std::vector<float> base(n + 1);
  for (std::size_t j = 0; j <= n; ++j) {
    const float off = std::fabs(static_cast<float>(j) - static_cast<float>(centre)) / kSub;
    base[j] = num::clamp(g + 0.5f - off, 0.0f, 1.0f);
  }
  const auto o = static_cast<std::size_t>(blur) * static_cast<std::size_t>(kSub);
  blur3(base, o);
  for (std::size_t k = 0; centre + k <= n; ++k) glow_.push_back(num::min(glow->gain * base[centre + k], glow->ceiling));
  std::size_t keep = 0;
  for (std::size_t k = 0; k < glow_.size(); ++k)
    if (glow_[k] >= kGlowFloor) keep = k + 1;
  glow_.resize(keep);

  // 3o zeros, then 6o + 1 ones, blurred: a step from 0 to 1 around index 3o.
  fade_.assign(9 * o + 1, 1.0f);
  std::fill(fade_.begin(), fade_.begin() + static_cast<std::ptrdiff_t>(3 * o), 0.0f);
  blur3(fade_, o);
  fade_.resize(6 * o + 1);
  fade_offset_ = static_cast<float>(3 * o) / kSub;
  const float glow_reach = glow_.empty() ? 0.0f : static_cast<float>(glow_.size() - 1) / kSub;
  reach_ = num::max(half_ + 1, glow_reach);
}

void Trace::draw(Pixmap& target, const std::vector<TracePoint>& points, const TraceStyle& style, const IRect& clip,
                 float scale) {
  if (!finite(style.width) || !finite(style.opacity) || !finite(scale)) return;
  if (style.glow && !(finite(style.glow->width) && finite(style.glow->blur) && finite(style.glow->gain) &&
                      finite(style.glow->ceiling)))
    return;
  if (style.dashed && !(finite(style.dash_on) && finite(style.dash_off))) return;
  if (!key_ || !(*key_ == Key{style.glow, style.width, scale})) make(style.glow, style.width, scale);
  if (!finite(reach_) || !(reach_ > 0)) return;

  // The clip within the pixel map, as half-open column and row ranges.
  const std::int64_t cx0 = std::max<std::int64_t>(clip.x, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(target.width(), std::int64_t{clip.x} + clip.w);
  const std::int64_t cy0 = std::max<std::int64_t>(clip.y, 0);
  const std::int64_t cy1 = std::min<std::int64_t>(target.height(), std::int64_t{clip.y} + clip.h);
  if (cx0 >= cx1 || cy0 >= cy1 || points.size() < 2) return;

  segments_.clear();
  dash_.clear();
  float arc = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const TracePoint p = points[i], q = points[i + 1];
    const float dx = q.x - p.x, dy = q.y - p.y;
    const float len2 = dx * dx + dy * dy;
    if (!(finite(p.x) && finite(p.y) && finite(q.x) && finite(q.y) && finite(len2))) continue;
    segments_.push_back({p.x, p.y, dx, dy, 1.0f / num::max(len2, 1e-12f), num::min(p.y, q.y) - reach_,
                         num::max(p.y, q.y) + reach_, num::min(p.x, q.x), num::max(p.x, q.x), 0, 0});
    if (style.dashed) {
      const float len = std::sqrt(len2);
      dash_.emplace_back(arc, len);
      arc += len;
    }
  }
  if (segments_.empty()) return;

  const float x_first = segments_.front().x0;
  const float x_last = segments_.back().x0 + segments_.back().dx;
  const float reach2 = reach_ * reach_;
  const float opacity = style.opacity;
  const float period = (style.dash_on + style.dash_off) * scale;
  const float on = style.dash_on * scale;
  const float colour[3] = {static_cast<float>(style.r), static_cast<float>(style.g), static_cast<float>(style.b)};
  const auto fade = [&](float t) {
    if (!(t >= 0)) return 0.0f;
    const float idx = std::floor(t * kSub);
    return idx >= static_cast<float>(fade_.size()) ? 1.0f : fade_[static_cast<std::size_t>(idx)];
  };
  const auto coverage = [&](float pos) {
    if (!(period > 0)) return 1.0f;
    // pos modulo the period, shifted into 0 .. period.
    float b = pos - static_cast<float>(num::sat_cast<std::int64_t>(pos / period)) * period;
    if (b < 0) b += period;
    if (b >= period) b -= period;
    const float u = b < on ? num::min(on - b, b) : -num::min(period - b, b - on);
    return num::clamp(u + 0.5f, 0.0f, 1.0f);
  };

  const auto rows = static_cast<std::size_t>(cy1 - cy0);
  if (best_.size() < rows) best_.resize(rows);
  if (style.dashed && arc_.size() < rows) arc_.resize(rows);

  std::size_t first = 0, end = 0;  // the segments within reach of the column: [first, end)
  const std::size_t count = segments_.size();
  for (std::int64_t col = cx0; col < cx1; ++col) {
    const float x = static_cast<float>(col) + 0.5f;
    while (first < count && segments_[first].xmax < x - reach_) ++first;
    if (end < first) end = first;
    while (end < count && segments_[end].xmin <= x + reach_) ++end;
    if (first >= end) continue;

    // Each segment's rows: only the part of it within reach of the column
    // (|x' - x| < reach) can come within reach of its pixels.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (std::size_t s = first; s < end; ++s) {
      Segment& seg = segments_[s];
      float ylo = seg.lo, yhi = seg.hi;
      if (seg.dx != 0) {
        const float ta = (x - reach_ - seg.x0) / seg.dx, tb = (x + reach_ - seg.x0) / seg.dx;
        const float t0 = num::clamp(num::min(ta, tb), 0.0f, 1.0f), t1 = num::clamp(num::max(ta, tb), 0.0f, 1.0f);
        const float ya = seg.y0 + t0 * seg.dy, yb = seg.y0 + t1 * seg.dy;
        ylo = num::max(ylo, num::min(ya, yb) - reach_);
        yhi = num::min(yhi, num::max(ya, yb) + reach_);
      }
      seg.col_lo = ylo;
      seg.col_hi = yhi;
      lo = num::min(lo, ylo);
      hi = num::max(hi, yhi);
    }
    const std::int64_t r0 = std::max(cy0, num::sat_cast<std::int64_t>(std::floor(lo)));
    const std::int64_t r1 = std::min(cy1, num::sat_cast<std::int64_t>(std::ceil(hi)));
    if (r0 >= r1) continue;
    // Only distances below the reach change a pixel, so every row starts at
    // reach squared.
    std::fill(best_.begin() + (r0 - cy0), best_.begin() + (r1 - cy0), reach2);

    // Segments from the one under the column outwards: a segment whose
    // horizontal gap to the column already exceeds a row's best distance
    // cannot come nearer to that row's pixel.
    std::size_t centre = first;
    while (centre + 1 < end && segments_[centre].xmax < x) ++centre;
    const auto visit = [&](std::size_t s) {
      const Segment& seg = segments_[s];
      const float gap = x < seg.xmin ? seg.xmin - x : (x > seg.xmax ? x - seg.xmax : 0.0f);
      const float gap2 = gap * gap;
      const std::int64_t s0 = std::max(r0, num::sat_cast<std::int64_t>(std::floor(seg.col_lo)));
      const std::int64_t s1 = std::min(r1, num::sat_cast<std::int64_t>(std::ceil(seg.col_hi)));
      const float rx = x - seg.x0;
      for (std::int64_t row = s0; row < s1; ++row) {
        const auto k = static_cast<std::size_t>(row - cy0);
        if (gap2 >= best_[k]) continue;
        const float ry = static_cast<float>(row) + 0.5f - seg.y0;
        const float t = num::clamp((rx * seg.dx + ry * seg.dy) * seg.inv_len2, 0.0f, 1.0f);
        const float ex = rx - t * seg.dx, ey = ry - t * seg.dy;
        const float d2 = ex * ex + ey * ey;
        if (d2 < best_[k]) {
          best_[k] = d2;
          if (style.dashed) arc_[k] = dash_[s].first + t * dash_[s].second;
        }
      }
    };
    visit(centre);
    for (std::size_t step = 1; centre >= first + step || centre + step < end; ++step) {
      if (centre >= first + step) visit(centre - step);
      if (centre + step < end) visit(centre + step);
    }

    const float glow_fade = fade(x - x_first + fade_offset_) * fade(x_last - x + fade_offset_);
    const float core_fade =
        num::clamp(x_last - x + 0.5f, 0.0f, 1.0f) * num::clamp(x - x_first + 0.5f, 0.0f, 1.0f);
    for (std::int64_t row = r0; row < r1; ++row) {
      const auto k = static_cast<std::size_t>(row - cy0);
      const float d2 = best_[k];
      if (!(d2 < reach2)) continue;  // no segment within reach
      const float dist = std::sqrt(d2);
      const auto gi = static_cast<std::size_t>(dist * kSub);
      const float glow = (gi < glow_.size() ? glow_[gi] : 0.0f) * glow_fade * opacity;
      float core = num::clamp(half_ + 0.5f - dist, 0.0f, 1.0f) * core_fade * opacity;
      if (style.dashed) core *= coverage(arc_[k]);
      if (glow == 0 && core == 0) continue;
      std::uint8_t* px = target.row(static_cast<std::uint32_t>(row)).data() + 4 * col;
      const std::size_t channel[4] = {quillframe_core::paint::kRed, quillframe_core::paint::kGreen,
                                      quillframe_core::paint::kBlue, quillframe_core::paint::kAlpha};
      for (int c = 0; c < 4; ++c) {
        const float goal = c < 3 ? colour[c] : 255.0f;
        const float p = px[channel[c]];
        const float t = p + (goal - p) * glow;
        px[channel[c]] = to_byte(t + (goal - t) * core);
      }
    }
  }
}

}  // namespace orvane_ui::trace
