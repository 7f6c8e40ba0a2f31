// A small product over the generic frame, built as a plug-in file so the
// tests reach the frame only through the C boundary: six parameters with ids
// that differ from their rows, an engine whose output shows when notes and
// values arrive, and an editor state that records what the frame gives it.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <utility>
#include <vector>

#include "hooks.h"
#include "quillframe-bridge/engine.h"
#include "quillframe-bridge/event.h"
#include "quillframe-bridge/telemetry.h"
#include "quillframe-clap/entry.h"
#include "quillframe/store_memory.h"

namespace test_product {
namespace {

using quillframe_bridge::event::EngineEvent;
using quillframe_bridge::note::NoteEvent;
using quillframe_model::param::ParamSpec;

// Three choices for the stepped Shape row, which starts on choice 0.
constexpr std::array<std::string_view, 3> kShapes = {"Saw", "Square", "Sine"};
constexpr std::size_t kLongNameBytes = 300;
// Built at compile time as 300 letters running a to z and repeating, without a terminating zero.
// Its only use wraps it in a string_view with an explicit size. Its length is more than the 255
// characters a parameter info name keeps.
constexpr auto kLongName = [] {
  std::array<char, kLongNameBytes> a{};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 26);
  return a;
}();

// A continuous 0 to 1 row shown with two decimals; only the name, default, automation flag and id
// vary.
constexpr ParamSpec cont(std::string_view name, float def, bool automatable, std::uint32_t id) {
  ParamSpec s;
  s.name = name;
  s.min = 0.0f;
  s.max = 1.0f;
  s.default_value = def;
  s.decimals = 2;
  s.automatable = automatable;
  s.id = id;
  return s;
}

// A toggle the host may not automate.
ParamSpec hidden_toggle(std::uint32_t id) {
  ParamSpec s = ParamSpec::toggle("Closed", false);
  s.automatable = false;
  s.id = id;
  return s;
}

// Row 0 is the engine's gain; ids are 100 + row.
std::array<ParamSpec, 6> table_with(std::array<std::uint32_t, 6> ids) {
  // Rows in order: gain, Shape, Drift (not automatable), the hidden toggle, the long-named row and
  // Level. Only the ids change between variants.
  return {cont("Gain", 0.5f, true, ids[0]),
          ParamSpec::stepped("Shape", kShapes, 0).with_id(ids[1]),
          cont("Drift", 0.0f, false, ids[2]),
          hidden_toggle(ids[3]),
          cont(std::string_view(kLongName.data(), kLongName.size()), 0.25f, true, ids[4]),
          cont("Level", 0.25f, true, ids[5])};
}

const std::array<ParamSpec, 6> kGood = table_with({100, 101, 102, 103, 104, 105});
// Rows 2 and 5 share id 7.
const std::array<ParamSpec, 6> kDuplicate = table_with({100, 101, 7, 103, 104, 7});
// Rows 0 and 1 both carry id 100, and row 3 has no id at all.
const std::array<ParamSpec, 6> kMissing = table_with({100, 100, 102, quillframe_model::param::kNoId, 104, 105});
// Set by test_product_use_table and read afresh by each call of params(). Instances and editors
// created after a change therefore see the chosen table.
int g_table = 0;

// Two factory presets with identical minimal text; the tests count them through EditorFacts.
constexpr std::array<quillframe_model::preset::FactoryPreset, 2> kFactory = {{
    {"Bass", "Low", "# quillframe preset\n"},
    {"Lead", "High", "# quillframe preset\n"},
}};

// Output: every frame carries gain x velocity of the held note, else 0.
struct Engine : quillframe_bridge::engine::EngineDefaults {
  float gain = 0.0f;
  float level = 0.0f;
  // -1 means no note is held.
  int key = -1;

  // A NoteOn replaces the held note. A NoteOff silences output only for the held key, so an off
  // for key 62 while 60 is held does nothing.
  void note(const NoteEvent& n) {
    if (const auto* on = n.as<NoteEvent::NoteOn>()) {
      key = on->key;
      level = on->velocity;
    } else if (const auto* off = n.as<NoteEvent::NoteOff>()) {
      if (off->key == key) level = 0.0f;
    }
  }
  // Only row 0 affects the sound; other rows are accepted and ignored.
  void set_param(std::uint32_t index, float value) {
    if (index == 0) gain = value;
  }
  void transport(const quillframe_bridge::transport::Transport&) {}
  void process(quillframe_bridge::engine::Channels channels) {
    for (auto c : channels)
      for (float& s : c) s = gain * level;
  }
  void reset() {
    level = 0.0f;
    key = -1;
  }
  // Reports gain as engine value 0, the value test_product_engine_value reads back through
  // telemetry.
  void values(quillframe_bridge::engine::ValueSink sink) { sink(0, gain); }
  // A state load drops any held note before new values arrive.
  void prepare_load() { reset(); }
};

struct Model {
  std::vector<float> v;
  std::span<const float> values() const { return v; }
};

struct Presets {
  quillframe_model::preset::AppVersion app;
};

struct Editor {
  Model model_;
  std::span<const ParamSpec> table;
  UiState ui;
  int whole_loads = 0;
  // Set by an editor edit and by a whole-state host change. take_host_flush returns it and clears
  // it, so each flush request is reported once.
  bool host_flush_ = false;
  Presets presets_;
  std::unique_ptr<quillframe_bridge::link::EngineLink> link;
  std::unique_ptr<quillframe::presets::PresetStore> store;
  std::span<const quillframe_model::preset::FactoryPreset> factory;
  int pumps = 0;

  Model& model() { return model_; }
  const Model& model() const { return model_; }
  Presets& presets() { return presets_; }
  const Presets& presets() const { return presets_; }
  bool take_host_flush() { return std::exchange(host_flush_, false); }

  // Copies every host value the link reports into the model and returns how many came. pumps
  // counts each call, including calls that take nothing.
  std::size_t pump() {
    std::size_t taken = 0;
    link->poll_host([&](std::uint32_t i, float v) {
      model_.v[i] = v;
      ++taken;
    });
    ++pumps;
    return taken;
  }
  // Values are clamped by their rows as the real controller does; a whole
  // state returns the others to their defaults and goes to the audio side in
  // one step.
  void handle_host(quillframe_model::controller::HostChange change) {
    using quillframe_model::controller::HostChange;
    if (auto* one = std::get_if<HostChange::Value>(&change.change)) {
      model_.v[one->param] = table[one->param].clamp(one->value);
      return;
    }
    // Anything that is not a single Value is a whole State.
    auto& whole = std::get<HostChange::State>(change.change);
    // Defaults first, so rows the state omits end at their defaults and not at stale values.
    for (std::size_t i = 0; i < table.size(); ++i) model_.v[i] = table[i].default_value;
    for (const auto& [index, value] : whole.pairs)
      if (index < table.size() && std::isfinite(value)) model_.v[index] = table[index].clamp(value);
    ++whole_loads;
    // The whole vector goes to the audio side in one load, not as per-row events.
    link->load(model_.v);
    host_flush_ = true;
  }
  UiState ui_state() const { return ui; }
  void restore_ui_state(const UiState& pairs) { ui = pairs; }
  void set_presets(std::unique_ptr<quillframe::presets::PresetStore> s,
                   std::span<const quillframe_model::preset::FactoryPreset> f) {
    store = std::move(s);
    factory = f;
  }
  // The model changes first, so the editor already shows the value. The engine then gets a
  // begin/value/end gesture, and a host flush is requested.
  void edit(std::uint32_t index, float value) {
    model_.v[index] = value;
    link->send(EngineEvent::gesture_begin(index));
    link->send(EngineEvent::set_param(index, value));
    link->send(EngineEvent::gesture_end(index));
    host_flush_ = true;
  }
};

}  // namespace

struct Product {
  static constexpr std::string_view ID = "labs.orvane.test-product";
  static constexpr std::string_view NAME = "Test Product";
  static constexpr std::string_view VENDOR = "Orvane Labs";
  static constexpr std::string_view VERSION = "0.0.3";
  static constexpr std::string_view BUILD = "test";
  static constexpr std::array<std::string_view, 2> FEATURES = {"instrument", "stereo"};
  static constexpr std::size_t FRAME_WORDS = 8;

  static std::span<const ParamSpec> params() {
    if (g_table == 1) return kDuplicate;
    if (g_table == 2) return kMissing;
    return kGood;
  }
  static std::span<const quillframe_model::preset::FactoryPreset> factory() { return kFactory; }

  using Engine = test_product::Engine;
  // Rates below 8000 fail with a message. For example, 4000.0 yields "sample rate 4000 is too
  // low".
  static quillframe_base::Result<Engine> engine(float rate) {
    if (rate < 8000.0f)
      return quillframe_base::err("sample rate " + std::to_string(static_cast<int>(rate)) + " is too low");
    return Engine{};
  }

  using Editor = test_product::Editor;
  // The model gets one default per row of whichever table params() returns at this moment.
  static Editor state(std::unique_ptr<quillframe_bridge::link::EngineLink> link) {
    Editor e;
    e.table = params();
    for (const auto& row : params()) e.model().v.push_back(row.default_value);
    e.link = std::move(link);
    return e;
  }
  static std::unique_ptr<quillframe::presets::PresetStore> preset_store() { return nullptr; }
};
// Fails the build if Product stops meeting what the frame requires.
static_assert(quillframe_clap::QuillframePlugin<Product>);

namespace {

using Instance = quillframe_clap::Clap<Product>;
using Binding = quillframe_clap::Binding<Instance>;
using Holder = quillframe_clap::entry::Holder<Product>;

// While this holds a mutable borrow, the editor state stays busy; reset() releases it.
std::optional<quillframe_base::Cell<Editor>::RefMut> g_held;

}  // namespace
}  // namespace test_product

extern "C" {

// Exported with default visibility so the host can find it by name; the frame's holder supplies
// init, deinit and the factory.
__attribute__((visibility("default"))) extern const quillframe_clap::abi::PluginEntry clap_entry = {
    quillframe_clap::abi::kVersion, &test_product::Holder::init, &test_product::Holder::deinit,
    &test_product::Holder::get_factory};

// Affects instances created after the call, since params() reads g_table each time.
__attribute__((visibility("default"))) void test_product_use_table(int variant) { test_product::g_table = variant; }

__attribute__((visibility("default"))) void test_product_edit(const quillframe_clap::abi::Plugin* p,
                                                              std::uint32_t index, float value) {
  // Does nothing when the plugin pointer maps to no instance.
  if (auto* i = test_product::Binding::instance_of(p)) i->main_thread().editor->borrow_mut()->edit(index, value);
}

__attribute__((visibility("default"))) void test_product_hold_editor(const quillframe_clap::abi::Plugin* p,
                                                                     bool hold) {
  // Any earlier hold is released first, so a false argument or an unknown plugin leaves the editor
  // free.
  test_product::g_held.reset();
  if (!hold) return;
  if (auto* i = test_product::Binding::instance_of(p))
    test_product::g_held.emplace(i->main_thread().editor->borrow_mut());
}

__attribute__((visibility("default"))) float test_product_model_value(const quillframe_clap::abi::Plugin* p,
                                                                      std::uint32_t index) {
  auto* i = test_product::Binding::instance_of(p);
  // Returns -1 for an unknown plugin. at() throws on a row past the model.
  return i != nullptr ? i->main_thread().editor->borrow()->model().v.at(index) : -1.0f;
}

__attribute__((visibility("default"))) bool test_product_facts(const quillframe_clap::abi::Plugin* p,
                                                               test_product::EditorFacts* out) {
  auto* i = test_product::Binding::instance_of(p);
  if (i == nullptr) return false;
  const auto e = i->main_thread().editor->borrow();
  *out = {};
  out->pumps = e->pumps;
  std::memcpy(out->product, e->presets().app.product.data(),
              std::min(e->presets().app.product.size(), sizeof out->product - 1));
  std::memcpy(out->version, e->presets().app.version.data(),
              std::min(e->presets().app.version.size(), sizeof out->version - 1));
  out->factory_count = static_cast<std::uint32_t>(e->factory.size());
  // True only when the editor's store is a MemoryStore.
  out->memory_store = dynamic_cast<const quillframe::presets::MemoryStore*>(e->store.get()) != nullptr;
  out->whole_loads = e->whole_loads;
  return true;
}

__attribute__((visibility("default"))) test_product::UiState* test_product_ui_state(
    const quillframe_clap::abi::Plugin* p) {
  auto* i = test_product::Binding::instance_of(p);
  // The pointer leads into the editor's own state, so tests read and set the pairs in place. It is
  // null for an unknown plugin.
  return i != nullptr ? &i->main_thread().editor->borrow_mut()->ui : nullptr;
}

__attribute__((visibility("default"))) float test_product_engine_value(const quillframe_clap::abi::Plugin* p) {
  auto* i = test_product::Binding::instance_of(p);
  if (i == nullptr) return -1.0f;
  // Reads engine value 0 as last published through telemetry, which may lag the engine; -1 means
  // an unknown plugin.
  return i->main_thread().editor->borrow()->link->telemetry()->engine_values()[0];
}

}  // extern "C"
