// CLAP input events as engine notes.
#pragma once

#include <optional>

#include "quillframe-bridge/note.h"
#include "quillframe-clap/abi.h"

namespace quillframe_clap::notes {

// A note on, off or choke (port 0 or any negative port, channel 0..15, key
// 0..127; the wildcards -1 are refused), or a MIDI event on port 0; none for
// anything else. Pure and allocation-free.
std::optional<quillframe_bridge::note::NoteEvent> note_event(const abi::EventHeader& event);

}  // namespace quillframe_clap::notes
