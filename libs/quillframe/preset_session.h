// The preset part of the editor state: what the editor shows about the
// current preset (name, comment, place, changed mark, status text), the user
// store and factory list it steps through, the file service, and the hooks
// that build random sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "quillframe-model/preset.h"
#include "quillframe/place.h"
#include "quillframe/preset_io.h"
#include "quillframe/prompt.h"
#include "quillframe/randomiser_result.h"
#include "quillframe/rng.h"
#include "quillframe/seed.h"
#include "quillframe/store_shared.h"

namespace quillframe::editor::presets {

using quillframe::browser::Place;
using quillframe::presets::StoreCell;
using quillframe_model::preset::AppVersion;
using quillframe_model::preset::FactoryPreset;

// (generator, current values, default values) -> the sound of one seed.
using Randomiser = std::function<quillframe::random::RandomSound(
    quillframe::random::Rng&, std::span<const float>, std::span<const float>)>;
// The kind (flavour index) of the sound a seed builds.
using RandomKind = std::function<std::uint64_t(quillframe::random::Seed)>;

struct PresetSession {
  std::optional<std::uint64_t> last_kind;  // kind of the last random sound
  std::optional<std::string> name;
  std::optional<std::string> status;  // shown briefly by the view, which then clears it
  bool modified = false;
  std::optional<std::string> comment;
  std::optional<std::string> category;  // of the last random sound
  std::optional<Place> place;
  StoreCell store;  // null: no user store
  std::span<const FactoryPreset> factory;
  std::shared_ptr<quillframe::presets::PresetIo> io;
  std::shared_ptr<quillframe::prompt::TextPrompt> prompt;
  std::optional<AppVersion> app;
  Randomiser randomiser;
  RandomKind random_kind;
  std::uint64_t rng = 0;  // running state random seeds are drawn from
  bool loading = false;   // values of a preset are being applied
};

}  // namespace quillframe::editor::presets
