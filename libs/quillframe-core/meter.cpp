/*
 * Meter arithmetic. Ballistics::update turns linear levels into dB, lets the shown level decay,
 * and holds each peak before lowering it; it also reports whether a repaint is due. colour_at and
 * unlit_at map a dB value onto the three colour stops, and trigger finds where a scope window
 * starts.
 */
#include "quillframe-core/meter.h"

#include <cmath>

#include "quillframe-base/numeric.h"

namespace quillframe_core::telemetry {

namespace num = quillframe_base::num;

namespace {

constexpr float kVisibleDb = 0.05f;

float clamp01(float t) {
  if (std::isnan(t)) return 0.0f;
  return num::clamp(t, 0.0f, 1.0f);
}

// Per channel a + t (b - a); an invalid result falls back to a.
Rgba blend(const Rgba& a, const Rgba& b, float t) {
  Rgba out{a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)};
  return out.valid() ? out : a;
}

bool moved(float before, float after) {
  const float d = std::fabs(after - before);
  // From -inf to -inf the difference is NaN and counts as no move; from -inf to any finite level
  // it is infinite and counts.
  return !std::isnan(d) && d >= kVisibleDb;
}

}  // namespace

bool Rgba::valid() const {
  for (float c : {r, g, b, a})
    if (!std::isfinite(c) || c < 0.0f || c > 1.0f) return false;
  return true;
}

Rgba MeterStyle::colour_at(float db) const {
  const auto& [s1, s2, s3] = stops;
  if (db <= s1.db) return s1.colour;
  // A level of -12 dB between stops at -18 and -6 blends halfway; a NaN level fails every test and
  // takes the last stop's colour.
  if (db <= s2.db) return blend(s1.colour, s2.colour, clamp01((db - s1.db) / (s2.db - s1.db)));
  if (db <= s3.db) return blend(s2.colour, s3.colour, clamp01((db - s2.db) / (s3.db - s2.db)));
  return s3.colour;
}

Rgba MeterStyle::unlit_at(float db) const { return blend(background, colour_at(db), clamp01(unlit)); }

bool Ballistics::update(std::size_t n, std::array<float, 2> levels, const MeterStyle& style, double now) {
  const double dt = has_last ? (now - last) / 1000.0 : 0.0;
  has_last = true;
  last = now;

  const std::size_t wanted = n < 2 ? n : 2;
  const bool grew = channels < wanted;
  if (grew) channels = wanted;

  const auto before_shown = shown;
  const auto before_peak = peak;
  const float floor = style.min_db - 1.0f;
  for (std::size_t c = 0; c < channels; ++c) {
    const float db = 20.0f * std::log10(levels[c]);
    const float decayed = static_cast<float>(shown[c] - style.decay * dt);
    shown[c] = std::isnan(db) ? decayed : num::max(db, decayed);
    if (peak[c] <= db) {
      peak[c] = db;
      peak_time[c] = now;
    } else if (now - peak_time[c] > style.hold_ms) {
      // Only the part of this interval after the hold ran out counts: hold 1500 ms, peak at 0,
      // previous call at 1400 and now 1600 give 0.1 s, so the peak falls 2.4 dB at 24 dB/s.
      double fall = num::min((now - peak_time[c] - style.hold_ms) / 1000.0, dt);
      if (std::isnan(fall)) fall = dt;
      const float fallen = static_cast<float>(peak[c] - fall * style.peak_fall);
      peak[c] = std::isnan(fallen) ? shown[c] : num::max(shown[c], fallen);
    }
    // Values more than 1 dB below min_db snap to -inf, so they stop changing and stop asking for
    // repaints.
    if (shown[c] < floor) shown[c] = kMinusInf;
    if (peak[c] < floor) peak[c] = kMinusInf;
  }

  if (grew) return true;
  for (std::size_t c = 0; c < 2; ++c)
    if (moved(before_shown[c], shown[c]) || moved(before_peak[c], peak[c])) return true;
  return false;
}

std::size_t trigger(std::span<const float> samples, std::size_t window, float level) {
  if (samples.size() <= window) return 0;
  const std::size_t last = samples.size() - window;
  bool armed = false;
  std::optional<std::size_t> found;
  // Arms on a sample below -level and fires on the next rising crossing, keeping the latest; with
  // 10 samples and window 4 only starts up to 6 qualify.
  for (std::size_t i = 1; i <= last; ++i) {
    const float p = samples[i - 1];
    if (p < -level) armed = true;
    if (armed && p < 0.0f && samples[i] >= 0.0f) {
      found = i;
      armed = false;
    }
  }
  return found.value_or(last);
}

}  // namespace quillframe_core::telemetry
