// The editor's model side, one per plug-in instance, alive whether or not a
// window is open: the parameter model and its controller, the editor's end
// of the engine link, the preset session, the live telemetry copy, the shown
// pages, product factories and the theme. Every editor-side parameter change
// goes through here on its way to the engine and the host. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-bridge/link.h"
#include "quillframe-core/layout.h"
#include "quillframe-model/binding.h"
#include "quillframe-model/controller.h"
#include "quillframe-model/model.h"
#include "quillframe-model/preset.h"
#include "quillframe/live.h"
#include "quillframe/panel.h"
#include "quillframe/preset_session.h"
#include "quillframe/theme.h"
#include "quillframe/widget.h"

namespace quillframe::editor {

using quillframe_core::layout::Control;
using quillframe_core::layout::ControlId;
using quillframe_core::layout::Layout;
using quillframe_model::controller::HostChange;
using quillframe_model::model::Edit;
using quillframe_model::model::ParamIndex;
using quillframe_model::param::ParamSpec;
using quillframe_model::preset::Preset;

class EditorState;

using PanelFactory = std::function<std::unique_ptr<panel::Panel>(EditorState&)>;  // null: no panel
using WidgetFactory = std::function<std::unique_ptr<widget::EditorWidget>(EditorState&)>;
// The text a paste in a text field inserts, if any.
using Clipboard = std::function<std::optional<std::string>()>;
using UiPairs = std::vector<std::pair<std::string, std::string>>;

// A control's id text: "radio.{group}.{index}", else "{kind}.{name}".
std::string svg_id(const Control& control);

class EditorState {
 public:
  // Attaches one binding per layout control (stopping on a misfit), indexes
  // which controls show each parameter and asks the engine for page 0 of
  // every page group.
  EditorState(const Layout& layout, std::span<const ParamSpec> specs,
              std::vector<std::unique_ptr<quillframe_model::binding::Binding>> bindings,
              std::unique_ptr<quillframe_bridge::link::EngineLink> link);
  EditorState(EditorState&&) = default;
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  // A host-side change; a whole state also goes to the audio side in one step.
  void handle_host(HostChange change);
  // Sends what the model logged since the last flush (except host changes).
  void flush_engine();
  // Takes the host's value changes waiting in the link; how many.
  std::size_t pump();
  // Runs f on an edit of origin Ui, then flushes.
  template <class F>
  void edit(F&& f) {
    Edit e(model, quillframe_model::model::Origin::Ui);
    std::forward<F>(f)(e);
    flush_engine();
  }
  // The forms the framework uses.
  void edit_reset(ParamIndex p);
  void edit_begin(ParamIndex p);
  void edit_end(ParamIndex p);
  void edit_set_normalized(ParamIndex p, float v);
  void edit_once_normalized(ParamIndex p, float v);
  void edit_once_plain(ParamIndex p, float v);
  void edit_once_step(ParamIndex p, std::size_t index);
  void edit_grouped(ParamIndex p, float v);
  bool undo();
  bool redo();

  // Tooltip text of a control.
  std::optional<std::string> describe(ControlId control) const;
  // Stops on a group past the layout's or a page past the group's.
  void show_page(std::uint16_t group, std::uint16_t page);

  // The editor's part of the plug-in state.
  UiPairs ui_state() const;
  void restore_ui_state(const UiPairs& pairs);

  void set_widget(ControlId control, WidgetFactory factory);
  void set_panel(ControlId control, PanelFactory factory);
  void set_clipboard(std::shared_ptr<Clipboard> hook) { clipboard = std::move(hook); }

  // Meters: a level match against engine meter pair `meter`, the reading of a
  // meter control, and what a meter control shows.
  bool match_level(std::size_t meter, ParamIndex param, float target_db);
  std::optional<live::MeterReading> meter_reading(ControlId control) const;
  void set_meter_source(ControlId control, live::MeterSource source);

  // --- Presets ---------------------------------------------------------
  void set_presets(std::unique_ptr<quillframe::presets::PresetStore> store,
                   std::span<const presets::FactoryPreset> factory);
  // A store over the shared one and the factory list; none without a store.
  std::optional<std::pair<std::unique_ptr<quillframe::presets::SharedStore>, std::span<const presets::FactoryPreset>>>
  preset_setup() const;
  void set_preset_io(std::shared_ptr<quillframe::presets::PresetIo> io) { presets.io = std::move(io); }
  void set_text_prompt(std::shared_ptr<quillframe::prompt::TextPrompt> p) { presets.prompt = std::move(p); }
  void set_preset_name(std::string name) { presets.name = std::move(name); }
  void set_preset_place(std::optional<presets::Place> place) { presets.place = std::move(place); }
  void set_randomiser(presets::Randomiser f) { presets.randomiser = std::move(f); }
  void set_random_kind(presets::RandomKind f) { presets.random_kind = std::move(f); }
  void flash_preset(std::string text) { presets.status = std::move(text); }

  // Applies a preset as one undo step, after a preset-load event so that
  // the engine fades instead of clicking.
  void load_preset(const Preset& preset);
  void init_preset();
  // The previous or next preset over the factory, then the user presets.
  quillframe_base::Status step_preset(bool forward);
  Preset capture_preset(std::string name) const;
  quillframe_base::Status write_user_preset(std::string_view name, std::optional<std::string_view> folder);
  // None when the preset has no user place (the caller asks for a name).
  std::optional<quillframe_base::Status> save_preset_in_place();
  quillframe_base::Result<std::string> import_preset_text(std::string_view text);
  // A preset is loaded; a library's presets are added to the user store.
  void import_and_flash(std::string_view text);
  std::string import_library_text(std::string_view text);
  // The whole user store as library text; none without a store.
  std::optional<std::string> export_library_text() const;
  std::pair<std::string, std::string> current_preset_text() const;
  void randomise_preset();
  void randomise_preset_seeded(quillframe::random::Seed seed);

  // --- Fields ------------------------------------------------------------
  quillframe_model::model::Model model;
  quillframe_model::controller::Controller controller;
  std::unique_ptr<quillframe_bridge::link::EngineLink> link;
  std::vector<std::vector<ControlId>> controls_of;  // per parameter
  presets::PresetSession presets;
  std::vector<std::pair<ControlId, PanelFactory>> panels;
  std::vector<std::pair<ControlId, WidgetFactory>> widgets;
  live::Live live;
  std::vector<std::uint16_t> pages;  // shown page per page group
  std::shared_ptr<Clipboard> clipboard;
  const Layout& layout;
  std::uint64_t engine_cursor = 0;
  std::uint64_t view_cursor = 0;
  theme::Theme theme;
  double now = 0;  // ms, the window's clock
  std::optional<std::pair<float, float>> pointer;
  bool host_flush = false;     // the host must be asked for a parameter flush
  bool pages_changed = false;  // the view must re-apply the pages
  // Set by the editor view while one exists. Without a view nobody reads the
  // log at the view cursor, so it follows the engine cursor and the log stays
  // compact (a new view skips the whole log anyway).
  bool view_attached = false;

 private:
  void compact_log();
};

// "EditorState { model: .., controller: .., .. }".
std::ostream& operator<<(std::ostream& os, const EditorState& s);

}  // namespace quillframe::editor
