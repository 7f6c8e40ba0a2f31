// What the command-line tools share: the usage text behind --help and after
// a failure, the one-line failure with exit status 2, strict number
// arguments and the "NAME=VALUE" parameter argument.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "brontalune/engine/param_table.h"

namespace brontalune::cli {

inline constexpr int kUsageError = 2;

// The program's name in its messages and its usage text; main sets both first.
inline const char* program = "brontalune";
inline const char* usage = "";

// One line naming what is wrong, then the usage, on standard error; status 2.
[[noreturn]] inline void fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  std::fputs(usage, stderr);
  std::exit(kUsageError);
}

// The usage on standard output; status 0.
[[noreturn]] inline void help() {
  std::fputs(usage, stdout);
  std::exit(0);
}

inline std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The whole argument as a number, finite for floating-point types.
template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// A --set "NAME=VALUE" argument as (parameter id, plain value): the row's own
// text parser reads VALUE, so step labels come first ("Width=2" is two
// members); a bare number on a continuous row is the plain value, bypassing
// any display transform.
inline std::pair<std::uint32_t, float> parse_set(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos) fail("bad --set " + in_quotes(arg) + ": expected NAME=VALUE");
  const std::string_view name = arg.substr(0, eq);
  const std::string_view text = arg.substr(eq + 1);
  const quillframe_model::param::ParamSpec* row = nullptr;
  for (const auto& r : brontalune::PARAMS)
    if (r.name == name) row = &r;
  if (row == nullptr) fail("unknown parameter " + in_quotes(name) + " in --set " + in_quotes(arg));
  const std::optional<float> bare = number<float>(text);
  const std::optional<float> v = bare && row->kind.is_continuous() ? row->clamp(*bare) : row->parse(text);
  if (!v) fail("bad value " + in_quotes(text) + " for " + in_quotes(name) + " in --set " + in_quotes(arg));
  return {row->id, *v};
}

}  // namespace brontalune::cli
