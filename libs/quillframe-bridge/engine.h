// What the plug-in frame needs of a sound engine. The frame is a template over
// its engine type, so this is a concept rather than a table of operations.
//
// Calling order as the frame drives it:
//   activate:   construction, set_param for every index in order, reset
//   process:    queued editor messages (prepare_load, set_param), transport,
//               then note/set_param per input event and process between
//               event times, then meters, values and frame for telemetry
//   flush:      queued editor messages, then note/set_param per event
//   host reset: reset
// Every operation runs on the thread that owns the engine, and none but the
// constructor may allocate, lock or wait.
#pragma once

#include <cstdint>
#include <span>

#include "quillframe-bridge/fn_ref.h"
#include "quillframe-bridge/note.h"
#include "quillframe-bridge/transport.h"

namespace quillframe_bridge::engine {

using note::NoteEvent;
using transport::Transport;

// 0, 1 or 2 output channels of equal length; process overwrites them.
using Channels = std::span<const std::span<float>>;
// (value index, value): the frame keeps indices 0..15.
using ValueSink = FnRef<void(std::uint32_t, float)>;
// (meter pair index, left, right): the frame keeps indices 0..3.
using MeterSink = FnRef<void(std::uint32_t, float, float)>;
// One display frame; the frame cuts it to the telemetry frame capacity.
using FrameSink = FnRef<void(std::span<const std::uint32_t>)>;

template <class E>
concept Engine = requires(E& e, const NoteEvent& note, const Transport& transport, Channels channels,
                          ValueSink values, MeterSink meters, FrameSink frame) {
  e.note(note);
  // Plain value, already clamped; an unknown index is ignored.
  e.set_param(std::uint32_t{}, float{});
  e.transport(transport);
  e.process(channels);
  // Silences everything and restarts from the current parameter values.
  e.reset();
  e.values(values);
  e.meters(meters);
  e.frame(frame);
  e.scope();
  // A whole new set of values follows; the engine may fade out and reset.
  e.prepare_load();
};

// Empty bodies for the operations an engine may leave alone. Derive from it
// and hide the ones the engine implements.
struct EngineDefaults {
  void meters(MeterSink) {}
  void frame(FrameSink) {}
  void scope() {}
  void prepare_load() {}
};

}  // namespace quillframe_bridge::engine
