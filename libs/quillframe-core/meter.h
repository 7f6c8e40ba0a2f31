// Level-meter arithmetic and the scope trigger: how a displayed level rises,
// falls and holds its peak, which colour a level lights, and where a scope
// window starts. The live telemetry owns the ballistic state and feeds it;
// the meter and scope painters draw what it publishes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace quillframe_core::telemetry {

// A colour with channels 0..1, not premultiplied.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;

  // From 8-bit channels (value / 255).
  static constexpr Rgba from_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // Every channel finite and within 0..1.
  bool valid() const;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr float kMinusInf = -std::numeric_limits<float>::infinity();

struct ColourStop {
  float db;
  Rgba colour;
  friend bool operator==(const ColourStop&, const ColourStop&) = default;
};

// The look and ballistics of a meter.
struct MeterStyle {
  Rgba background = Rgba::from_u8(20, 18, 19, 255);
  double hold_ms = 1500;
  float min_db = -48;
  float max_db = 6;
  float gap = 1;  // logical pixels
  std::array<ColourStop, 3> stops = {{
      {-18, Rgba::from_u8(47, 196, 75, 255)},
      {-6, Rgba::from_u8(242, 165, 26, 255)},
      {0, Rgba::from_u8(226, 38, 46, 255)},
  }};
  float unlit = 0.18f;     // blend factor of unlit segments toward their lit colour
  float decay = 24;        // dB per second
  float peak_fall = 24;    // dB per second
  std::uint16_t segments = 27;

  // The lit colour of a level.
  Rgba colour_at(float db) const;
  // The unlit colour of a segment at that level.
  Rgba unlit_at(float db) const;

  friend bool operator==(const MeterStyle&, const MeterStyle&) = default;
};

// What a meter shows: up to two channels of level and held peak, in dB.
struct MeterReading {
  std::size_t channels = 0;
  std::array<float, 2> level = {kMinusInf, kMinusInf};
  std::array<float, 2> peak = {kMinusInf, kMinusInf};
  friend bool operator==(const MeterReading&, const MeterReading&) = default;
};

// The moving state behind one meter.
struct Ballistics {
  bool has_last = false;
  double last = 0;  // ms
  std::size_t channels = 0;
  std::array<float, 2> shown = {kMinusInf, kMinusInf};
  std::array<float, 2> peak = {kMinusInf, kMinusInf};
  std::array<double, 2> peak_time = {0, 0};  // ms

  // Advances by the linear levels of `n` channels at time `now` (ms); true
  // when a visible value moved by at least 0.05 dB or a channel appeared.
  bool update(std::size_t n, std::array<float, 2> levels, const MeterStyle& style, double now);
  MeterReading reading() const { return {channels, shown, peak}; }

  friend bool operator==(const Ballistics&, const Ballistics&) = default;
};

// The settings of a scope trace, as the live telemetry and the painter read them.
struct CentreLine {
  Rgba colour;
  float width;
  friend bool operator==(const CentreLine&, const CentreLine&) = default;
};
struct ScopeSettings {
  std::optional<CentreLine> centre_line;
  Rgba colour = Rgba::from_u8(226, 38, 46, 255);
  double interval_ms = 0;       // least time between two refreshes
  float range = 1.0f;           // sample value at the rectangle's edge
  float trigger_level = 0.01f;  // arming level of the trigger
  float width = 1.0f;           // trace width, logical pixels
  friend bool operator==(const ScopeSettings&, const ScopeSettings&) = default;
};

// Where a window of `window` samples should start so that the trace begins
// at the latest rising zero crossing that followed a dip below -level. Always
// leaves room for the window; 0 when the samples are no longer than it.
std::size_t trigger(std::span<const float> samples, std::size_t window, float level);

}  // namespace quillframe_core::telemetry
