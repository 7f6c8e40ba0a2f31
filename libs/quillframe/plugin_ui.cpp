/*
 * Builds the faceplate image source from a product record's embedded images with the placeholder
 * colour, and prints a record by vendor, product, version and frame size, eliding its other
 * fields.
 */
#include "quillframe/plugin_ui.h"

#include <ostream>

namespace quillframe::plugin {

std::unique_ptr<quillframe_core::raster::RasterSource> PluginUi::raster() const {
  return std::make_unique<quillframe_core::raster::EmbeddedRaster>(faceplate,
                                                                  quillframe_core::raster::kFaceplatePlaceholder);
}

std::ostream& operator<<(std::ostream& os, const PluginUi& ui) {
  return os << "PluginUi { vendor: \"" << ui.vendor << "\", product: \"" << ui.product << "\", version: \""
            << ui.version << "\", frame: " << ui.frame << ", .. }";
}

}  // namespace quillframe::plugin
