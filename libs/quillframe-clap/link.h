// The frame's side of the editor-audio link: turns the editor's queued
// messages into engine calls and host events. It lives in the main-thread
// object while the instance is inactive and in the processor while active;
// whichever holds it drains it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "quillframe-bridge/native.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/events.h"
#include "quillframe-model/param.h"

namespace quillframe_clap::link {

using quillframe_bridge::event::EngineEvent;
using quillframe_model::param::ParamSpec;

class Link {
 public:
  static constexpr std::size_t kPageGroups = 8;

  explicit Link(quillframe_bridge::native::EngineEnd end)
      : end_(std::move(end)), gesture_open_(std::make_unique<std::uint8_t[]>(end_.param_count())) {}

  quillframe_bridge::native::EngineEnd& end() { return end_; }
  std::optional<std::uint16_t> shown(std::size_t group) const { return group < kPageGroups ? shown_[group] : std::nullopt; }

  // The audio form (engine given) or the main form (engine null): a pending
  // whole-value reload, then a resync after an overflow, then the queued
  // events, then the closing of gestures the host saw opened.
  template <class E>
  void ui_to_host(std::span<const ParamSpec> params, const abi::OutputEvents* out, E* engine) {
    const std::size_t n = end_.param_count();
    bool recovered = false;
    if (end_.take_reloaded()) {
      recovered = true;
      end_.discard_queue();
      for (std::size_t i = 0; i < n; ++i) end_.set_local(i, end_.ui_value(i));
      if (engine != nullptr && n > 0) {
        engine->prepare_load();
        for (std::uint32_t i = 0; i < n; ++i) engine->set_param(i, end_.ui_value(i));
      }
    }
    if (end_.take_resync()) {
      recovered = true;
      end_.discard_queue();
      for (std::uint32_t i = 0; i < n; ++i) set_param(params, out, engine, i, end_.ui_value(i));
    }
    while (auto e = end_.pop()) handle(params, out, engine, *e);
    if (recovered) {
      for (std::uint32_t i = 0; i < n; ++i) {
        if (gesture_open_[i] == 0) continue;
        gesture_open_[i] = 0;
        events::push_gesture(out, params[i].id, false);
      }
    }
  }

  // The main-thread form, without an engine.
  void ui_to_host(std::span<const ParamSpec> params, const abi::OutputEvents* out) {
    ui_to_host<NoEngine>(params, out, nullptr);
  }

 private:
  struct NoEngine {
    void prepare_load() {}
    void set_param(std::uint32_t, float) {}
  };

  template <class E>
  void set_param(std::span<const ParamSpec> params, const abi::OutputEvents* out, E* engine, std::uint32_t index,
                 float value) {
    end_.set_local(index, value);
    if (engine != nullptr) engine->set_param(index, value);
    events::push_value(out, params[index].id, value);
  }

  template <class E>
  void handle(std::span<const ParamSpec> params, const abi::OutputEvents* out, E* engine, const EngineEvent& e) {
    using Tag = EngineEvent::Tag;
    switch (e.tag) {
      case Tag::SetParam:
        set_param(params, out, engine, e.index, e.value);
        break;
      case Tag::GestureBegin:
        if (e.index < end_.param_count() && gesture_open_[e.index] == 0) {
          gesture_open_[e.index] = 1;
          events::push_gesture(out, params[e.index].id, true);
        }
        break;
      case Tag::GestureEnd:
        if (e.index < end_.param_count() && gesture_open_[e.index] == 1) {
          gesture_open_[e.index] = 0;
          events::push_gesture(out, params[e.index].id, false);
        }
        break;
      case Tag::ShowPage:
        if (e.group < kPageGroups) shown_[e.group] = e.page();
        break;
      case Tag::PresetLoad:
        if (engine != nullptr) engine->prepare_load();
        break;
    }
  }

  std::array<std::optional<std::uint16_t>, kPageGroups> shown_{};
  quillframe_bridge::native::EngineEnd end_;
  std::unique_ptr<std::uint8_t[]> gesture_open_;
};

}  // namespace quillframe_clap::link
