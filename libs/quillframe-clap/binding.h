// The one place where host calls cross the C boundary. Static thunks receive
// the host's calls, check the pointers and the instance's state, report host
// misbehaviour to the host's log, and forward to noexcept members of the
// instance type. Nothing above this layer sees a raw plug-in pointer.
//
// An instance type I provides:
//   static Result<std::unique_ptr<I>> create(HostRef)           init
//   static bool offers(std::string_view extension_id)           get_extension
//   Status activate(double rate, uint32_t min, uint32_t max)
//   void deactivate(); bool start_processing(); void stop_processing(); void reset();
//   ProcessOutcome process(const abi::Process&)
//   void on_main_thread()                                       the host's callback
//   params:  uint32_t param_count(); bool param_info(uint32_t, abi::ParamInfo&);
//            bool param_get(abi::clap_id, double&);
//            Status param_to_text(abi::clap_id, double, char*, uint32_t);
//            bool param_from_text(abi::clap_id, const char*, double&);
//            void param_flush(const abi::InputEvents*, const abi::OutputEvents*)
//   state:   Status save(const abi::OutputStream&); Status load(const abi::InputStream&)
//   timer:   void on_timer(abi::clap_id)
// and, when offers("clap.gui") can be true, the gui members used below.
#pragma once

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "quillframe-base/result.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/host.h"
#include "quillframe-clap/ports.h"

namespace quillframe_clap {

// What process reports: the CLAP status and, for an error, a fixed text.
struct ProcessOutcome {
  // Defaults to continuing with no error, so the instance only sets what differs.
  abi::ProcessStatus status = abi::kProcessContinue;
  // Kept as a pointer so process builds no string; the binding copies it into a log message only
  // when it is non-null.
  const char* error = nullptr;
};

// Each Binding embeds the abi::Plugin record handed to the host, and that record points back
// through plugin_data, so the host's pointer and the Binding live until destroy deletes both.
template <class I>
class Binding {
 public:
  // A new, not yet initialised instance for the host, or null.
  static const abi::Plugin* create(const abi::Host* host, const abi::PluginDescriptor* desc,
                                   std::string_view plugin_id) noexcept {
    // With no host there is nothing to log through, so the failure goes to print_error.
    if (host == nullptr) {
      print_error(plugin_id, "create_plugin: the host pointer (clap_host) is null");
      return nullptr;
    }
    // Construction or allocation may throw; no exception may pass the noexcept boundary, so any
    // exception gives null without a log.
    try {
      auto* b = new Binding(host, desc, plugin_id);
      // The host gets the address of the embedded record, and of() recovers the Binding from its
      // plugin_data.
      return &b->plugin_;
    } catch (...) {
      return nullptr;
    }
  }

  // The ready instance behind a plug-in pointer this layer made, else null.
  // For code beside the binding (tests, product hooks); logs nothing.
  static I* instance_of(const abi::Plugin* p) noexcept {
    // Unlike ready(), a refused lookup here is silent.
    Binding* b = of(p);
    return b != nullptr && b->state_ == State::Ready ? b->instance_.get() : nullptr;
  }

 private:
  // Created until init, Initialising while I::create runs, then Ready or Failed; no call moves a
  // Binding back, so a failed init is final.
  enum class State { Created, Initialising, Ready, Failed };

  Binding(const abi::Host* host, const abi::PluginDescriptor* desc, std::string_view plugin_id)
      : host_(host, plugin_id) {
    // Every function slot is set here, before the host sees the record.
    plugin_.desc = desc;
    plugin_.plugin_data = this;
    plugin_.init = &init;
    plugin_.destroy = &destroy;
    plugin_.activate = &activate;
    plugin_.deactivate = &deactivate;
    plugin_.start_processing = &start_processing;
    plugin_.stop_processing = &stop_processing;
    plugin_.reset = &reset;
    plugin_.process = &process;
    plugin_.get_extension = &get_extension;
    plugin_.on_main_thread = &on_main_thread;
  }

  // Only null checks are possible here; any non-null plugin_data is taken to be a Binding.
  static Binding* of(const abi::Plugin* p) {
    if (p == nullptr || p->plugin_data == nullptr) return nullptr;
    return static_cast<Binding*>(p->plugin_data);
  }

  // The ready instance, or null after reporting the refused call.
  static I* ready(const abi::Plugin* p, const char* call) {
    Binding* b = of(p);
    if (b == nullptr) return nullptr;
    // Initialising is refused too, so instance calls made from inside I::create are turned away.
    if (b->state_ != State::Ready || !b->instance_) {
      b->host_.log(abi::kLogHostMisbehaving,
                   std::string(call) + " called while the plug-in is not initialised");
      return nullptr;
    }
    return b->instance_.get();
  }

  // Logs "<call>: <what> is null" as host misbehaviour, and does nothing when no Binding is found.
  static void null_pointer(const abi::Plugin* p, const char* call, const char* what) {
    if (Binding* b = of(p)) b->host_.log(abi::kLogHostMisbehaving, std::string(call) + ": " + what + " is null");
  }

  // Logs instance failures at error severity, for example "activate: <text>".
  static void report(const abi::Plugin* p, const char* call, std::string_view text) {
    if (Binding* b = of(p)) b->host_.log(abi::kLogError, std::string(call) + ": " + std::string(text));
  }

  // Runs f on the ready instance; a refused call or an escaping exception
  // gives `fallback`.
  template <class R, class F>
  static R guarded(const abi::Plugin* p, const char* call, R fallback, F&& f) noexcept {
    // ready() is inside the try because building its log message can throw.
    try {
      I* i = ready(p, call);
      if (i == nullptr) return fallback;
      // R is the type of fallback, so f's result must convert to it; calls returning void use the
      // comma form that yields 0, with R as int.
      return f(*i);
    } catch (const std::exception& e) {
      report(p, call, e.what());
    } catch (...) {
      report(p, call, "unexpected failure");
    }
    return fallback;
  }

  // Plug-in calls.

  static bool init(const abi::Plugin* p) noexcept {
    Binding* b = of(p);
    if (b == nullptr) return false;
    // Any state but Created is refused, including a second init after a failure.
    if (b->state_ != State::Created) {
      b->host_.log(abi::kLogHostMisbehaving, "init called twice");
      return false;
    }
    // Set before create runs, so get_extension, which accepts Initialising, can answer during it
    // while ready() still refuses instance calls.
    b->state_ = State::Initialising;
    try {
      auto made = I::create(b->host_);
      // A failed Result puts the Binding in Failed and sends the error text to the host log at
      // error severity.
      if (!made.ok()) {
        b->state_ = State::Failed;
        b->host_.log(abi::kLogError, made.error());
        return false;
      }
      b->instance_ = std::move(made.value());
      b->state_ = State::Ready;
      return true;
    } catch (...) {
      b->state_ = State::Failed;
      b->host_.log(abi::kLogError, "init failed unexpectedly");
      return false;
    }
  }

  static void destroy(const abi::Plugin* p) noexcept {
    Binding* b = of(p);
    if (b == nullptr) return;
    try {
      // The instance is released first and its exceptions are swallowed, so delete b always runs;
      // after this the host's plug-in pointer dangles.
      b->instance_.reset();
    } catch (...) {
    }
    delete b;
  }

  static bool activate(const abi::Plugin* p, double rate, std::uint32_t min_frames,
                       std::uint32_t max_frames) noexcept {
    return guarded(p, "activate", false, [&](I& i) {
      auto r = i.activate(rate, min_frames, max_frames);
      // The failure text is logged before false goes back to the host.
      if (!r.ok()) report(p, "activate", r.error());
      return r.ok();
    });
  }
  static void deactivate(const abi::Plugin* p) noexcept {
    // The 0 only gives guarded a return type, and the value is dropped.
    guarded(p, "deactivate", 0, [](I& i) { return i.deactivate(), 0; });
  }
  static bool start_processing(const abi::Plugin* p) noexcept {
    return guarded(p, "start_processing", false, [](I& i) { return i.start_processing(); });
  }
  static void stop_processing(const abi::Plugin* p) noexcept {
    guarded(p, "stop_processing", 0, [](I& i) { return i.stop_processing(), 0; });
  }
  static void reset(const abi::Plugin* p) noexcept {
    guarded(p, "reset", 0, [](I& i) { return i.reset(), 0; });
  }
  static abi::ProcessStatus process(const abi::Plugin* p, const abi::Process* proc) noexcept {
    // No allocation on this path unless something is reported.
    I* i = ready(p, "process");
    // A refused call is logged by ready() and answered with the error status.
    if (i == nullptr) return abi::kProcessError;
    if (proc == nullptr) {
      null_pointer(p, "process", "clap_process");
      return abi::kProcessError;
    }
    // The error text is reported, but the status goes back as the instance set it, so an error
    // text can go with any status.
    const ProcessOutcome out = i->process(*proc);
    if (out.error != nullptr) report(p, "process", out.error);
    return out.status;
  }
  static const void* get_extension(const abi::Plugin* p, const char* id) noexcept {
    Binding* b = of(p);
    if (b == nullptr || id == nullptr) return nullptr;
    // Created and Failed are refused with a log; Initialising and Ready are served.
    if (b->state_ != State::Ready && b->state_ != State::Initialising) {
      b->host_.log(abi::kLogHostMisbehaving, "get_extension called while the plug-in is not initialised");
      return nullptr;
    }
    const std::string_view name(id);
    // offers() gates every id first, so a table below goes out only for extensions the instance
    // claims.
    if (!I::offers(name)) return nullptr;
    if (name == abi::kExtParams) return &kParams;
    if (name == abi::kExtState) return &kState;
    // The port tables are constant answers instantiated with ready_check, which decides whether
    // they may answer.
    if (name == abi::kExtAudioPorts) return &ports::kAudioPorts<ready_check>;
    if (name == abi::kExtNotePorts) return &ports::kNotePorts<ready_check>;
    if (name == abi::kExtLatency) return &ports::kLatency<ready_check>;
    if (name == abi::kExtTimerSupport) return &kTimer;
    if constexpr (requires { &I::gui_create; }) {
      if (name == abi::kExtGui) return &kGui;
    }
    return nullptr;
  }
  static void on_main_thread(const abi::Plugin* p) noexcept {
    guarded(p, "on_main_thread", 0, [](I& i) { return i.on_main_thread(), 0; });
  }

  // Used by the constant port answers: the instance must be ready, and a null
  // info pointer is reported naming its record.
  static bool ready_check(const abi::Plugin* p, const char* call, const void* info, const char* record) noexcept {
    try {
      if (ready(p, call) == nullptr) return false;
      // A null record name means the call has no info pointer to check.
      if (info == nullptr && record != nullptr) {
        null_pointer(p, call, record);
        return false;
      }
      return true;
    } catch (...) {
      return false;
    }
  }

  // Parameters.

  static bool invalid_id(const abi::Plugin* p, abi::clap_id id) {
    // Only the reserved invalid id is rejected here; any other id is left to the instance.
    if (id != abi::kInvalidId) return false;
    if (Binding* b = of(p)) b->host_.log(abi::kLogHostMisbehaving, "Invalid param_id");
    return true;
  }

  static std::uint32_t params_count(const abi::Plugin* p) noexcept {
    return guarded(p, "params.count", 0u, [](I& i) { return i.param_count(); });
  }
  static bool params_get_info(const abi::Plugin* p, std::uint32_t index, abi::ParamInfo* info) noexcept {
    return guarded(p, "params.get_info", false, [&](I& i) {
      if (info == nullptr) {
        null_pointer(p, "params.get_info", "clap_param_info");
        return false;
      }
      return i.param_info(index, *info);
    });
  }
  static bool params_get_value(const abi::Plugin* p, abi::clap_id id, double* out) noexcept {
    return guarded(p, "params.get_value", false, [&](I& i) {
      if (invalid_id(p, id)) return false;
      if (out == nullptr) {
        null_pointer(p, "params.get_value", "the value pointer");
        return false;
      }
      return i.param_get(id, *out);
    });
  }
  static bool params_value_to_text(const abi::Plugin* p, abi::clap_id id, double value, char* buffer,
                                   std::uint32_t capacity) noexcept {
    return guarded(p, "params.value_to_text", false, [&](I& i) {
      if (invalid_id(p, id)) return false;
      if (buffer == nullptr) {
        // A null buffer with zero capacity fails without a log, since there is nothing to write
        // into.
        if (capacity > 0) null_pointer(p, "params.value_to_text", "the text buffer");
        return false;
      }
      auto r = i.param_to_text(id, value, buffer, capacity);
      if (!r.ok()) {
        // An empty error text declines without logging.
        if (!r.error().empty()) report(p, "params.value_to_text", r.error());
        return false;
      }
      return true;
    });
  }
  static bool params_text_to_value(const abi::Plugin* p, abi::clap_id id, const char* text,
                                   double* out) noexcept {
    return guarded(p, "params.text_to_value", false, [&](I& i) {
      if (invalid_id(p, id)) return false;
      if (text == nullptr || out == nullptr) {
        // Names whichever pointer is null, and names the text when both are.
        null_pointer(p, "params.text_to_value", text == nullptr ? "the text" : "the value pointer");
        return false;
      }
      return i.param_from_text(id, text, *out);
    });
  }
  static void params_flush(const abi::Plugin* p, const abi::InputEvents* in,
                           const abi::OutputEvents* out) noexcept {
    guarded(p, "params.flush", 0, [&](I& i) { return i.param_flush(in, out), 0; });
  }

  // Static and constexpr, so the pointer that get_extension hands out stays valid for the whole
  // program and is shared by every instance of I.
  static constexpr abi::PluginParams kParams{&params_count,         &params_get_info,
                                             &params_get_value,     &params_value_to_text,
                                             &params_text_to_value, &params_flush};

  // State.

  static bool state_save(const abi::Plugin* p, const abi::OutputStream* stream) noexcept {
    return guarded(p, "state.save", false, [&](I& i) {
      // A stream with no write function is treated like a null stream; load below does the same
      // for read.
      if (stream == nullptr || stream->write == nullptr) {
        null_pointer(p, "state.save", "clap_ostream");
        return false;
      }
      auto r = i.save(*stream);
      if (!r.ok()) report(p, "state.save", r.error());
      return r.ok();
    });
  }
  static bool state_load(const abi::Plugin* p, const abi::InputStream* stream) noexcept {
    return guarded(p, "state.load", false, [&](I& i) {
      if (stream == nullptr || stream->read == nullptr) {
        null_pointer(p, "state.load", "clap_istream");
        return false;
      }
      auto r = i.load(*stream);
      if (!r.ok()) report(p, "state.load", r.error());
      return r.ok();
    });
  }
  static constexpr abi::PluginState kState{&state_save, &state_load};

  // Timer.

  static void timer_on_timer(const abi::Plugin* p, abi::clap_id id) noexcept {
    guarded(p, "timer_support.on_timer", 0, [&](I& i) { return i.on_timer(id), 0; });
  }
  static constexpr abi::PluginTimerSupport kTimer{&timer_on_timer};

  // Editor window: only for instance types that have one.

  struct GuiThunks {
    // Unlike set_parent and set_transient, these thunks answer false without logging when an
    // argument pointer is null.
    static bool is_api_supported(const abi::Plugin* p, const char* api, bool floating) noexcept {
      return guarded(p, "gui.is_api_supported", false,
                     [&](I& i) { return api != nullptr && i.gui_is_api_supported(api, floating); });
    }
    static bool get_preferred_api(const abi::Plugin* p, const char** api, bool* floating) noexcept {
      return guarded(p, "gui.get_preferred_api", false, [&](I& i) {
        // Both are out-parameters that the instance writes through references.
        if (api == nullptr || floating == nullptr) return false;
        return i.gui_get_preferred_api(*api, *floating);
      });
    }
    static bool create(const abi::Plugin* p, const char* api, bool floating) noexcept {
      return guarded(p, "gui.create", false, [&](I& i) { return api != nullptr && i.gui_create(api, floating); });
    }
    static void destroy(const abi::Plugin* p) noexcept {
      guarded(p, "gui.destroy", 0, [](I& i) { return i.gui_destroy(), 0; });
    }
    static bool set_scale(const abi::Plugin* p, double scale) noexcept {
      return guarded(p, "gui.set_scale", false, [&](I& i) { return i.gui_set_scale(scale); });
    }
    static bool get_size(const abi::Plugin* p, std::uint32_t* w, std::uint32_t* h) noexcept {
      return guarded(p, "gui.get_size", false, [&](I& i) {
        if (w == nullptr || h == nullptr) return false;
        return i.gui_get_size(*w, *h);
      });
    }
    static bool can_resize(const abi::Plugin* p) noexcept {
      return guarded(p, "gui.can_resize", false, [](I& i) { return i.gui_can_resize(); });
    }
    static bool get_resize_hints(const abi::Plugin* p, abi::GuiResizeHints* hints) noexcept {
      return guarded(p, "gui.get_resize_hints", false,
                     [&](I& i) { return hints != nullptr && i.gui_get_resize_hints(*hints); });
    }
    static bool adjust_size(const abi::Plugin* p, std::uint32_t* w, std::uint32_t* h) noexcept {
      return guarded(p, "gui.adjust_size", false, [&](I& i) {
        if (w == nullptr || h == nullptr) return false;
        return i.gui_adjust_size(*w, *h);
      });
    }
    static bool set_size(const abi::Plugin* p, std::uint32_t w, std::uint32_t h) noexcept {
      return guarded(p, "gui.set_size", false, [&](I& i) { return i.gui_set_size(w, h); });
    }
    static bool set_parent(const abi::Plugin* p, const abi::Window* window) noexcept {
      return guarded(p, "gui.set_parent", false, [&](I& i) {
        if (window == nullptr) {
          null_pointer(p, "gui.set_parent", "clap_window");
          return false;
        }
        return i.gui_set_parent(*window);
      });
    }
    static bool set_transient(const abi::Plugin* p, const abi::Window* window) noexcept {
      return guarded(p, "gui.set_transient", false, [&](I& i) {
        if (window == nullptr) {
          null_pointer(p, "gui.set_transient", "clap_window");
          return false;
        }
        return i.gui_set_transient(*window);
      });
    }
    static void suggest_title(const abi::Plugin* p, const char* title) noexcept {
      guarded(p, "gui.suggest_title", 0, [&](I& i) {
        if (title != nullptr) i.gui_suggest_title(title);
        return 0;
      });
    }
    static bool show(const abi::Plugin* p) noexcept {
      return guarded(p, "gui.show", false, [](I& i) { return i.gui_show(); });
    }
    static bool hide(const abi::Plugin* p) noexcept {
      return guarded(p, "gui.hide", false, [](I& i) { return i.gui_hide(); });
    }
  };
  // Field order matches PluginGui, so each thunk sits in the slot with the same name.
  static constexpr abi::PluginGui kGui{
      &GuiThunks::is_api_supported, &GuiThunks::get_preferred_api, &GuiThunks::create,
      &GuiThunks::destroy,          &GuiThunks::set_scale,         &GuiThunks::get_size,
      &GuiThunks::can_resize,       &GuiThunks::get_resize_hints,  &GuiThunks::adjust_size,
      &GuiThunks::set_size,         &GuiThunks::set_parent,        &GuiThunks::set_transient,
      &GuiThunks::suggest_title,    &GuiThunks::show,              &GuiThunks::hide};

  // Value-initialised to zeros and then filled by the constructor; its address is what the host
  // holds.
  abi::Plugin plugin_{};
  // Built from the host pointer and the plug-in id; every log message in this layer goes through
  // it.
  HostRef host_;
  // Checked before any use of instance_, and changed only by init.
  State state_ = State::Created;
  // Empty until init succeeds and reset when destroy runs; ready() still checks it because create
  // may yield an empty pointer.
  std::unique_ptr<I> instance_;
};

}  // namespace quillframe_clap
