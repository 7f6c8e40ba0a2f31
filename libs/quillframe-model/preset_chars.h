// Unicode text helpers shared by the preset text and the preset stores:
// White_Space trimming and the full lower-case mapping, on UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace quillframe_model::preset {

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t cp);

// The text without Unicode white space at either end. Bytes that are not
// valid UTF-8 are never white space.
std::string_view trim(std::string_view text);

// The Unicode lower-case form of the whole text (full mappings, capital sigma
// as final sigma at the end of a word). Invalid UTF-8 bytes are kept as they are.
std::string to_lower(std::string_view text);

}  // namespace quillframe_model::preset
