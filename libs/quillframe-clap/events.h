// Output events the frame sends to the host: parameter values and gestures,
// all at time 0 in the core event space. A null queue or a refused push is
// ignored.
#pragma once

#include <cstdint>

#include "quillframe-clap/abi.h"

namespace quillframe_clap::events {

inline void push_value(const abi::OutputEvents* out, abi::clap_id id, float value) {
  if (out == nullptr || out->try_push == nullptr) return;
  abi::EventParamValue e{};
  e.header = {sizeof(abi::EventParamValue), 0, abi::kCoreEventSpace, abi::kEventParamValue, 0};
  e.param_id = id;
  e.cookie = nullptr;
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = static_cast<double>(value);
  out->try_push(out, &e.header);
}

inline void push_gesture(const abi::OutputEvents* out, abi::clap_id id, bool begin) {
  if (out == nullptr || out->try_push == nullptr) return;
  abi::EventParamGesture e{};
  e.header = {sizeof(abi::EventParamGesture), 0, abi::kCoreEventSpace,
              begin ? abi::kEventParamGestureBegin : abi::kEventParamGestureEnd, 0};
  e.param_id = id;
  out->try_push(out, &e.header);
}

// Input events of a host list, by position; a null list is empty.
inline std::uint32_t count(const abi::InputEvents* in) {
  return in == nullptr || in->size == nullptr ? 0 : in->size(in);
}
inline const abi::EventHeader* at(const abi::InputEvents* in, std::uint32_t i) {
  return in == nullptr || in->get == nullptr ? nullptr : in->get(in, i);
}

}  // namespace quillframe_clap::events
