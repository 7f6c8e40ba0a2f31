// A product's editor description: the constants the plug-in frame reads to
// describe the product and build its editor state.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>

#include "quillframe-bridge/link.h"
#include "quillframe-core/raster.h"
#include "quillframe-model/param.h"
#include "quillframe-model/preset.h"
#include "quillframe/editor_state.h"

namespace quillframe::plugin {

struct PluginUi {
  std::string_view vendor;
  std::string_view product;
  std::string_view version;
  std::string_view key;  // lower-case product key
  std::span<const quillframe_model::param::ParamSpec> params;
  std::span<const quillframe_model::preset::FactoryPreset> factory;
  quillframe_core::raster::EmbeddedPngs faceplate;
  editor::EditorState (*state)(std::unique_ptr<quillframe_bridge::link::EngineLink> link);
  std::size_t frame;  // words of the engine's display frame
  std::string_view id;
  std::array<const char*, 3> features;  // nul-terminated

  // The faceplate image source for an editor window: the record's images
  // with an empty cache and the placeholder colour. The record must outlive
  // it (records are static).
  std::unique_ptr<quillframe_core::raster::RasterSource> raster() const;
};

// "PluginUi { vendor: .., product: .., version: .., frame: .., .. }".
std::ostream& operator<<(std::ostream& os, const PluginUi& ui);

}  // namespace quillframe::plugin
