// A small parameter table for the model, controller and binding tests.
#pragma once

#include <array>
#include <string_view>

#include "quillframe-model/param.h"

namespace quillframe_model::testing {

using param::ParamKind;
using param::ParamSpec;
using param::Taper;

inline constexpr std::array<std::string_view, 5> kModes{"A", "B", "C", "D", "E"};

inline ParamSpec continuous(std::string_view name, float min, float max, float def, Taper taper = Taper::linear()) {
  ParamSpec s;
  s.name = name;
  s.min = min;
  s.max = max;
  s.default_value = def;
  s.taper = taper;
  return s;
}

enum : std::uint32_t { kLevel, kMode, kOn, kPan, kHot, kCount };

// kLevel: 0..1 default 0.5; kMode: five positions default 2; kOn: a toggle;
// kPan: bipolar -1..1; kHot: a default above its range (clamped to 1).
inline const std::array<ParamSpec, kCount> kTable{
    continuous("Level", 0, 1, 0.5f),
    ParamSpec::stepped("Mode", kModes, 2),
    ParamSpec::toggle("On", false),
    continuous("Pan", -1, 1, 0, Taper::bipolar()),
    continuous("Hot", 0, 1, 5),
};

}  // namespace quillframe_model::testing
