// The editor's own copy of the audio side's telemetry: output and engine
// peaks, engine values, the scope ring with its triggered window, the engine's
// display frame, and one ballistic meter slot per meter control. The view
// fills it at every tick; widgets read it without touching the link.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-bridge/telemetry.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/meter.h"

namespace quillframe::editor::live {

using quillframe_core::layout::ControlId;
using quillframe_core::telemetry::Ballistics;
using quillframe_core::telemetry::MeterReading;
using quillframe_core::telemetry::MeterStyle;
using quillframe_core::telemetry::ScopeSettings;

inline constexpr std::size_t kScopeRing = quillframe_bridge::telemetry::SCOPE_LEN;
inline constexpr std::size_t kScopeWindow = 1024;
inline constexpr std::size_t kEngineValues = quillframe_bridge::telemetry::ENGINE_VALUES;
inline constexpr std::size_t kEnginePairs = quillframe_bridge::telemetry::METER_PAIRS;

// What a meter shows: the plug-in's output, or engine meter pair n (pairs
// past 3 read as silence on two channels).
struct MeterSource {
  struct Output {
    friend bool operator==(const Output&, const Output&) = default;
  };
  struct EnginePair {
    std::size_t n;
    friend bool operator==(const EnginePair&, const EnginePair&) = default;
  };
  std::variant<Output, EnginePair> source = Output{};

  static MeterSource output() { return {Output{}}; }
  static MeterSource engine_pair(std::size_t n) { return {EnginePair{n}}; }
  friend bool operator==(const MeterSource&, const MeterSource&) = default;
};

struct MeterSlot {
  MeterSource source;
  Ballistics ballistics;
  MeterReading reading;       // the last one published
  std::uint64_t changes = 0;  // publications so far
  ControlId control = 0;
};

struct Live {
  // One slot per meter control, in layout order; everything else fresh.
  explicit Live(const quillframe_core::layout::Layout& layout);

  // The control's meter slot, if it has one.
  MeterSlot* meter(ControlId control);
  const MeterSlot* meter(ControlId control) const;

  // One tick's reading of the telemetry at time `now` (ms): the scope (at
  // most once per the scope's interval), the engine values, a new frame, the
  // peaks, then every meter's ballistics.
  void read(quillframe_bridge::telemetry::TelemetryReader& reader, double now);

  std::optional<double> scope_at;  // last scope read that brought samples
  std::vector<float> window;       // the latest triggered window of the ring
  std::vector<MeterSlot> meters;
  std::vector<float> frame;  // the newest display frame
  ScopeSettings scope;
  std::unique_ptr<std::array<float, kScopeRing>> ring = std::make_unique<std::array<float, kScopeRing>>();
  MeterStyle style;
  std::uint64_t window_changes = 0;
  std::uint64_t scope_reads = 0;
  std::array<std::pair<float, float>, kEnginePairs> engine_peaks{};
  std::array<float, kEngineValues> values{};
  std::uint64_t value_changes = 0;
  std::uint64_t frame_changes = 0;

 private:
  void read_scope(quillframe_bridge::telemetry::TelemetryReader& reader, double now);
};

}  // namespace quillframe::editor::live
