// The numbers of preset text: the strict float reader, the shortest
// round-trip writer in plain positional notation, and unsigned ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe_model::preset {

// An optional sign, then digits with at most one "." and at least one digit
// and an optional exponent, rounded to the nearest float; or inf, infinity,
// nan in any letter case. Nothing else (no spaces, hex, commas).
std::optional<float> read_float(std::string_view text);

// The shortest decimal text that reads back to the same float, without an
// exponent ("0.0000001", "440", "-0"); "NaN", "inf" and "-inf" for the rest.
std::string write_float(float value);

// An unsigned 32-bit decimal number: optional "+", at least one digit,
// leading zeros allowed.
std::optional<std::uint32_t> read_u32(std::string_view text);

}  // namespace quillframe_model::preset
