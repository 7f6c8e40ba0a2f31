// A small faceplate and parameter table with a link that records what the
// editor sends, shared by the editor-state and preset tests.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "quillframe-bridge/link.h"
#include "quillframe-core/layout.h"
#include "quillframe-model/binding_knob.h"
#include "quillframe-model/binding_preset_button.h"
#include "quillframe-model/binding_tab.h"
#include "quillframe-model/binding_unbound.h"
#include "quillframe/editor_state.h"

namespace quillframe::test {

using quillframe_bridge::event::EngineEvent;
using quillframe_core::layout::Control;
using quillframe_core::layout::ControlKind;
using quillframe_core::layout::Layout;
using quillframe_core::layout::PageGroup;
using quillframe_model::param::ParamSpec;

// Everything the recording link sees. It is held behind a shared pointer so a test can still read
// it after the link is moved into the editor state.
struct Recorded {
  std::vector<EngineEvent> sent;
  // Each whole set of values handed over through load, copied in order.
  std::vector<std::vector<float>> loads;
  std::deque<std::pair<std::uint32_t, float>> host;  // waiting for poll_host
};

class RecordingLink final : public quillframe_bridge::link::EngineLink {
 public:
  explicit RecordingLink(std::shared_ptr<Recorded> r) : r_(std::move(r)) {}
  void send(const EngineEvent& e) override { r_->sent.push_back(e); }
  // Drains queued host changes oldest first, passing each index and value to changed. Each pair is
  // popped before the callback, so it is reported once.
  void poll_host(quillframe_bridge::link::HostSink changed) override {
    while (!r_->host.empty()) {
      auto [i, v] = r_->host.front();
      r_->host.pop_front();
      changed(i, v);
    }
  }
  void load(std::span<const float> values) override { r_->loads.emplace_back(values.begin(), values.end()); }

 private:
  std::shared_ptr<Recorded> r_;
};

inline constexpr std::array<std::string_view, 3> kShapes = {"Sine", "Tri", "Saw"};

// A continuous parameter shown with two decimals, which is why describe prints Cutoff as 0.50.
inline ParamSpec continuous(std::string_view name, float lo, float hi, float def, std::uint32_t id) {
  ParamSpec s;
  s.name = name;
  s.min = lo;
  s.max = hi;
  s.default_value = def;
  s.decimals = 2;
  return s.with_id(id);
}

// Parameter indices 0 to 3 match their ids. Gain, at index 3, is bound from control 5, not control
// 3.
inline const std::array<ParamSpec, 4> kSpecs = {
    continuous("Cutoff", 0.0f, 1.0f, 0.5f, 0),
    ParamSpec::stepped("Shape", kShapes, 0).with_id(1),
    ParamSpec::toggle("Sync", false).with_id(2),
    continuous("Gain", 0.0f, 4.0f, 1.0f, 3),
};

// Page images cover the faceplate; a page group shows its region of them.
inline const std::array<quillframe_core::raster::EmbeddedPngs, 2> kPages = {{
    {std::span<const quillframe_core::raster::EmbeddedSource>{}, {1120, 570}},
    {std::span<const quillframe_core::raster::EmbeddedSource>{}, {1120, 570}},
}};

// Two page groups over the same two page images, so each group has pages 0 and 1.
inline const std::array<PageGroup, 2> kGroups = {{
    {"fx", kPages, {0, 0, 100, 50}},
    {"osc", kPages, {0, 50, 100, 50}},
}};

// Six controls numbered 0 to 5 in table order; the meter at index 3 has no parameter.
inline const std::array<Control, 6> kControls = {{
    {{10, 10, 40, 40}, "cutoff", nullptr, ControlKind::Knob, 0, std::nullopt},
    {{60, 10, 40, 40}, "shape", nullptr, ControlKind::Knob, 1, std::nullopt},
    {{10, 60, 200, 20}, "name", nullptr, ControlKind::Preset, 2, std::nullopt},
    {{220, 10, 10, 80}, "out", nullptr, ControlKind::Meter, 3, std::nullopt},
    {{240, 10, 40, 20}, "fx1", nullptr, ControlKind::tab("fx", 1), 4, std::nullopt},
    {{60, 60, 40, 40}, "gain", nullptr, ControlKind::Knob, 5, std::nullopt},
}};

inline const Layout kLayout{kControls, kGroups, {1120, 570}};

// One binding per control, in kControls order. The editor state stops construction if the count is
// wrong or a bound parameter index is out of range.
inline std::vector<std::unique_ptr<quillframe_model::binding::Binding>> bindings() {
  namespace b = quillframe_model::binding;
  std::vector<std::unique_ptr<b::Binding>> out;
  out.push_back(std::make_unique<b::ParamKnob>(0));
  out.push_back(std::make_unique<b::ParamKnob>(1));
  out.push_back(std::make_unique<b::PresetButton>());
  out.push_back(std::make_unique<b::Unbound>());
  out.push_back(std::make_unique<b::TabButton>());
  out.push_back(std::make_unique<b::ParamKnob>(3));
  return out;
}

// A ready editor over this faceplate. Construction already sends one show_page per group, so tests
// call take_sent first to start clean.
struct Editor {
  std::shared_ptr<Recorded> rec = std::make_shared<Recorded>();
  editor::EditorState state{kLayout, kSpecs, bindings(), std::make_unique<RecordingLink>(rec)};

  // What was sent since the last call.
  std::vector<EngineEvent> take_sent() { return std::exchange(rec->sent, {}); }
};

}  // namespace quillframe::test
