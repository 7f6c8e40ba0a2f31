// The instance's fixed answers: one stereo output "main", no audio input, one
// note input "notes" taking CLAP and MIDI events (CLAP preferred), latency 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "quillframe-clap/abi.h"

namespace quillframe_clap::ports {

// The binding layer's check that the instance is ready and the info record
// present (a null one is reported naming `record`).
using ReadyCheck = bool (*)(const abi::Plugin*, const char* call, const void* info, const char* record) noexcept;

// Fills the fixed output port. The name is zeroed before the four bytes of "main" are copied,
// which supplies its terminating NUL.
inline void fill_audio_port(abi::AudioPortInfo& info) {
  info.id = 0;
  std::memset(info.name, 0, sizeof info.name);
  std::memcpy(info.name, "main", 4);
  info.flags = abi::kAudioPortIsMain;
  info.channel_count = 2;
  info.port_type = abi::kPortStereo;
  // No in-place partner port is declared.
  info.in_place_pair = abi::kInvalidId;
}

inline void fill_note_port(abi::NotePortInfo& info) {
  info.id = 0;
  info.supported_dialects = abi::kNoteDialectClap | abi::kNoteDialectMidi;
  info.preferred_dialect = abi::kNoteDialectClap;
  std::memset(info.name, 0, sizeof info.name);
  std::memcpy(info.name, "notes", 5);
}

// Each entry point asks ready first and answers nothing when it fails. The counts then follow the
// fixed layout: no audio input and one audio output.
template <ReadyCheck ready>
std::uint32_t audio_count(const abi::Plugin* p, bool is_input) noexcept {
  if (!ready(p, "audio_ports.count", nullptr, nullptr)) return 0;
  return is_input ? 0 : 1;
}
template <ReadyCheck ready>
bool audio_get(const abi::Plugin* p, std::uint32_t index, bool is_input, abi::AudioPortInfo* info) noexcept {
  // The ready check is given the info pointer, so a null record is reported and refused before
  // anything writes to it.
  if (!ready(p, "audio_ports.get", info, "clap_audio_port_info")) return false;
  // Only output index 0 exists.
  if (index != 0 || is_input) return false;
  fill_audio_port(*info);
  return true;
}
template <ReadyCheck ready>
std::uint32_t note_count(const abi::Plugin* p, bool is_input) noexcept {
  if (!ready(p, "note_ports.count", nullptr, nullptr)) return 0;
  return is_input ? 1 : 0;
}
template <ReadyCheck ready>
bool note_get(const abi::Plugin* p, std::uint32_t index, bool is_input, abi::NotePortInfo* info) noexcept {
  if (!ready(p, "note_ports.get", info, "clap_note_port_info")) return false;
  // Only note input index 0 exists; any request for an output is refused.
  if (index != 0 || !is_input) return false;
  fill_note_port(*info);
  return true;
}
template <ReadyCheck ready>
std::uint32_t latency_get(const abi::Plugin* p) noexcept {
  // The check runs only for its report; latency is 0 whatever it returns.
  ready(p, "latency.get", nullptr, nullptr);
  return 0;
}

// Each ReadyCheck gets its own tables, whose entries are the template functions built with that
// same check.
template <ReadyCheck ready>
inline constexpr abi::PluginAudioPorts kAudioPorts{&audio_count<ready>, &audio_get<ready>};
template <ReadyCheck ready>
inline constexpr abi::PluginNotePorts kNotePorts{&note_count<ready>, &note_get<ready>};
template <ReadyCheck ready>
inline constexpr abi::PluginLatency kLatency{&latency_get<ready>};

}  // namespace quillframe_clap::ports
