// The engine's addressing of the product's 238 parameters: which global,
// oscillator or curve parameter a flat id names, and the engine-side
// description of each, taken from the rows of brontalune::PARAMS.
//
// Flat ids: 0..63 globals; 64..150 oscillator 1 and 151..237 oscillator 2,
// each laid out by the per-oscillator offset k = id - 64 - 87 * oscillator:
//   k 0..12   the oscillator scalars (OscField order)
//   k 13..49  curve A: 7 weights, 8 heights, 7 shapes, 7 segment walks, 8 height walks
//   k 50..86  curve B: the same 37 in the same order
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "brontalune/engine/side.h"
#include "quillframe-model/param.h"

namespace brontalune_engine::params {

using quillframe_model::param::Labels;
using quillframe_model::param::ParamSpec;
using quillframe_model::param::Taper;
using walk::Side;

inline constexpr std::uint32_t PARAM_COUNT = 238;
inline constexpr std::uint32_t GLOBAL_COUNT = 64;
inline constexpr std::uint32_t OSC_BASE = 64;        // id of oscillator 1's first parameter
inline constexpr std::uint32_t OSC_PARAMS = 87;      // parameters per oscillator
inline constexpr std::uint32_t OSC_SCALARS = 13;     // k of the first curve parameter
inline constexpr std::uint32_t CURVE_PARAMS = 37;    // parameters per curve side
inline constexpr std::uint32_t SEGMENTS = 7;
inline constexpr std::uint32_t POINTS = 8;

// The global parameters; each member's number is its id.
enum class Global : std::uint8_t {
  AmpAttack,
  AmpDecay,
  AmpSustain,
  AmpRelease,
  AmpShape,
  Velocity,
  VelocityCurve,
  ModEnvAttack,
  ModEnvDecay,
  ModEnvSustain,
  ModEnvRelease,
  ModEnvShape,
  ModEnvPitch,
  Lfo1Shape,
  Lfo1Rate,
  Lfo1Sync,
  Lfo1Division,
  Lfo1Delay,
  Lfo1Fade,
  Lfo1Free,
  Lfo1Pitch,
  WheelVibrato,
  Lfo2Shape,
  Lfo2Rate,
  Lfo2Sync,
  Lfo2Division,
  Width,
  Mode,
  Legato,
  StackDetune,
  StackPhase,
  StackPan,
  Drift,
  HpCutoff,
  DynOn,
  DynThreshold,
  DynRatio,
  DynAttack,
  DynRelease,
  DynMakeup,
  DynDrive,
  DynMix,
  PhaserOn,
  PhaserRate,
  PhaserDepth,
  PhaserFeedback,
  PhaserMix,
  PhaserSpread,
  DelayOn,
  DelayTime,
  DelaySync,
  DelayDivision,
  DelayFeedback,
  DelayMix,
  DelayPingPong,
  DelayColour,
  ReverbOn,
  ReverbSize,
  ReverbDecay,
  ReverbDamp,
  ReverbMix,
  Volume,
  Limiter,
  Seed,
};
static_assert(static_cast<std::uint32_t>(Global::Seed) + 1 == GLOBAL_COUNT);

// The oscillator scalars, in the order of k = 0..12.
enum class OscField : std::uint8_t {
  Level,
  WalkRate,
  Morph,
  MorphEnv,
  MorphLfo1,
  MorphLfo2,
  MorphSpread,
  Octave,
  Semi,
  Fine,
  Pan,
  Points,
  Closed,
};

// The per-segment (Weight, Shape, SegWalk) and per-point (Y, YWalk) curve parameters.
enum class CurveField : std::uint8_t { Weight, Y, Shape, SegWalk, YWalk };

inline constexpr std::array<CurveField, 5> CURVE_FIELDS = {CurveField::Weight, CurveField::Y, CurveField::Shape,
                                                          CurveField::SegWalk, CurveField::YWalk};

// Segments for Weight, Shape and SegWalk; points for Y and YWalk.
constexpr std::uint32_t field_len(CurveField f) {
  return (f == CurveField::Y || f == CurveField::YWalk) ? POINTS : SEGMENTS;
}
// Offset of a field's first parameter within a curve side.
constexpr std::uint32_t field_base(CurveField f) {
  std::uint32_t base = 0;
  for (CurveField g : CURVE_FIELDS) {
    if (g == f) break;
    base += field_len(g);
  }
  return base;
}

// The engine-side description of a parameter: its table row without the
// default, name and host id.
struct Spec {
  enum class Kind : std::uint8_t { Continuous, Stepped, Toggle };
  Kind kind = Kind::Continuous;
  Taper taper{};    // with its middle value; linear for stepped and toggle rows
  Labels labels{};  // stepped only
  std::string_view unit;
  float min = 0.0f;
  float max = 1.0f;
  bool automatable = true;
  std::uint8_t decimals = 0;

  static constexpr Spec of(const ParamSpec& row) {
    using Tag = quillframe_model::param::ParamKind::Tag;
    Spec s;
    s.kind = row.kind.tag == Tag::Stepped  ? Kind::Stepped
             : row.kind.tag == Tag::Toggle ? Kind::Toggle
                                           : Kind::Continuous;
    s.taper = row.taper;
    s.labels = row.kind.tag == Tag::Stepped ? row.kind.labels : Labels{};
    s.unit = row.unit;
    s.min = row.min;
    s.max = row.max;
    s.automatable = row.automatable;
    s.decimals = row.decimals;
    return s;
  }

  // Limited to [min, max] (NaN gives min); whole positions unless continuous.
  float clamp(float value) const;
  // The label, "On"/"Off", or the number with its unit.
  std::string text(float value) const;
};

// Which parameter a flat id names.
struct Param {
  struct Curve {
    std::uint8_t osc = 0;  // 0 or 1
    Side side = Side::A;
    CurveField field = CurveField::Weight;
    std::uint8_t index = 0;  // segment 0..6, or point 0..7 (0 = Start, 7 = End)
    bool operator==(const Curve&) const = default;
  };
  struct Osc {
    std::uint8_t osc = 0;  // 0 or 1
    OscField field = OscField::Level;
    bool operator==(const Osc&) const = default;
  };
  using Global = params::Global;

  std::variant<Curve, Osc, Global> value;

  constexpr Param(Curve c) : value(c) {}
  constexpr Param(Osc o) : value(o) {}
  constexpr Param(Global g) : value(g) {}

  constexpr const Curve* curve() const { return std::get_if<Curve>(&value); }
  constexpr const Osc* osc() const { return std::get_if<Osc>(&value); }
  constexpr const Global* global() const { return std::get_if<Global>(&value); }

  // The address of a flat id; none from 238 on.
  static constexpr std::optional<Param> at(std::uint32_t id) {
    if (id < GLOBAL_COUNT) return Param(static_cast<Global>(id));
    if (id >= PARAM_COUNT) return std::nullopt;
    const std::uint32_t rel = id - OSC_BASE;
    const auto osc = static_cast<std::uint8_t>(rel / OSC_PARAMS);
    const std::uint32_t k = rel % OSC_PARAMS;
    if (k < OSC_SCALARS) return Param(Osc{osc, static_cast<OscField>(k)});
    const std::uint32_t c = k - OSC_SCALARS;
    const Side side = c < CURVE_PARAMS ? Side::A : Side::B;
    std::uint32_t j = c % CURVE_PARAMS;
    for (CurveField f : CURVE_FIELDS) {
      if (j < field_len(f)) return Param(Curve{osc, side, f, static_cast<std::uint8_t>(j)});
      j -= field_len(f);
    }
    return std::nullopt;  // unreachable: the fields cover a side
  }

  // The flat id of the address.
  constexpr std::uint32_t index() const {
    if (const Global* g = global()) return static_cast<std::uint32_t>(*g);
    if (const Osc* o = osc()) return OSC_BASE + OSC_PARAMS * o->osc + static_cast<std::uint32_t>(o->field);
    const Curve& c = *curve();
    return OSC_BASE + OSC_PARAMS * c.osc + OSC_SCALARS + CURVE_PARAMS * static_cast<std::uint32_t>(c.side) +
           field_base(c.field) + c.index;
  }

  Spec spec() const;
  // "Osc 1 A Seg 1 Weight" and the like; the name of the table row.
  std::string name() const;
  // The group shown around the parameter: "Amp", "Oscillator 1", "Oscillator 2 curve B".
  std::string section() const;

  bool operator==(const Param&) const = default;
};

std::string_view name(Global g);
Spec spec(Global g);

// "Start", "Point 1" .. "Point 6", "End".
std::string point_name(std::uint32_t point);

// Beats of each tempo division, in the division parameters' step order.
std::array<float, 18> division_beats();

// The default value of every id.
std::array<float, PARAM_COUNT> defaults();

// Position of the first choice equal to value, or 0 when none is.
float position(std::span<const float> choices, float value);

}  // namespace brontalune_engine::params
