#include "quillframe-model/preset_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quillframe_model::preset {
namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<float> read_float(std::string_view text) {
  bool negative = false;
  std::string_view s = text;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (iequal(s, "inf") || iequal(s, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (iequal(s, "nan")) return std::numeric_limits<float>::quiet_NaN();

  // Check the whole grammar here; from_chars alone would accept more.
  std::size_t i = 0, digits = 0, int_digits = 0;
  bool point = false;
  // Decimal exponent of the first non-zero digit, before the e part.
  std::optional<long long> lead;
  bool lead_in_int = false;
  for (; i < s.size() && (digit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    ++digits;
    if (!point) ++int_digits;
    if (s[i] != '0' && !lead) {
      // Integer digits: fixed up below once their count is known.
      lead = point ? -static_cast<long long>(digits - int_digits) : static_cast<long long>(int_digits);
      lead_in_int = !point;
    }
  }
  if (digits == 0) return std::nullopt;
  if (lead && lead_in_int) lead = static_cast<long long>(int_digits) - *lead;
  long long exponent = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    std::size_t exp_digits = 0;
    for (; i < s.size() && digit(s[i]); ++i, ++exp_digits) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_digits == 0 || i != s.size()) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  float value = 0.0f;
  if (lead) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      // Beyond the float range either way: the nearest float is infinity
      // for a large magnitude, zero for a tiny one.
      value = *lead + exponent > 0
                  ? std::numeric_limits<float>::infinity()
                  : 0.0f;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

std::string write_float(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation without a precision is the shortest text that reads back
  // to the same float; the largest float needs 39 digits, the smallest
  // subnormal 45 places after the point.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(buffer, end);
}

std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (!digit(c)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace quillframe_model::preset
