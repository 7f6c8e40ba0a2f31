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

// A view's place in the model's event log, from EditorState::attach_view.
// The state keeps the log from the oldest place an attached view has not
// read; a cursor dropped with its view lets go of the log by itself.
class ViewCursor {
 public:
  ViewCursor() = default;

 private:
  friend class EditorState;
  std::shared_ptr<std::uint64_t> at_;
};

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
    Edit e(model_, quillframe_model::model::Origin::Ui);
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
  // Forgets every widget factory, for a product that installs its own anew.
  void clear_widgets() { widgets_.clear(); }
  void set_clipboard(std::shared_ptr<Clipboard> hook) { clipboard_ = std::move(hook); }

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
  void set_preset_io(std::shared_ptr<quillframe::presets::PresetIo> io) { presets_.io = std::move(io); }
  void set_text_prompt(std::shared_ptr<quillframe::prompt::TextPrompt> p) { presets_.prompt = std::move(p); }
  void set_preset_name(std::string name) { presets_.name = std::move(name); }
  void set_preset_place(std::optional<presets::Place> place) { presets_.place = std::move(place); }
  void set_randomiser(presets::Randomiser f) { presets_.randomiser = std::move(f); }
  void set_random_kind(presets::RandomKind f) { presets_.random_kind = std::move(f); }
  void flash_preset(std::string text) { presets_.status = std::move(text); }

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

  // --- The views ------------------------------------------------------------
  // A new view's place in the log, at its end: what was logged while no view
  // was open is not the view's to show.
  ViewCursor attach_view();
  // The view stops reading the log (dropping its cursor does the same).
  void detach_view(ViewCursor& cursor);
  // How many views are attached.
  std::size_t views() const;
  // Calls f with every event logged since the view's cursor, in order, and
  // moves the cursor to the log's end; whether there was any.
  template <class F>
  bool view_changes(ViewCursor& cursor, F&& f) const {
    if (!cursor.at_) return false;
    const auto runs = model_.log().read(*cursor.at_);
    for (std::size_t i = 0; i < runs.size(); ++i) f(runs[i]);
    return !runs.empty();
  }
  bool has_view_changes(const ViewCursor& cursor) const {
    return cursor.at_ && *cursor.at_ != model_.log().end();
  }
  // The oldest place an attached view has not read; the engine cursor while
  // no view is attached.
  std::uint64_t view_cursor() const;
  // How often show_page changed a page; a view re-applies the pages when
  // this moved since it last looked.
  std::uint64_t page_changes() const { return page_changes_; }
  // How often the theme changed.
  std::uint64_t theme_changes() const { return theme_changes_; }
  // A different theme redraws every view.
  void set_theme(const theme::Theme& theme);
  // One tick's reading of the link's telemetry into `live`, if the link has any.
  void read_telemetry(double now);

  // --- What the state holds ----------------------------------------------
  quillframe_model::model::Model& model() { return model_; }
  const quillframe_model::model::Model& model() const { return model_; }
  quillframe_model::controller::Controller& controller() { return controller_; }
  const quillframe_model::controller::Controller& controller() const { return controller_; }
  quillframe_bridge::link::EngineLink& link() { return *link_; }
  // Which controls show each parameter.
  const std::vector<std::vector<ControlId>>& controls_of() const { return controls_of_; }
  presets::PresetSession& presets() { return presets_; }
  const presets::PresetSession& presets() const { return presets_; }
  const std::vector<std::pair<ControlId, PanelFactory>>& panels() const { return panels_; }
  const std::vector<std::pair<ControlId, WidgetFactory>>& widgets() const { return widgets_; }
  live::Live& live() { return live_; }
  const live::Live& live() const { return live_; }
  // The shown page of each page group.
  const std::vector<std::uint16_t>& pages() const { return pages_; }
  const std::shared_ptr<Clipboard>& clipboard() const { return clipboard_; }
  const Layout& layout() const { return layout_; }
  const theme::Theme& theme() const { return theme_; }
  // The window's clock (ms) at the latest tick or input event.
  double now() const { return now_; }
  // The last pointer position a view saw (logical pixels); none once it left.
  const std::optional<std::pair<float, float>>& pointer() const { return pointer_; }
  // The host must be asked for a parameter flush.
  bool host_flush() const { return host_flush_; }

  // --- What a view and the frame change --------------------------------------
  void set_now(double now) { now_ = now; }
  void set_pointer(std::optional<std::pair<float, float>> pointer) { pointer_ = pointer; }
  void clear_status() { presets_.status.reset(); }
  // Reads and clears the flush request.
  bool take_host_flush() { return std::exchange(host_flush_, false); }

 private:
  void compact_log();

  quillframe_model::model::Model model_;
  quillframe_model::controller::Controller controller_;
  std::unique_ptr<quillframe_bridge::link::EngineLink> link_;
  std::vector<std::vector<ControlId>> controls_of_;  // per parameter
  presets::PresetSession presets_;
  std::vector<std::pair<ControlId, PanelFactory>> panels_;
  std::vector<std::pair<ControlId, WidgetFactory>> widgets_;
  live::Live live_;
  std::vector<std::uint16_t> pages_;  // shown page per page group
  std::shared_ptr<Clipboard> clipboard_;
  const Layout& layout_;
  std::uint64_t engine_cursor_ = 0;
  theme::Theme theme_;
  double now_ = 0;  // ms, the window's clock
  std::optional<std::pair<float, float>> pointer_;
  std::uint64_t page_changes_ = 0;
  std::uint64_t theme_changes_ = 0;
  bool host_flush_ = false;  // the host must be asked for a parameter flush
  // The cursors of the attached views; an expired one belonged to a view
  // that has gone.
  std::vector<std::weak_ptr<std::uint64_t>> view_cursors_;
};

// "EditorState { model: .., controller: .., .. }".
std::ostream& operator<<(std::ostream& os, const EditorState& s);

}  // namespace quillframe::editor
