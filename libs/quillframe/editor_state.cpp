#include "quillframe/editor_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace quillframe::editor {

using quillframe_base::check;
using quillframe_base::fail;
using quillframe_bridge::event::EngineEvent;
using quillframe_model::log::LogEvent;
using quillframe_model::model::Origin;

namespace num = quillframe_base::num;

namespace {

// An unsigned 16-bit decimal: one optional leading "+", digits only, no overflow.
std::optional<std::uint16_t> parse_u16(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

constexpr std::string_view kPagePrefix = "page.";

}  // namespace

std::string svg_id(const Control& control) {
  if (control.kind.tag == quillframe_core::layout::ControlKind::Radio)
    return "radio." + std::string(control.kind.group) + "." + std::to_string(control.kind.position);
  return std::string(quillframe_model::binding::kind_name(control.kind)) + "." + std::string(control.name);
}

EditorState::EditorState(const Layout& layout_, std::span<const ParamSpec> specs,
                         std::vector<std::unique_ptr<quillframe_model::binding::Binding>> bindings,
                         std::unique_ptr<quillframe_bridge::link::EngineLink> link_)
    : model(specs),
      controller(std::move(bindings)),
      link(std::move(link_)),
      live(layout_),
      layout(layout_) {
  const std::size_t count = controller.bindings.size();
  check(count == layout.controls.size(), "one binding per control is required (" + std::to_string(count) +
                                             " bindings, " + std::to_string(layout.controls.size()) + " controls)");
  check(link != nullptr, "the editor state needs an engine link");

  for (const auto& control : layout.controls) {
    check(control.id < count, "control id " + std::to_string(control.id) + " out of range for " +
                                  std::to_string(count) + " bindings");
    auto& binding = *controller.bindings[control.id];
    auto stop = [&](const std::string& error) { fail("control \"" + svg_id(control) + "\" " + error); };
    for (ParamIndex p : binding.params())
      if (auto spec = quillframe_model::binding::spec_of(specs, p); !spec) stop(spec.error());
    if (auto status = binding.attach(control, specs, layout); !status) stop(status.error());
  }

  controls_of.resize(specs.size());
  for (const auto& control : layout.controls)
    for (ParamIndex p : controller.bindings[control.id]->params()) controls_of[p].push_back(control.id);

  for (std::size_t j = 0; j < layout.page_groups.size(); ++j) {
    check(j <= 0xFFFF, "page groups fit u16");
    link->send(EngineEvent::show_page(static_cast<std::uint16_t>(j), 0));
  }

  pages.assign(layout.page_groups.size(), 0);
  engine_cursor = model.log().end();
  view_cursor = engine_cursor;
}

void EditorState::compact_log() {
  if (!view_attached) view_cursor = engine_cursor;
  const std::uint64_t cursors[] = {engine_cursor, view_cursor};
  model.log().compact(cursors);
}

void EditorState::flush_engine() {
  const auto events = model.log().read(engine_cursor);
  bool value_sent = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const LogEvent& e = events[i];
    if (e.origin == Origin::Host) continue;
    host_flush = true;
    switch (e.kind) {
      case LogEvent::Kind::ParamChanged:
        link->send(EngineEvent::set_param(e.param, e.value));
        value_sent = true;
        break;
      case LogEvent::Kind::GestureBegin:
        link->send(EngineEvent::gesture_begin(e.param));
        break;
      case LogEvent::Kind::GestureEnd:
        link->send(EngineEvent::gesture_end(e.param));
        break;
    }
  }
  if (value_sent && !presets.loading && !presets.modified) presets.modified = true;
  compact_log();
}

void EditorState::handle_host(HostChange change) {
  const bool whole = std::holds_alternative<HostChange::State>(change.change);
  controller.handle_host(model, std::move(change));
  flush_engine();
  if (whole) {
    link->load(model.values());
    host_flush = true;
  }
}

std::size_t EditorState::pump() {
  std::vector<std::pair<std::uint32_t, float>> changed;
  link->poll_host([&](std::uint32_t index, float value) { changed.emplace_back(index, value); });
  std::size_t applied = 0;
  for (const auto& [index, value] : changed) {
    // The link is sized for this table; anything else is not ours to apply.
    if (index >= model.size()) continue;
    controller.handle_host(model, HostChange{HostChange::Value{index, value}});
    ++applied;
  }
  flush_engine();
  return applied;
}

void EditorState::edit_reset(ParamIndex p) {
  edit([&](Edit& e) { e.reset(p); });
}
void EditorState::edit_begin(ParamIndex p) {
  edit([&](Edit& e) { e.begin(p); });
}
void EditorState::edit_end(ParamIndex p) {
  edit([&](Edit& e) { e.end(p); });
}
void EditorState::edit_set_normalized(ParamIndex p, float v) {
  edit([&](Edit& e) { e.set_normalized(p, v); });
}
void EditorState::edit_once_normalized(ParamIndex p, float v) {
  edit([&](Edit& e) {
    e.begin(p);
    e.set_normalized(p, v);
    e.end(p);
  });
}
void EditorState::edit_once_plain(ParamIndex p, float v) {
  edit([&](Edit& e) {
    e.begin(p);
    e.set(p, v);
    e.end(p);
  });
}
void EditorState::edit_once_step(ParamIndex p, std::size_t index) {
  edit_once_plain(p, static_cast<float>(index));
}
void EditorState::edit_grouped(ParamIndex p, float v) {
  edit([&](Edit& e) {
    e.group([&](Edit& g) {
      g.begin(p);
      g.set(p, v);
      g.end(p);
    });
  });
}

bool EditorState::undo() {
  const bool done = model.undo();
  flush_engine();
  return done;
}

bool EditorState::redo() {
  const bool done = model.redo();
  flush_engine();
  return done;
}

std::optional<std::string> EditorState::describe(ControlId control) const {
  check(control < controller.bindings.size(), "control id " + std::to_string(control) + " out of range");
  const auto& binding = *controller.bindings[control];
  if (auto text = binding.describe(model)) return text;
  if (layout.control(control).kind.tag == quillframe_core::layout::ControlKind::Preset && presets.comment)
    return presets.comment;
  const auto params = binding.params();
  if (params.empty() || params.front() >= model.size()) return std::nullopt;
  const auto& spec = model.spec(params.front());
  return std::string(spec.name) + "  " + spec.format(model.value(params.front()));
}

void EditorState::show_page(std::uint16_t group, std::uint16_t page) {
  check(group < layout.page_groups.size(), "page group index " + std::to_string(group) + " out of range");
  const auto& g = layout.page_groups[group];
  if (page >= g.pages.size())
    fail("page group " + std::string(g.name) + " has no page " + std::to_string(page));
  if (pages[group] == page) return;
  pages[group] = page;
  pages_changed = true;
  link->send(EngineEvent::show_page(group, page));
}

UiPairs EditorState::ui_state() const {
  UiPairs out;
  for (std::size_t g = 0; g < layout.page_groups.size() && g < pages.size(); ++g)
    out.emplace_back(std::string(kPagePrefix) + std::string(layout.page_groups[g].name), std::to_string(pages[g]));
  if (presets.name) out.emplace_back("preset.name", *presets.name);
  if (presets.comment) out.emplace_back("preset.comment", *presets.comment);
  if (presets.place) out.emplace_back("preset.place", presets.place->key());
  if (presets.modified) out.emplace_back("preset.modified", "1");
  return out;
}

void EditorState::restore_ui_state(const UiPairs& pairs) {
  presets.comment.reset();
  presets.name.reset();
  presets.place.reset();
  presets.modified = false;
  for (const auto& [key, value] : pairs) {
    if (key == "preset.name") {
      presets.name = value;
    } else if (key == "preset.comment") {
      presets.comment = value;
    } else if (key == "preset.modified") {
      presets.modified = value == "1";
    } else if (key == "preset.place") {
      presets.place.reset();
      const std::string_view v(value);
      if (v.starts_with("factory:")) {
        const auto folder = v.substr(8);
        auto it = std::find_if(presets.factory.begin(), presets.factory.end(),
                               [&](const presets::FactoryPreset& f) { return f.folder == folder; });
        // Keep the table's own text, so the place names only real folders.
        if (it != presets.factory.end()) presets.place = presets::Place::factory(it->folder);
      } else if (v.starts_with("user:")) {
        const auto folder = v.substr(5);
        if (folder.empty()) {
          presets.place = presets::Place::user();
        } else if (auto valid = quillframe::presets::valid_folder_name(folder)) {
          // The state comes from outside: a folder name the store would refuse
          // is no place a later save in place may write to.
          presets.place = presets::Place::user(*valid);
        }
      }
    } else if (std::string_view(key).starts_with(kPagePrefix)) {
      const auto group = layout.page_group(std::string_view(key).substr(kPagePrefix.size()));
      const auto page = parse_u16(value);
      if (group && page && *page < layout.page_groups[*group].pages.size()) show_page(*group, *page);
    }
  }
}

void EditorState::set_widget(ControlId control, WidgetFactory factory) {
  std::erase_if(widgets, [&](const auto& w) { return w.first == control; });
  widgets.emplace_back(control, std::move(factory));
}

void EditorState::set_panel(ControlId control, PanelFactory factory) {
  std::erase_if(panels, [&](const auto& p) { return p.first == control; });
  panels.emplace_back(control, std::move(factory));
}

bool EditorState::match_level(std::size_t meter, ParamIndex param, float target_db) {
  if (meter >= live::kEnginePairs) return false;
  const auto [a, b] = live.engine_peaks[meter];
  if (std::isnan(a) && std::isnan(b)) return false;
  const float level = num::max(a, b);
  if (!(level > 0.001f) || param >= model.size()) return false;
  const float value = model.spec(param).clamp(std::pow(10.0f, target_db / 20.0f) / level);
  edit_once_plain(param, value);
  return true;
}

std::optional<live::MeterReading> EditorState::meter_reading(ControlId control) const {
  const auto* slot = live.meter(control);
  if (!slot) return std::nullopt;
  return slot->reading;
}

void EditorState::set_meter_source(ControlId control, live::MeterSource source) {
  auto* slot = live.meter(control);
  if (!slot) fail("control " + std::to_string(control) + " is not a meter");
  slot->source = source;
  slot->ballistics = live::Ballistics{};
}

std::ostream& operator<<(std::ostream& os, const EditorState& s) {
  return os << "EditorState { model: " << s.model << ", controller: " << s.controller << ", .. }";
}

}  // namespace quillframe::editor
