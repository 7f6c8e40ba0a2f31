// One plug-in instance over a product P, split by thread: the Shared record
// every thread may read, the MainThread object (editor state, the link while
// inactive, host timer, zoom) and the Processor, alive between activate and
// deactivate. The binding layer calls the members below.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-base/result.h"
#include "quillframe-bridge/native.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/binding.h"
#include "quillframe-clap/events.h"
#include "quillframe-clap/gui.h"
#include "quillframe-clap/host.h"
#include "quillframe-clap/link.h"
#include "quillframe-clap/params.h"
#include "quillframe-clap/plugin.h"
#include "quillframe-clap/processor.h"
#include "quillframe-clap/state.h"
#include "quillframe-host-native/window.h"
#include "quillframe/store_memory.h"

namespace quillframe_clap {

inline constexpr std::size_t kRingEvents = 1024;
inline constexpr char kBusy[] = "editor state is busy";
// The store's standing problem when the product has no preset folder (no
// usable home or data folder): presets then live in memory only.
inline constexpr char kPresetsNotKept[] = "User presets can't be kept: no home folder was found";

// The editor side of an instance as the plug-in sets it up: the link over the
// parameters' defaults (kRingEvents events, the product's display frame),
// the editor state over its editor end with the product identity, and the
// link's audio end. Presets come after (new_main_thread).
template <QuillframePlugin P>
std::pair<typename P::Editor, quillframe_bridge::native::EngineEnd> new_editor() {
  const auto table = P::params();
  std::vector<float> defaults(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) defaults[i] = table[i].default_value;
  auto [ui, end] = quillframe_bridge::native::bridge_with_frame(defaults, kRingEvents, P::FRAME_WORDS);
  typename P::Editor editor = P::state(std::make_unique<quillframe_bridge::native::UiLink>(std::move(ui)));
  editor.presets().app = quillframe_model::preset::AppVersion{P::NAME, P::VERSION};
  return {std::move(editor), std::move(end)};
}

template <QuillframePlugin P>
class MainThread {
 public:
  using Editor = typename P::Editor;

  MainThread(HostRef host, std::shared_ptr<Shared> shared, quillframe_base::Shared<Editor> editor, link::Link link)
      : link(std::move(link)), host(host), shared(std::move(shared)), editor(std::move(editor)) {}

  MainThread(MainThread&&) = default;
  ~MainThread() { release(); }

  // Released in this order: a timer the host still runs for us (or our own
  // callback timer, joined), the editor state, the window if still open (it
  // holds the state too, and ends an open gesture as it closes), the link.
  void release() {
    stop_ticks();
    editor.reset();
    window.close();
    link.reset();
  }

  // The host timer tick: pump the editor, hand a due badge to the window and
  // tick it, then the flush request rule.
  void on_timer() {
    if (auto e = editor->try_borrow_mut()) (*e)->pump();
    if (window.is_open()) {
      if (std::exchange(badge_pending, false)) window.set_badge(badge());
      window.tick();
    }
    request_flush_if_needed();
  }

  // The host's callback on the main thread: the tick, while the window
  // lives on callbacks for want of a host timer.
  void on_main_thread() {
    if (callbacks) on_timer();
  }

  // The version badge: "v", the version, a space and the build's name.
  static std::string badge() { return "v" + std::string(P::VERSION) + " " + std::string(P::BUILD); }

  // The flush request rule: while the editor state is free, take its
  // host-flush flag; when it was set and nothing is processing, ask the host
  // to flush (the next process call drains the events otherwise).
  void request_flush_if_needed() {
    auto e = editor->try_borrow_mut();
    if (!e) return;
    const bool wanted = (*e)->take_host_flush();
    if (!wanted || shared->processing.load(std::memory_order_acquire)) return;
    const auto* params = host.template extension<abi::HostParams>(abi::kExtParams);
    if (params != nullptr && params->request_flush != nullptr) params->request_flush(host.raw());
  }

  // The parameter flush while inactive: the editor's queued events go to the
  // host, host values are published for the editor, then the editor pumps.
  void flush(const abi::InputEvents* in, const abi::OutputEvents* out) {
    if (link) {
      link->ui_to_host(P::params(), out);
      const std::uint32_t n = events::count(in);
      for (std::uint32_t i = 0; i < n; ++i) {
        const abi::EventHeader* e = events::at(in, i);
        if (e == nullptr) continue;
        if (auto v = params::param_value(*e, shared->ids, P::params())) link->end().publish_host(v->first, v->second);
      }
    }
    if (auto e = editor->try_borrow_mut()) (*e)->pump();
  }

  // State save: the editor's values, pairs and the zoom, after a pump brings
  // in host changes the editor has not seen.
  quillframe_base::Status save(const abi::OutputStream& stream) {
    if (auto e = editor->try_borrow_mut()) (*e)->pump();
    std::vector<std::uint8_t> blob;
    {
      auto e = editor->try_borrow();
      if (!e) return quillframe_base::err(kBusy);
      blob = state::encode(P::params(), (*e)->model().values(), (*e)->ui_state(), zoom);
    }
    return state::write_stream(stream, blob);
  }

  // State load. Every failure comes before anything is applied.
  quillframe_base::Status load(const abi::InputStream& stream) {
    auto bytes = state::read_stream(stream);
    if (!bytes.ok()) return quillframe_base::err(bytes.error());
    auto decoded = state::decode(*bytes, shared->ids);
    if (const auto* error = std::get_if<state::DecodeError>(&decoded)) {
      print_error(P::ID, error->text());
      return quillframe_base::err("invalid state (details on stderr)");
    }
    state::Decoded& d = std::get<state::Decoded>(decoded);
    {
      auto e = editor->try_borrow_mut();
      if (!e) return quillframe_base::err(kBusy);
      (*e)->pump();
      (*e)->handle_host(quillframe_model::controller::HostChange{
          quillframe_model::controller::HostChange::State{std::move(d.values)}});
      (*e)->restore_ui_state(d.pairs);
    }
    const auto* params = host.template extension<abi::HostParams>(abi::kExtParams);
    if (params != nullptr && params->rescan != nullptr) params->rescan(host.raw(), abi::kParamRescanValues);
    // A NaN current zoom always differs. Without a window the new zoom is
    // simply kept; an open window takes it only when the host accepts the
    // new size.
    if (d.zoom && !(*d.zoom == zoom)) {
      if constexpr (WithEditorWindow<P>) {
        if (window.is_open()) {
          const gui::PixelSize size = gui::size_at(base_size(), *d.zoom, host_scale);
          const auto* g = host.template extension<abi::HostGui>(abi::kExtGui);
          if (g != nullptr && g->request_resize != nullptr && g->request_resize(host.raw(), size.width, size.height)) {
            zoom = *d.zoom;
            window.set_zoom(zoom);
          }
        } else {
          zoom = *d.zoom;
        }
      } else {
        zoom = *d.zoom;
      }
    }
    request_flush_if_needed();
    return {};
  }

  // --- Editor window ("clap.gui"), for products with one ---------------------

  // The editor's base size: its faceplate layout's logical size.
  quillframe_core::geom::Size base_size() const
    requires WithEditorWindow<P>
  {
    return editor->borrow()->layout().size;
  }

  static bool gui_api_ok(std::string_view api, bool floating) { return !floating && api == abi::kWindowApiX11; }

  void gui_destroy()
    requires WithEditorWindow<P>
  {
    stop_ticks();
    window.close();
    request_flush_if_needed();
  }

  gui::PixelSize gui_size() const
    requires WithEditorWindow<P>
  {
    return gui::size_at(base_size(), zoom, host_scale);
  }

  void gui_set_size(std::uint32_t width, std::uint32_t height)
    requires WithEditorWindow<P>
  {
    zoom = gui::snap(width, height, base_size(), host_scale).zoom;
    window.set_zoom(zoom);
  }

  // Opens the editor window in the host's X11 window. A failure to open is
  // printed; the host learns only that it failed.
  bool gui_set_parent(const abi::Window& parent)
    requires WithEditorWindow<P>
  {
    const bool x11 = parent.api != nullptr && std::string_view(parent.api) == abi::kWindowApiX11;
    if (!x11 || parent.x11 == 0 || parent.x11 > 0xFFFFFFFFul) return false;  // "host window has no usable handle"
    quillframe_host_native::window::EmbedOptions options;
    options.title = std::string(P::NAME);
    options.size = base_size();
    options.zoom = zoom;
    options.zoom_keys = false;
    options.host_keys = true;
    options.host_scale = host_scale;
    auto opened = quillframe_host_native::window::open_embedded<typename P::View>(parent.x11, options, editor,
                                                                                  P::ui().raster());
    if (!opened.ok()) {
      print_error(P::ID, "could not open the editor: " + opened.error());
      return false;  // "could not open the editor window"
    }
    opened->set_badge(badge());
    badge_pending = false;
    window = std::move(opened).value();
    // Without a host timer the window ticks on host callbacks.
    if (!timer && !callbacks) {
      timer = HostTimer::create(host, gui::kTimerPeriodMs);
      if (!timer) callbacks = CallbackTimer::start(host, gui::kTimerPeriodMs);
    }
    return true;
  }

  // Whichever tick is running stops: the host timer is unregistered, the
  // callback timer's thread joined.
  void stop_ticks() {
    timer.reset();
    callbacks.reset();
  }

  // The audio end of the link, present whenever no processor exists.
  std::optional<link::Link> link;
  HostRef host;
  std::shared_ptr<Shared> shared;
  quillframe_base::Shared<Editor> editor;
  std::optional<HostTimer> timer;
  // The tick while the window is open and the host runs no timer for us.
  std::unique_ptr<CallbackTimer> callbacks;
  quillframe_host_native::window::EmbeddedWindow window;
  bool badge_pending = true;
  double host_scale = 1.0;
  float zoom = 1.0f;
};

template <QuillframePlugin P>
class Clap {
 public:
  using Engine = typename P::Engine;
  using Editor = typename P::Editor;

  static constexpr const char* kInvalidTable = "invalid parameter table (details on stderr)";

  // The ids of the product's table, or the init failure (its details go to
  // standard error).
  static quillframe_base::Result<std::shared_ptr<Shared>> new_shared() {
    auto ids = params::ParamIds::create(P::params());
    if (!ids.ok()) {
      print_error(P::ID, ids.error());
      return quillframe_base::err(kInvalidTable);
    }
    return std::make_shared<Shared>(std::move(ids).value());
  }

  // The editor side (new_editor) with its presets, then the audio end of the link.
  static MainThread<P> new_main_thread(HostRef host, std::shared_ptr<Shared> shared) {
    auto [editor, end] = new_editor<P>();
    std::unique_ptr<quillframe::presets::PresetStore> store = P::preset_store();
    if (!store) store = std::make_unique<quillframe::presets::MemoryStore>(std::string(kPresetsNotKept));
    editor.set_presets(std::move(store), P::factory());
    auto cell = quillframe_base::make_shared_cell<Editor>(std::move(editor));
    return MainThread<P>(host, std::move(shared), std::move(cell), link::Link(std::move(end)));
  }

  // The binding layer's init.
  static quillframe_base::Result<std::unique_ptr<Clap>> create(HostRef host) {
    auto shared = new_shared();
    if (!shared.ok()) return quillframe_base::err(shared.error());
    return std::unique_ptr<Clap>(new Clap(new_main_thread(host, shared.value()), shared.value()));
  }

  // The extensions offered; "clap.gui" for products with an editor window.
  static bool offers(std::string_view id) {
    if (id == abi::kExtGui) return WithEditorWindow<P>;
    return id == abi::kExtState || id == abi::kExtParams || id == abi::kExtNotePorts || id == abi::kExtAudioPorts ||
           id == abi::kExtLatency || id == abi::kExtTimerSupport;
  }

  ~Clap() {
    if (processor_) deactivate();
    main_.reset();
    shared_.reset();
  }

  MainThread<P>& main_thread() { return *main_; }
  const Shared& shared() const { return *shared_; }
  bool active() const { return processor_.has_value(); }

  // Audio processor calls.

  quillframe_base::Status activate(double sample_rate, std::uint32_t, std::uint32_t) {
    const float rate = static_cast<float>(sample_rate);
    if (!(std::isfinite(rate) && rate > 0.0f))
      return quillframe_base::err("invalid sample rate " + std::to_string(sample_rate));
    if (!main_->link) return quillframe_base::err("activated twice");
    auto engine = P::engine(rate);
    if (!engine.ok()) return quillframe_base::err(engine.error());
    link::Link l = std::move(*main_->link);
    main_->link.reset();
    processor_.emplace(std::move(engine).value(), std::move(l), shared_, P::params());
    processor_->seed();
    return {};
  }

  void deactivate() {
    if (!processor_) return;
    main_->link.emplace(processor_->take_link());
    processor_.reset();
  }

  bool start_processing() { return processor_ ? processor_->start_processing() : false; }
  void stop_processing() {
    if (processor_) processor_->stop_processing();
  }
  void reset() {
    if (processor_) processor_->reset();
  }
  ProcessOutcome process(const abi::Process& p) {
    if (!processor_) return {abi::kProcessError, "process called while the plug-in is not active"};
    return processor_->process(p);
  }

  // Parameters extension.

  std::uint32_t param_count() const { return static_cast<std::uint32_t>(P::params().size()); }

  bool param_info(std::uint32_t index, abi::ParamInfo& info) const {
    const auto table = P::params();
    if (index >= table.size()) return false;
    params::fill_info(table[index], info);
    return true;
  }

  // The editor model's value, after a pump takes in what the host sent.
  bool param_get(abi::clap_id id, double& out) {
    const auto index = shared_->ids.index(id);
    if (!index) return false;
    if (auto e = main_->editor->try_borrow_mut()) (*e)->pump();
    auto e = main_->editor->try_borrow();
    if (!e) return false;
    const std::span<const float> values = (*e)->model().values();
    if (*index >= values.size()) return false;
    out = static_cast<double>(values[*index]);
    return true;
  }

  // An unknown id fails with a message; a text that leaves nothing to copy
  // fails silently.
  quillframe_base::Status param_to_text(abi::clap_id id, double value, char* buffer, std::uint32_t capacity) const {
    const auto index = shared_->ids.index(id);
    if (!index) return quillframe_base::err("unknown param id " + std::to_string(id));
    if (!params::value_to_text(P::params()[*index], value, buffer, capacity)) return quillframe_base::err("");
    return {};
  }

  bool param_from_text(abi::clap_id id, const char* text, double& out) const {
    const auto index = shared_->ids.index(id);
    if (!index) return false;
    const auto v = params::text_to_value(P::params()[*index], std::string_view(text));
    if (!v) return false;
    out = *v;
    return true;
  }

  // While active the processor serves the flush on the audio thread.
  void param_flush(const abi::InputEvents* in, const abi::OutputEvents* out) {
    if (processor_) {
      processor_->flush(in, out);
      return;
    }
    main_->flush(in, out);
  }

  // State extension.
  quillframe_base::Status save(const abi::OutputStream& stream) { return main_->save(stream); }
  quillframe_base::Status load(const abi::InputStream& stream) { return main_->load(stream); }

  // Timer support; the timer id is not looked at.
  void on_timer(abi::clap_id) { main_->on_timer(); }
  void on_main_thread() { main_->on_main_thread(); }

  // Editor window: an X11 window embedded in the host's, never floating.

  bool gui_is_api_supported(const char* api, bool floating) const
    requires WithEditorWindow<P>
  {
    return MainThread<P>::gui_api_ok(api, floating);
  }
  bool gui_get_preferred_api(const char*& api, bool& floating) const
    requires WithEditorWindow<P>
  {
    api = abi::kWindowApiX11;
    floating = false;
    return true;
  }
  // The window is made by set-parent.
  bool gui_create(const char* api, bool floating) const
    requires WithEditorWindow<P>
  {
    return MainThread<P>::gui_api_ok(api, floating);
  }
  void gui_destroy()
    requires WithEditorWindow<P>
  {
    main_->gui_destroy();
  }
  // An open window follows, so its size stays the one get_size tells. A
  // scale at which the window could not be that size is refused.
  bool gui_set_scale(double scale)
    requires WithEditorWindow<P>
  {
    if (!quillframe_host_native::window::usable_host_scale(scale, main_->base_size())) return false;
    main_->host_scale = scale;
    main_->window.set_host_scale(scale);
    return true;
  }
  bool gui_get_size(std::uint32_t& width, std::uint32_t& height) const
    requires WithEditorWindow<P>
  {
    const gui::PixelSize size = main_->gui_size();
    width = size.width;
    height = size.height;
    return true;
  }
  bool gui_can_resize() const
    requires WithEditorWindow<P>
  {
    return true;
  }
  bool gui_get_resize_hints(abi::GuiResizeHints& hints) const
    requires WithEditorWindow<P>
  {
    const auto base = main_->base_size();
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = true;
    hints.aspect_ratio_width = gui::side(base.w, 1.0f, 1.0);
    hints.aspect_ratio_height = gui::side(base.h, 1.0f, 1.0);
    return true;
  }
  bool gui_adjust_size(std::uint32_t& width, std::uint32_t& height) const
    requires WithEditorWindow<P>
  {
    const gui::Snapped s = gui::snap(width, height, main_->base_size(), main_->host_scale);
    width = s.size.width;
    height = s.size.height;
    return true;
  }
  // The snapped size is not reported back: the host asks get_size.
  bool gui_set_size(std::uint32_t width, std::uint32_t height)
    requires WithEditorWindow<P>
  {
    main_->gui_set_size(width, height);
    return true;
  }
  bool gui_set_parent(const abi::Window& window)
    requires WithEditorWindow<P>
  {
    return main_->gui_set_parent(window);
  }
  bool gui_set_transient(const abi::Window&) const
    requires WithEditorWindow<P>
  {
    return true;
  }
  void gui_suggest_title(const char*) const
    requires WithEditorWindow<P>
  {}
  bool gui_show()
    requires WithEditorWindow<P>
  {
    main_->window.show();
    return true;
  }
  bool gui_hide()
    requires WithEditorWindow<P>
  {
    main_->window.hide();
    return true;
  }

 private:
  Clap(MainThread<P> main, std::shared_ptr<Shared> shared)
      : shared_(std::move(shared)), main_(std::move(main)) {}

  std::shared_ptr<Shared> shared_;
  std::optional<MainThread<P>> main_;
  std::optional<processor::Processor<Engine>> processor_;
};

}  // namespace quillframe_clap
