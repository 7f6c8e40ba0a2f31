// The built-in presets: 34 preset texts in six folders, sorted by folder and
// then by name. Read-only; the browser lists them under its factory places.
#pragma once

#include <array>
#include <cstddef>

#include "quillframe-model/preset.h"

namespace brontalune {

inline constexpr std::size_t FACTORY_COUNT = 34;

extern const std::array<quillframe_model::preset::FactoryPreset, FACTORY_COUNT> FACTORY;

}  // namespace brontalune
