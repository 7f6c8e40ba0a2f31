// Two-word random preset names: an adjective and a household noun.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "quillframe/rng.h"

namespace quillframe::random::names {

extern const std::array<std::string_view, 824> ADJECTIVES;
extern const std::array<std::string_view, 193> NOUNS;

// "{adjective} {noun}": two steps, the adjective drawn first.
std::string name(Rng& rng);

}  // namespace quillframe::random::names
