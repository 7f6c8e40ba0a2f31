/*
 * Holds the model, the bindings that tie controls to parameters, the link to the engine, live
 * telemetry and the preset and page state of one editor. Edits go into the model's log.
 * flush_engine reads the log from engine_cursor_ and sends each edit not made by the host to the
 * engine, while attached views read it through ViewCursors, which are weakly held here.
 * compact_log drops only the entries before the oldest of these cursors. Page choices and preset
 * details go out to the host as string pairs and come back through restore_ui_state.
 */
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
  // Accumulating in 32 bits is enough: the value is at most 0xFFFF before each multiply, so 10
  // times it plus 9 stays well inside the range.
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
  // Radio buttons are named by group and position, such as "radio.mode.2"; every other control is
  // named by kind and name.
  if (control.kind.tag == quillframe_core::layout::ControlKind::Radio)
    return "radio." + std::string(control.kind.group) + "." + std::to_string(control.kind.position);
  return std::string(quillframe_model::binding::kind_name(control.kind)) + "." + std::string(control.name);
}

EditorState::EditorState(const Layout& layout, std::span<const ParamSpec> specs,
                         std::vector<std::unique_ptr<quillframe_model::binding::Binding>> bindings,
                         std::unique_ptr<quillframe_bridge::link::EngineLink> link)
    : model_(specs),
      controller_(std::move(bindings)),
      link_(std::move(link)),
      live_(layout),
      layout_(layout) {
  const std::size_t count = controller_.bindings.size();
  // Control ids index the bindings directly, so the counts must match.
  check(count == layout_.controls.size(), "one binding per control is required (" + std::to_string(count) +
                                          " bindings, " + std::to_string(layout_.controls.size()) + " controls)");
  check(link_ != nullptr, "the editor state needs an engine link");

  for (const auto& control : layout_.controls) {
    check(control.id < count, "control id " + std::to_string(control.id) + " out of range for " +
                                  std::to_string(count) + " bindings");
    auto& binding = *controller_.bindings[control.id];
    auto stop = [&](const std::string& error) { fail("control \"" + svg_id(control) + "\" " + error); };
    for (ParamIndex p : binding.params())
      if (auto spec = quillframe_model::binding::spec_of(specs, p); !spec) stop(spec.error());
    // Any parameter a binding names must exist in specs before the binding is attached.
    if (auto status = binding.attach(control, specs, layout_); !status) stop(status.error());
  }

  controls_of_.resize(specs.size());
  // Builds the reverse index from a parameter to every control bound to it.
  for (const auto& control : layout_.controls)
    for (ParamIndex p : controller_.bindings[control.id]->params()) controls_of_[p].push_back(control.id);

  for (std::size_t j = 0; j < layout_.page_groups.size(); ++j) {
    check(j <= 0xFFFF, "page groups fit u16");
    // Every page group starts on page 0, which matches pages_ below.
    link_->send(EngineEvent::show_page(static_cast<std::uint16_t>(j), 0));
  }

  pages_.assign(layout_.page_groups.size(), 0);
  // Log entries made before construction are never sent to the engine.
  engine_cursor_ = model_.log().end();
}

std::uint64_t EditorState::view_cursor() const {
  std::optional<std::uint64_t> oldest;
  for (const auto& weak : view_cursors_)
    if (auto at = weak.lock()) oldest = oldest ? std::min(*oldest, *at) : *at;
  // With no live view, the engine's cursor is the oldest position still needed.
  return oldest.value_or(engine_cursor_);
}

void EditorState::compact_log() {
  // Without a view nobody reads the log past the engine, so it stays compact.
  std::erase_if(view_cursors_, [](const auto& weak) { return weak.expired(); });
  const std::uint64_t cursors[] = {engine_cursor_, view_cursor()};
  // Both cursors are passed, so nothing that either the engine or a view has yet to read is
  // dropped.
  model_.log().compact(cursors);
}

ViewCursor EditorState::attach_view() {
  // A new view starts at the oldest position still in the log, so it replays what other readers
  // have not yet moved past.
  std::uint64_t skipped = view_cursor();
  const auto runs = model_.log().read(skipped);
  for (std::size_t i = 0; i < runs.size(); ++i)
    check(runs[i].param < controls_of_.size(), "logged parameter outside the table");
  ViewCursor cursor;
  cursor.at_ = std::make_shared<std::uint64_t>(skipped);
  view_cursors_.push_back(cursor.at_);
  compact_log();
  return cursor;
}

void EditorState::detach_view(ViewCursor& cursor) {
  // Releasing the shared position expires the weak entry, which compact_log then erases.
  cursor.at_.reset();
  compact_log();
}

std::size_t EditorState::views() const {
  return static_cast<std::size_t>(
      std::count_if(view_cursors_.begin(), view_cursors_.end(), [](const auto& weak) { return !weak.expired(); }));
}

void EditorState::set_theme(const theme::Theme& theme) {
  if (theme == theme_) return;
  theme_ = theme;
  // The counter moves only on a real change, so a reader can compare it to spot a new theme.
  ++theme_changes_;
}

void EditorState::read_telemetry(double now) {
  if (auto* reader = link_->telemetry()) live_.read(*reader, now);
}

void EditorState::flush_engine() {
  const auto events = model_.log().read(engine_cursor_);
  bool value_sent = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const LogEvent& e = events[i];
    // Edits from the host are not echoed back to the engine.
    if (e.origin == Origin::Host) continue;
    host_flush_ = true;
    switch (e.kind) {
      case LogEvent::Kind::ParamChanged:
        link_->send(EngineEvent::set_param(e.param, e.value));
        value_sent = true;
        break;
      case LogEvent::Kind::GestureBegin:
        link_->send(EngineEvent::gesture_begin(e.param));
        break;
      case LogEvent::Kind::GestureEnd:
        link_->send(EngineEvent::gesture_end(e.param));
        break;
    }
  }
  // Only a value change marks the preset modified, and never while a preset is loading.
  if (value_sent && !presets_.loading && !presets_.modified) presets_.modified = true;
  compact_log();
}

void EditorState::handle_host(HostChange change) {
  const bool whole = std::holds_alternative<HostChange::State>(change.change);
  controller_.handle_host(model_, std::move(change));
  flush_engine();
  if (whole) {
    // After a whole-state change the engine receives every value at once.
    link_->load(model_.values());
    host_flush_ = true;
  }
}

std::size_t EditorState::pump() {
  std::vector<std::pair<std::uint32_t, float>> changed;
  // Host values are collected first and applied after polling ends, so the callback does not touch
  // the model.
  link_->poll_host([&](std::uint32_t index, float value) { changed.emplace_back(index, value); });
  std::size_t applied = 0;
  for (const auto& [index, value] : changed) {
    // The link is sized for this table; anything else is not ours to apply.
    if (index >= model_.size()) continue;
    controller_.handle_host(model_, HostChange{HostChange::Value{index, value}});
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
  // The step index is used as the plain value itself.
  edit_once_plain(p, static_cast<float>(index));
}
void EditorState::edit_grouped(ParamIndex p, float v) {
  edit([&](Edit& e) {
    // The nested group wraps the begin, set and end in a group.
    e.group([&](Edit& g) {
      g.begin(p);
      g.set(p, v);
      g.end(p);
    });
  });
}

bool EditorState::undo() {
  const bool done = model_.undo();
  flush_engine();
  return done;
}

bool EditorState::redo() {
  const bool done = model_.redo();
  flush_engine();
  return done;
}

std::optional<std::string> EditorState::describe(ControlId control) const {
  check(control < controller_.bindings.size(), "control id " + std::to_string(control) + " out of range");
  const auto& binding = *controller_.bindings[control];
  // The binding's own text comes first; a preset control without one then shows the preset
  // comment; otherwise the first parameter is shown as its name, two spaces and its formatted
  // value.
  if (auto text = binding.describe(model_)) return text;
  if (layout_.control(control).kind.tag == quillframe_core::layout::ControlKind::Preset && presets_.comment)
    return presets_.comment;
  const auto params = binding.params();
  if (params.empty() || params.front() >= model_.size()) return std::nullopt;
  const auto& spec = model_.spec(params.front());
  return std::string(spec.name) + "  " + spec.format(model_.value(params.front()));
}

void EditorState::show_page(std::uint16_t group, std::uint16_t page) {
  check(group < layout_.page_groups.size(), "page group index " + std::to_string(group) + " out of range");
  const auto& g = layout_.page_groups[group];
  if (page >= g.pages.size())
    fail("page group " + std::string(g.name) + " has no page " + std::to_string(page));
  // Choosing the page already shown sends nothing and leaves the counter alone.
  if (pages_[group] == page) return;
  pages_[group] = page;
  ++page_changes_;
  link_->send(EngineEvent::show_page(group, page));
}

UiPairs EditorState::ui_state() const {
  UiPairs out;
  for (std::size_t g = 0; g < layout_.page_groups.size() && g < pages_.size(); ++g)
    out.emplace_back(std::string(kPagePrefix) + std::string(layout_.page_groups[g].name), std::to_string(pages_[g]));
  if (presets_.name) out.emplace_back("preset.name", *presets_.name);
  if (presets_.comment) out.emplace_back("preset.comment", *presets_.comment);
  if (presets_.place) out.emplace_back("preset.place", presets_.place->key());
  if (presets_.modified) out.emplace_back("preset.modified", "1");
  return out;
}

void EditorState::restore_ui_state(const UiPairs& pairs) {
  // Preset fields are cleared first, so keys missing from the pairs leave them unset rather than
  // stale.
  presets_.comment.reset();
  presets_.name.reset();
  presets_.place.reset();
  presets_.modified = false;
  for (const auto& [key, value] : pairs) {
    if (key == "preset.name") {
      presets_.name = value;
    } else if (key == "preset.comment") {
      presets_.comment = value;
    } else if (key == "preset.modified") {
      presets_.modified = value == "1";
    } else if (key == "preset.place") {
      presets_.place.reset();
      const std::string_view v(value);
      if (v.starts_with("factory:")) {
        // The 8 skips "factory:"; a folder not among the factory presets leaves no place.
        const auto folder = v.substr(8);
        auto it = std::find_if(presets_.factory.begin(), presets_.factory.end(),
                               [&](const presets::FactoryPreset& f) { return f.folder == folder; });
        // Keep the table's own text, so the place names only real folders.
        if (it != presets_.factory.end()) presets_.place = presets::Place::factory(it->folder);
      } else if (v.starts_with("user:")) {
        // The 5 skips "user:"; an empty folder means the user root.
        const auto folder = v.substr(5);
        if (folder.empty()) {
          presets_.place = presets::Place::user();
        } else if (auto valid = quillframe::presets::valid_folder_name(folder)) {
          // The state comes from outside: a folder name the store would refuse
          // is no place a later save in place may write to.
          presets_.place = presets::Place::user(*valid);
        }
      }
    } else if (std::string_view(key).starts_with(kPagePrefix)) {
      const auto group = layout_.page_group(std::string_view(key).substr(kPagePrefix.size()));
      const auto page = parse_u16(value);
      // An unknown group, a bad number or a page out of range is ignored, so show_page is never
      // made to fail here.
      if (group && page && *page < layout_.page_groups[*group].pages.size()) show_page(*group, *page);
    }
  }
}

void EditorState::set_widget(ControlId control, WidgetFactory factory) {
  // A control has at most one factory; setting a new one replaces the old.
  std::erase_if(widgets_, [&](const auto& w) { return w.first == control; });
  widgets_.emplace_back(control, std::move(factory));
}

void EditorState::set_panel(ControlId control, PanelFactory factory) {
  std::erase_if(panels_, [&](const auto& p) { return p.first == control; });
  panels_.emplace_back(control, std::move(factory));
}

bool EditorState::match_level(std::size_t meter, ParamIndex param, float target_db) {
  if (meter >= live::kEnginePairs) return false;
  const auto [a, b] = live_.engine_peaks[meter];
  if (std::isnan(a) && std::isnan(b)) return false;
  const float level = num::max(a, b);
  // Levels of 0.001 or less, and NaN, are rejected so the division stays bounded.
  if (!(level > 0.001f) || param >= model_.size()) return false;
  // The gain is the target's linear level over the measured peak: a target of -6 dB is about
  // 0.501, so with a peak of 0.5 the value is about 1.0, clamped to the parameter's range.
  const float value = model_.spec(param).clamp(std::pow(10.0f, target_db / 20.0f) / level);
  edit_once_plain(param, value);
  return true;
}

std::optional<live::MeterReading> EditorState::meter_reading(ControlId control) const {
  const auto* slot = live_.meter(control);
  if (!slot) return std::nullopt;
  return slot->reading;
}

void EditorState::set_meter_source(ControlId control, live::MeterSource source) {
  auto* slot = live_.meter(control);
  if (!slot) fail("control " + std::to_string(control) + " is not a meter");
  slot->source = source;
  // The new source starts from default ballistics instead of the state left by the old source.
  slot->ballistics = live::Ballistics{};
}

std::ostream& operator<<(std::ostream& os, const EditorState& s) {
  return os << "EditorState { model: " << s.model() << ", controller: " << s.controller() << ", .. }";
}

}  // namespace quillframe::editor
