/*
 * Provides the engine-side lookups over brontalune::PARAMS. Spec limits values to a row's range
 * and turns them into display text. Param gets its spec from the row at its flat id and builds its
 * name and section. Oscillator and curve names come from the same write_* functions that generate
 * the table, here appending into a std::string. The free functions return global names and specs,
 * point names, tempo-division beats, the default of every id, and a choice's position.
 */
#include "brontalune/engine/params.h"

#include <cmath>

#include "brontalune/engine/param_table.h"
#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace brontalune_engine::params {

namespace num = quillframe_base::num;

namespace {

// Satisfies the put(char)/put(string_view) shape that the table's name writers expect, appending
// to the caller's string.
struct StringSink {
  std::string& out;
  void put(char c) { out += c; }
  void put(std::string_view s) { out += s; }
};

}  // namespace

// The range is checked before use. A NaN value maps to min. Stepped and toggle values are rounded
// to whole positions.
float Spec::clamp(float value) const {
  quillframe_base::check(!(max < min) && !std::isnan(min) && !std::isnan(max),
                         "param range is invalid: max is below min or a bound is NaN");
  float v = std::isnan(value) ? min : num::clamp(value, min, max);
  if (kind != Kind::Continuous) v = num::round(v);
  return v;
}

// The value is clamped first, so a stepped index stays within range of a valid table row. Toggles
// read "On" from 0.5 up. Continuous values are formatted by a scratch ParamSpec that carries only
// the unit and the decimals.
std::string Spec::text(float value) const {
  const float v = clamp(value);
  switch (kind) {
    case Kind::Stepped: {
      const auto i = num::sat_cast<std::size_t>(v);
      quillframe_base::check(i < labels.size(), "stepped position beyond its labels");
      return std::string(labels[i]);
    }
    case Kind::Toggle:
      return v >= 0.5f ? "On" : "Off";
    case Kind::Continuous:
      break;
  }
  ParamSpec number;
  number.unit = unit;
  number.decimals = decimals;
  return number.format(v);
}

Spec Param::spec() const { return Spec::of(brontalune::PARAMS[index()]); }

std::string Param::name() const {
  if (const Global* g = global()) return std::string(params::name(*g));
  std::string out;
  StringSink sink{out};
  brontalune::table::write_osc_name(sink, *this);
  return out;
}

std::string Param::section() const {
  if (const Global* g = global()) {
    std::string_view found;
    for (const auto& s : brontalune::table::GLOBAL_SECTIONS)
      if (s.first <= *g) found = s.name;
    return std::string(found);
  }
  const std::uint8_t n = osc() ? osc()->osc : curve()->osc;
  std::string out = "Oscillator ";
  // Adding the 0-based oscillator number to '1' gives the digit "1" or "2".
  out += static_cast<char>('1' + n);
  if (const Curve* c = curve()) {
    out += " curve ";
    out += brontalune::table::side_letter(c->side);
  }
  return out;
}

std::string_view name(Global g) { return brontalune::PARAMS[static_cast<std::size_t>(g)].name; }

Spec spec(Global g) { return Spec::of(brontalune::PARAMS[static_cast<std::size_t>(g)]); }

std::string point_name(std::uint32_t point) {
  std::string out;
  StringSink sink{out};
  brontalune::table::write_point_name(sink, point);
  return out;
}

std::array<float, 18> division_beats() {
  std::array<float, 18> out{};
  static_assert(orvane_dsp::sync::SUBDIVISIONS.size() == 18);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = orvane_dsp::sync::SUBDIVISIONS[i].beats;
  return out;
}

std::array<float, PARAM_COUNT> defaults() {
  std::array<float, PARAM_COUNT> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = brontalune::PARAMS[i].default_value;
  return out;
}

// Uses exact float equality. A value that matches no choice falls back to position 0.
float position(std::span<const float> choices, float value) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == value) return static_cast<float>(i);
  return 0.0f;
}

}  // namespace brontalune_engine::params
