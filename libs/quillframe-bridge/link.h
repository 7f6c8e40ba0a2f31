// The editor's end of the link to the audio side. Used on the host's main
// thread only; the editor state owns it through a unique_ptr.
#pragma once

#include <cstdint>
#include <span>

#include "quillframe-bridge/event.h"
#include "quillframe-bridge/fn_ref.h"

namespace quillframe_bridge::telemetry {
class TelemetryReader;
}

namespace quillframe_bridge::link {

// (parameter index, host value).
using HostSink = FnRef<void(std::uint32_t, float)>;

class EngineLink {
 public:
  virtual ~EngineLink() = default;

  // Queues the event for the audio side without blocking. A full queue may
  // drop it; the audio side then resends every value and closes open gestures.
  virtual void send(const event::EngineEvent& event) = 0;
  // Calls back once per parameter the host changed since the last poll, with
  // its newest value.
  virtual void poll_host(HostSink changed) = 0;
  // Hands a whole value set (table order) to the audio side in one step.
  virtual void load(std::span<const float> values) = 0;
  // The engine's telemetry, or null when this link carries none (the editor
  // then skips its meters and displays).
  virtual telemetry::TelemetryReader* telemetry() { return nullptr; }
};

}  // namespace quillframe_bridge::link
