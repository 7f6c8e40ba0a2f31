// The test product's hooks beside its clap_entry, for the tests to script
// what its editor does. Looked up with dlsym.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quillframe-clap/abi.h"

namespace test_product {

// Which parameter table new instances see: 0 the good one, 1 two rows sharing
// id 7, 2 a row without id at index 3 as well as a duplicate.
using UseTable = void (*)(int variant);
// An editor gesture on one parameter: begin, the value, end.
using Edit = void (*)(const quillframe_clap::abi::Plugin* plugin, std::uint32_t index, float value);
// Holds the editor state busy (true) or frees it (false).
using HoldEditor = void (*)(const quillframe_clap::abi::Plugin* plugin, bool hold);
// The editor model's value of a row, as the editor sees it without pumping.
using ModelValue = float (*)(const quillframe_clap::abi::Plugin* plugin, std::uint32_t index);
// Engine value 0 (the test engine's gain) as the editor's telemetry reader
// last saw it published.
using EngineValue = float (*)(const quillframe_clap::abi::Plugin* plugin);
// How often the editor pumped, and what it was given at construction:
// the product identity, the number of factory presets, whether the store is
// the in-memory one.
struct EditorFacts {
  int pumps;
  char product[32];
  char version[16];
  std::uint32_t factory_count;
  bool memory_store;
  int whole_loads;  // whole-state host changes applied
};
using Facts = bool (*)(const quillframe_clap::abi::Plugin* plugin, EditorFacts* out);
// The editor's key/value pairs, as state save takes them and load restores
// them; the tests read and set them in place.
using UiState = std::vector<std::pair<std::string, std::string>>;
using UiStateOf = UiState* (*)(const quillframe_clap::abi::Plugin* plugin);

}  // namespace test_product
