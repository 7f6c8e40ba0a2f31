// The product's editor state: the faceplate, the parameter table and the 115
// bindings around the editor end of the engine link, with the randomiser and
// the product's name and version installed. Built once per plug-in instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "quillframe-bridge/link.h"
#include "quillframe/editor_state.h"
#include "quillframe/seed.h"

namespace brontalune {

inline constexpr std::string_view PRODUCT_NAME = "Brontalune";
inline constexpr std::string_view PRODUCT_VERSION = "0.1.7";

quillframe::editor::EditorState state(std::unique_ptr<quillframe_bridge::link::EngineLink> link);

// The index 0..8 of the flavour the randomiser builds for a seed.
std::uint64_t random_kind(quillframe::random::Seed seed);

}  // namespace brontalune
