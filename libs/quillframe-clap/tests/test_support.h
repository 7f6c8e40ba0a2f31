// Host-side event lists and a recording engine for the frame's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "quillframe-bridge/engine.h"
#include "quillframe-clap/abi.h"
#include "quillframe-model/param.h"
#include "test-host/test_host.h"

namespace clap_test {

namespace abi = quillframe_clap::abi;

// Records what the plug-in pushes: (type, param id, value).
struct OutputList {
  struct Pushed {
    std::uint16_t type;
    std::uint32_t id;
    double value;
    bool operator==(const Pushed&) const = default;
  };
  std::vector<Pushed> pushed;
  abi::OutputEvents list{};

  // ctx and try_push are set on each call, so the pointer stays tied to this object. Any event
  // other than a param value is read as a gesture and recorded with value 0. Every push is
  // accepted.
  const abi::OutputEvents* get() {
    list.ctx = this;
    list.try_push = [](const abi::OutputEvents* l, const abi::EventHeader* h) {
      auto* self = static_cast<OutputList*>(l->ctx);
      if (h->type == abi::kEventParamValue) {
        const auto* v = reinterpret_cast<const abi::EventParamValue*>(h);
        self->pushed.push_back({h->type, v->param_id, v->value});
      } else {
        const auto* g = reinterpret_cast<const abi::EventParamGesture*>(h);
        self->pushed.push_back({h->type, g->param_id, 0.0});
      }
      return true;
    };
    return &list;
  }
};

// An engine that writes down every call as text.
struct RecordingEngine : quillframe_bridge::engine::EngineDefaults {
  std::vector<std::string> calls;
  quillframe_bridge::transport::Transport last_transport;

  // Records "on K" or "off K" with the key number; any other note event is recorded as "midi".
  void note(const quillframe_bridge::note::NoteEvent& n) {
    if (auto* on = n.as<quillframe_bridge::note::NoteEvent::NoteOn>())
      calls.push_back("on " + std::to_string(on->key));
    else if (auto* off = n.as<quillframe_bridge::note::NoteEvent::NoteOff>())
      calls.push_back("off " + std::to_string(off->key));
    else
      calls.push_back("midi");
  }
  // std::to_string prints six decimals, so a call reads like "set 2=0.500000".
  void set_param(std::uint32_t i, float v) { calls.push_back("set " + std::to_string(i) + "=" + std::to_string(v)); }
  void transport(const quillframe_bridge::transport::Transport& t) { last_transport = t; }
  // Records the frame count of the first channel, or 0 when there are none. It then fills every
  // sample with 0.25 so tests can see the engine wrote the output.
  void process(quillframe_bridge::engine::Channels ch) {
    calls.push_back("process " + std::to_string(ch.empty() ? 0 : ch[0].size()));
    for (auto c : ch)
      for (float& s : c) s = 0.25f;
  }
  void reset() { calls.push_back("reset"); }
  void values(quillframe_bridge::engine::ValueSink) {}
  void prepare_load() { calls.push_back("prepare_load"); }
};

// A small table: ids 0..n-1, continuous 0..1 except row 1, a toggle.
inline std::vector<quillframe_model::param::ParamSpec> small_table(std::size_t n) {
  // Each id equals its row index. All rows default to 0.5; only row 1 is a toggle.
  std::vector<quillframe_model::param::ParamSpec> t;
  for (std::size_t i = 0; i < n; ++i) {
    quillframe_model::param::ParamSpec s{};
    s.name = "P";
    s.min = 0.0f;
    s.max = 1.0f;
    s.default_value = 0.5f;
    if (i == 1) s.kind = quillframe_model::param::ParamKind::toggle();
    s.id = static_cast<std::uint32_t>(i);
    t.push_back(s);
  }
  return t;
}

}  // namespace clap_test
