/*
 * Fills the editor's telemetry copy once per tick. read() takes the scope at its interval, the
 * engine values, any new display frame and the peaks from the reader, then feeds each meter slot's
 * ballistics. Change counters rise only when the stored content actually differs, compared bit for
 * bit.
 */
#include "quillframe/live.h"

#include <algorithm>
#include <bit>

#include "quillframe-base/numeric.h"

namespace quillframe::editor::live {

namespace {

// Compares bit patterns, so a NaN equals the same NaN and 0.0 differs from −0.0, unlike float ==.
bool same_bits(std::span<const float> a, std::span<const float> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
           return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
         });
}

}  // namespace

Live::Live(const quillframe_core::layout::Layout& layout) {
  ring->fill(0.0f);
  for (const auto& c : layout.controls)
    if (c.kind.tag == quillframe_core::layout::ControlKind::Meter) {
      MeterSlot slot;
      slot.control = c.id;
      meters.push_back(slot);
    }
}

MeterSlot* Live::meter(ControlId control) {
  auto it = std::find_if(meters.begin(), meters.end(), [&](const MeterSlot& s) { return s.control == control; });
  return it == meters.end() ? nullptr : &*it;
}

const MeterSlot* Live::meter(ControlId control) const { return const_cast<Live*>(this)->meter(control); }

void Live::read_scope(quillframe_bridge::telemetry::TelemetryReader& reader, double now) {
  // scope_at advances only when the reader supplied samples, so a failed read is retried on the
  // next tick rather than after a full interval.
  if (scope_at && !(now - *scope_at >= scope.interval_ms)) return;
  if (!reader.scope(std::span<float, kScopeRing>(*ring))) return;
  scope_at = now;
  ++scope_reads;
  // The window is the kScopeWindow samples from the trigger's start index in the ring.
  const std::size_t start = quillframe_core::telemetry::trigger(*ring, kScopeWindow, scope.trigger_level);
  const std::span<const float> fresh(ring->data() + start, kScopeWindow);
  if (same_bits(window, fresh)) return;
  window.assign(fresh.begin(), fresh.end());
  ++window_changes;
}

void Live::read(quillframe_bridge::telemetry::TelemetryReader& reader, double now) {
  read_scope(reader, now);

  const auto fresh = reader.engine_values();
  if (!same_bits(values, fresh)) {
    values = fresh;
    ++value_changes;
  }

  if (auto words = reader.poll_frame()) {
    frame.resize(words->size());
    std::transform(words->begin(), words->end(), frame.begin(),
                   [](std::uint32_t w) { return quillframe_base::num::from_bits(w); });
    ++frame_changes;
  }

  // Peaks are taken every tick, for the output and for each engine pair, whether or not any meter
  // reads them.
  const auto out = reader.take_peaks();
  for (std::uint32_t i = 0; i < kEnginePairs; ++i) engine_peaks[i] = reader.take_engine_peaks(i);

  for (auto& slot : meters) {
    std::size_t channels = 2;
    std::array<float, 2> levels{0.0f, 0.0f};
    if (std::holds_alternative<MeterSource::Output>(slot.source.source)) {
      channels = out.channels;
      levels = {out.peak0, out.peak1};
    } else if (const auto n = std::get<MeterSource::EnginePair>(slot.source.source).n; n < kEnginePairs) {
      levels = {engine_peaks[n].first, engine_peaks[n].second};
    }
    // A slot publishes a new reading only when its ballistics report a change.
    if (slot.ballistics.update(channels, levels, style, now)) {
      slot.reading = slot.ballistics.reading();
      ++slot.changes;
    }
  }
}

}  // namespace quillframe::editor::live
