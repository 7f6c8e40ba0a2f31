// The entry's three calls: init counts a reference (false only once the
// entry is broken), deinit gives one back, get_factory answers the plug-in
// factory id and nothing else.
#pragma once

#include "brontalune/plugin/plugin.h"

namespace brontalune_plugin::clap_entry::_entry {

bool init(const char* plugin_path) noexcept;
void deinit() noexcept;
const void* get_factory(const char* factory_id) noexcept;

}  // namespace brontalune_plugin::clap_entry::_entry
