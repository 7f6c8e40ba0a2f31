// The library's one exported symbol: the entry hosts look up by name.
#include "brontalune/plugin/clap_entry.h"

#include "quillframe-clap/entry.h"
#include "quillframe-clap/gui.h"

namespace brontalune_plugin::clap_entry::_entry {

using Holder = quillframe_clap::entry::Holder<BrontalunePlugin>;

// Each of the three functions forwards to the framework's entry holder for this product. Being
// noexcept, an exception that escaped would end in std::terminate rather than unwind into the
// host's C caller.
bool init(const char* plugin_path) noexcept { return Holder::init(plugin_path); }
void deinit() noexcept { Holder::deinit(); }
const void* get_factory(const char* factory_id) noexcept { return Holder::get_factory(factory_id); }

}  // namespace brontalune_plugin::clap_entry::_entry

extern "C" {
// The table a host finds by the symbol name: ABI version, then init, deinit and get_factory in
// that order. Default visibility keeps it exported even when other symbols are hidden.
__attribute__((visibility("default"))) extern const quillframe_clap::abi::PluginEntry clap_entry = {
    quillframe_clap::abi::kVersion, &brontalune_plugin::clap_entry::_entry::init,
    &brontalune_plugin::clap_entry::_entry::deinit, &brontalune_plugin::clap_entry::_entry::get_factory};
}

// A build whose product no longer meets the framework's editor-window requirement fails here, at
// compile time.
static_assert(quillframe_clap::WithEditorWindow<brontalune_plugin::BrontalunePlugin>,
              "the plug-in offers its editor window");
