/*
 * Carries out the editor state's preset operations: loading into the parameter model and engine,
 * stepping through factory and user presets as one ring, saving, importing and exporting presets
 * and libraries, and randomising. Every load goes through load_preset, which sets the name and
 * clears the changed mark but leaves the place alone, so each caller then sets or clears the place
 * that stepping and saving in place look up. The user store sits in a shared cell that each
 * operation borrows only while it reads or writes.
 */
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"
#include "quillframe/editor_state.h"
#include "quillframe/library.h"
#include "quillframe/preset_io.h"
#include "quillframe/presets.h"
#include "quillframe/store.h"
#include "quillframe/uniform.h"

namespace quillframe::editor {

using quillframe::presets::import_failed;
using quillframe::presets::PresetPath;
using quillframe::random::Rng;
using quillframe::random::Seed;
using quillframe_base::err;
using quillframe_base::Result;
using quillframe_base::Status;
using quillframe_bridge::event::EngineEvent;
using quillframe_model::model::Origin;

namespace {

using quillframe::presets::quoted;

struct Entry {
  presets::Place place;
  std::string name;
};

}  // namespace

void EditorState::set_presets(std::unique_ptr<quillframe::presets::PresetStore> store,
                              std::span<const presets::FactoryPreset> factory) {
  // Wrapped in a shared cell so that preset_setup can hand out SharedStore views of this same
  // store.
  presets_.store = quillframe_base::make_shared_cell<std::unique_ptr<quillframe::presets::PresetStore>>(std::move(store));
  presets_.factory = factory;
}

std::optional<std::pair<std::unique_ptr<quillframe::presets::SharedStore>, std::span<const presets::FactoryPreset>>>
EditorState::preset_setup() const {
  if (!presets_.store) return std::nullopt;
  return std::make_pair(std::make_unique<quillframe::presets::SharedStore>(presets_.store), presets_.factory);
}

void EditorState::load_preset(const Preset& preset) {
  // Any category is dropped; randomise_preset_seeded sets it again after loading.
  presets_.category.reset();
  presets_.comment = preset.comment;
  const std::vector<float> values = preset.values_for(model_.specs());

  // The load event goes out between two flushes, before any value of the new preset is applied.
  flush_engine();
  link_->send(EngineEvent::preset_load());
  host_flush_ = true;

  presets_.loading = true;
  Edit edit(model_, Origin::Ui);
  edit.group([&](Edit& e) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto p = static_cast<ParamIndex>(i);
      // Compares bit patterns: an identical value is skipped, but 0 against -0 still counts as a
      // change.
      if (std::bit_cast<std::uint32_t>(values[i]) == std::bit_cast<std::uint32_t>(model_.value(p))) continue;
      e.begin(p);
      e.set(p, values[i]);
      e.end(p);
    }
  });
  flush_engine();
  presets_.loading = false;

  presets_.name = preset.name;
  presets_.modified = false;
}

void EditorState::init_preset() {
  Preset init;
  init.name = "Init";
  load_preset(init);
  // Afterwards there is no name and no place, so the preset field falls back to "Init" and
  // stepping starts from an end of the ring.
  presets_.name.reset();
  presets_.place.reset();
}

Status EditorState::step_preset(bool forward) {
  if (!presets_.store) return err("No presets yet");
  std::vector<Entry> entries;
  // Ring order: factory presets in table order, then each user folder's presets in the store's
  // tree order.
  for (const auto& f : presets_.factory) entries.push_back({presets::Place::factory(f.folder), std::string(f.name)});
  {
    auto store = presets_.store->borrow();
    for (auto& folder : (*store)->tree())
      for (auto& name : folder.presets) entries.push_back({presets::Place::user(folder.name), std::move(name)});
  }
  if (entries.empty()) return err("No presets yet");

  const std::size_t n = entries.size();
  std::optional<std::size_t> at;
  // The current preset is found only when both place and name are known; the first entry matching
  // both is used.
  if (presets_.place && presets_.name) {
    for (std::size_t i = 0; i < n && !at; ++i)
      if (entries[i].place == *presets_.place && entries[i].name == *presets_.name) at = i;
  }
  // E.g. n = 5: from 4 forward gives 0, from 0 back gives 4; with no match, forward starts at 0
  // and back at 4.
  const std::size_t pick = !at ? (forward ? 0 : n - 1) : forward ? (*at + 1) % n : (*at + n - 1) % n;
  const Entry& entry = entries[pick];

  // Stays this error if the factory entry can't be found again.
  Result<std::string> text = err(quoted(entry.name) + " has gone");
  if (const auto* user = entry.place.user_place()) {
    auto store = presets_.store->borrow();
    text = quillframe::presets::read_text(**store, PresetPath::create(user->folder, entry.name));
  } else {
    const auto folder = entry.place.factory_place()->folder;
    for (const auto& f : presets_.factory)
      if (f.folder == folder && f.name == entry.name) {
        text = std::string(f.text);
        break;
      }
  }
  // On failure nothing is loaded and the current name and place stay as they were.
  if (!text) return err(text.error());

  auto parsed = Preset::parse(*text);
  if (!parsed) return err(quoted(entry.name) + ": " + parsed.error());
  Preset preset = std::move(*parsed);
  // The listed name wins over any name in the text, so the next step finds this entry again.
  preset.name = entry.name;
  load_preset(preset);
  presets_.place = entry.place;
  return {};
}

Preset EditorState::capture_preset(std::string name) const {
  Preset p = Preset::capture(std::move(name), model_.specs(), model_.values());
  // Product and version are stamped only when app information is set.
  if (presets_.app) {
    p.product = std::string(presets_.app->product);
    p.version = std::string(presets_.app->version);
  }
  p.comment = presets_.comment;
  return p;
}

Status EditorState::write_user_preset(std::string_view name, std::optional<std::string_view> folder) {
  if (!presets_.store) return err("no presets");
  // Store and remember the names as the store keeps them, trimmed, so that
  // stepping and saving in place find the preset again.
  auto path = quillframe::presets::valid_path(
      PresetPath::create(folder ? std::optional<std::string>(*folder) : std::nullopt, std::string(name)));
  if (!path) return err(path.error());
  const std::string text = capture_preset(path->name).to_text(model_.specs());
  {
    auto store = presets_.store->borrow_mut();
    // A failed write returns before the name, place and changed mark are touched.
    if (auto written = (*store)->write(*path, text); !written) return written;
  }
  presets_.name = path->name;
  presets_.place = presets::Place::user(path->folder);
  presets_.modified = false;
  return {};
}

std::optional<Status> EditorState::save_preset_in_place() {
  // None means nothing can be saved in place: a factory preset, or one with no place such as an
  // import or a random sound.
  if (!presets_.place || !presets_.name) return std::nullopt;
  const auto* user = presets_.place->user_place();
  if (!user) return std::nullopt;
  const std::string name = *presets_.name;
  const std::optional<std::string> folder = user->folder;
  return write_user_preset(name, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
}

Result<std::string> EditorState::import_preset_text(std::string_view text) {
  auto parsed = Preset::parse(text);
  if (!parsed) return err(parsed.error());
  if (presets_.app)
    if (auto reason = presets_.app->accepts(parsed->product, parsed->version)) return err(*reason);
  load_preset(*parsed);
  // An imported preset has no place, so saving in place reports none and stepping starts from an
  // end.
  presets_.place.reset();
  return parsed->name;
}

std::string EditorState::import_library_text(std::string_view text) {
  auto parsed = library::parse_library(text);
  if (!parsed) return import_failed(parsed.error());
  if (presets_.app) {
    if (auto refused = library::check_library(*parsed, *presets_.app)) return import_failed(*refused);
  }
  if (!presets_.store) return import_failed("this editor keeps no user presets");
  // A library adds presets to the store and loads none of them.
  auto store = presets_.store->borrow_mut();
  // The store stays borrowed for the whole import; its summary becomes the status text.
  return library::import_library(**store, *parsed, presets_.app).summary();
}

std::optional<std::string> EditorState::export_library_text() const {
  if (!presets_.store) return std::nullopt;
  auto store = presets_.store->borrow();
  return library::export_library(**store, presets_.app).first;
}

void EditorState::import_and_flash(std::string_view text) {
  // Library text is recognised first; anything else is tried as one preset.
  if (library::is_library(text)) {
    presets_.status = import_library_text(text);
    return;
  }
  auto imported = import_preset_text(text);
  presets_.status = imported ? "Imported " + quoted(*imported) : import_failed(imported.error());
}

std::pair<std::string, std::string> EditorState::current_preset_text() const {
  // An unnamed preset is exported as "Init", both as its name and inside its text.
  std::string name = presets_.name.value_or("Init");
  std::string text = capture_preset(name).to_text(model_.specs());
  return {std::move(name), std::move(text)};
}

void EditorState::randomise_preset() {
  Rng rng(presets_.rng);
  // The stored state moves on with each call, so the next call draws from a new stream.
  presets_.rng = rng.next_u64();
  Seed seed{static_cast<std::uint32_t>(rng.next_u64() & Seed::kMask)};
  if (presets_.random_kind) {
    const std::uint64_t kind = presets_.random_kind(seed);
    // The same kind twice in a row is drawn again half of the time, once.
    if (presets_.last_kind == kind && rng.unit() < 0.5f)
      seed = Seed{static_cast<std::uint32_t>(rng.next_u64() & Seed::kMask)};
    // Recorded from the seed actually used, redrawn or not.
    presets_.last_kind = presets_.random_kind(seed);
  }
  randomise_preset_seeded(seed);
}

void EditorState::randomise_preset_seeded(Seed seed) {
  Rng rng = seed.rng();
  const auto specs = model_.specs();
  std::vector<float> values;
  std::string name = "Random";
  std::optional<std::string> category;
  std::string label = "Random";
  if (presets_.randomiser) {
    std::vector<float> defaults;
    defaults.reserve(specs.size());
    for (const auto& s : specs) defaults.push_back(s.default_value);
    // The randomiser sees the current values and every parameter's default.
    auto sound = presets_.randomiser(rng, model_.values(), defaults);
    values = std::move(sound.values);
    name = std::move(sound.name);
    // An empty category is kept as none.
    if (!sound.category.empty()) category = std::move(sound.category);
    if (sound.label) label = std::move(*sound.label);
  } else {
    values = quillframe::random::uniform(rng, specs);
  }

  Preset preset;
  preset.name = std::move(name);
  // Pairs values with parameter ids only up to the shorter of the two lists.
  for (std::size_t i = 0; i < specs.size() && i < values.size(); ++i) preset.values.emplace_back(specs[i].id, values[i]);
  // Without a randomiser this reads "Random, seed " followed by the seed's text.
  preset.comment = label + ", seed " + seed.text();
  load_preset(preset);
  presets_.place.reset();
  // Set after loading because load_preset clears the category.
  presets_.category = std::move(category);
}

namespace presets {

namespace {

std::string_view file_name(std::string_view path) {
  // E.g. "/a/b/Pad.preset" gives "Pad.preset"; a path without a slash is returned whole.
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

quillframe_core::geom::Rect browser_rect(const EditorState& state) {
  namespace num = quillframe_base::num;
  const auto size = state.layout().size;
  // fmin keeps the bound when the subtraction gives no number.
  const float w = num::min(520.0f, size.w - 16.0f);
  const float h = num::min(320.0f, size.h - 16.0f);
  // E.g. 800 by 600 gives 520 by 320 at (140, 140); 400 by 300 gives 384 by 284 at (8, 8).
  return {num::round((size.w - w) / 2.0f), num::round((size.h - h) / 2.0f), w, h};
}

bool import_drop(EditorState& state, const quillframe_core::input::DropPayload& payload) {
  // Dropped items that aren't file names go to the host's service; without one the drop is
  // refused.
  if (const auto* items = std::get_if<quillframe_core::input::DroppedItems>(&payload))
    return state.presets().io && state.presets().io->import_dropped(items->items);
  bool taken = false;
  for (const auto& path : std::get<quillframe_core::input::DroppedFiles>(payload).paths) {
    // Other files are skipped and don't make the drop count as taken.
    if (!quillframe::presets::is_import_file(file_name(path))) continue;
    taken = true;
    // Only a regular file of at most 16 MiB holding UTF-8 is read.
    auto text = quillframe::presets::read_import_file(path);
    if (!text) state.flash_preset(import_failed(text.error()));
    else state.import_and_flash(*text);
  }
  // True once any file had a preset extension, even if reading or importing it failed.
  return taken;
}

}  // namespace presets

}  // namespace quillframe::editor
