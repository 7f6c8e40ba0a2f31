// Walking UTF-8 text one Unicode scalar value at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillframe_text::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The scalar value starting at byte `i`, moving `i` past it. A byte that does
// not start a well-formed sequence (stray continuation, overlong form,
// surrogate, value past U+10FFFF, cut-off sequence) gives U+FFFD and moves one
// byte, so every byte of the text is consumed. Requires i < text.size().
char32_t next(std::string_view text, std::size_t& i);

}  // namespace quillframe_text::utf8
