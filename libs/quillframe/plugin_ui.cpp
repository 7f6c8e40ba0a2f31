#include "quillframe/plugin_ui.h"

#include <ostream>

namespace quillframe::plugin {

std::ostream& operator<<(std::ostream& os, const PluginUi& ui) {
  return os << "PluginUi { vendor: \"" << ui.vendor << "\", product: \"" << ui.product << "\", version: \""
            << ui.version << "\", frame: " << ui.frame << ", .. }";
}

}  // namespace quillframe::plugin
