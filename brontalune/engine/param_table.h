// The product's parameter table: 238 static rows, indexed by flat id (the
// host id of every row equals its index). The 64 global rows are written out;
// the 174 oscillator rows are generated at compile time from the per-field
// rows and default values below, so each fact is written once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "brontalune/engine/params.h"
#include "orvane-dsp/sync.h"
#include "quillframe-base/result.h"
#include "quillframe-model/param.h"

namespace brontalune {

namespace table {

using brontalune_engine::params::CurveField;
using brontalune_engine::params::Global;
using brontalune_engine::params::OscField;
using brontalune_engine::params::Param;
using quillframe_model::param::Labels;
using quillframe_model::param::ParamKind;
using quillframe_model::param::ParamSpec;
using quillframe_model::param::Taper;
namespace p = brontalune_engine::params;

inline constexpr std::array<std::string_view, 2> LIN_EXP = {"Lin", "Exp"};
inline constexpr std::array<std::string_view, 6> LFO_SHAPES = {"Sine", "Tri", "Saw+", "Saw-", "Square", "S&H"};
// These are the labels for Width step positions 0..7, so position 0 shows "1".
inline constexpr std::array<std::string_view, 8> WIDTHS = {"1", "2", "3", "4", "5", "6", "7", "8"};
inline constexpr std::array<std::string_view, 2> MODES = {"Poly", "Solo"};
// Position 3 is "0", so the oscillator Octave defaults {3, 4} below mean "0" on oscillator 1 and
// "+1" on oscillator 2.
inline constexpr std::array<std::string_view, 7> OCTAVES = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
// Position 12 is "0", which is why both Semi defaults below are 12.
inline constexpr std::array<std::string_view, 25> SEMITONES = {
    "-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0",
    "+1",  "+2",  "+3",  "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12"};
// The Points defaults {3, 1} pick the labels "3" and "1".
inline constexpr std::array<std::string_view, 7> POINT_COUNTS = {"0", "1", "2", "3", "4", "5", "6"};
inline constexpr std::array<std::string_view, 5> SEGMENT_SHAPES = {"Step", "Linear", "Sine", "Cosine", "Smooth"};
// These are the sync library's subdivision labels. The division rows' defaults (6 for the LFOs, 10
// for the delay) are step positions in this list.
inline constexpr const auto& DIVISIONS = orvane_dsp::sync::SUBDIVISION_LABELS;

// Builds a continuous row field by field. The id and any field not set here keep their ParamSpec
// defaults; with_id or make_params sets the id later. Only Seed and the curve rows pass
// automatable as false.
constexpr ParamSpec cont(std::string_view name, Taper taper, std::string_view unit, float min, float max, float def,
                         std::uint8_t decimals, bool automatable = true) {
  ParamSpec s;
  s.name = name;
  s.min = min;
  s.max = max;
  s.default_value = def;
  s.taper = taper;
  s.kind = ParamKind::continuous();
  s.unit = unit;
  s.decimals = decimals;
  s.automatable = automatable;
  return s;
}
// def is a label position, not a value; for example, 6 on a division row selects DIVISIONS[6].
constexpr ParamSpec steps(std::string_view name, Labels labels, unsigned def, bool automatable = true) {
  ParamSpec s = ParamSpec::stepped(name, labels, def);
  s.automatable = automatable;
  return s;
}
// This is the ParamSpec toggle with its automatable flag set afterwards. Points and Closed pass
// false.
constexpr ParamSpec toggle(std::string_view name, bool on, bool automatable = true) {
  ParamSpec s = ParamSpec::toggle(name, on);
  s.automatable = automatable;
  return s;
}
// The Global member's underlying number becomes the row's id. The static_assert on PARAMS then
// requires row i to carry id i, so a row placed out of enum order fails the build.
constexpr ParamSpec with_id(Global g, ParamSpec s) { return s.with_id(static_cast<std::uint32_t>(g)); }

inline constexpr Taper LIN = Taper::linear();
inline constexpr Taper BIP = Taper::bipolar();
// Gives Taper::exp its middle value; for example, exp(0.1f) for Amp Attack.
constexpr Taper exp(float mid) { return Taper::exp(mid); }

using G = Global;

// Each row carries its Global member as its id; the table check proves that
// the rows stand in member order.
inline constexpr std::array<ParamSpec, p::GLOBAL_COUNT> GLOBAL_ROWS = {{
    with_id(G::AmpAttack, cont("Amp Attack", exp(0.1f), "s", 0.001f, 10.0f, 0.01f, 3)),
    with_id(G::AmpDecay, cont("Amp Decay", exp(0.5f), "s", 0.001f, 20.0f, 0.6f, 3)),
    with_id(G::AmpSustain, cont("Amp Sustain", LIN, "", 0.0f, 1.0f, 0.8f, 2)),
    with_id(G::AmpRelease, cont("Amp Release", exp(0.5f), "s", 0.001f, 20.0f, 0.4f, 3)),
    with_id(G::AmpShape, steps("Amp Shape", LIN_EXP, 0)),
    with_id(G::Velocity, cont("Velocity", LIN, "", 0.0f, 1.0f, 0.5f, 2)),
    with_id(G::VelocityCurve, steps("Velocity Curve", LIN_EXP, 0)),
    with_id(G::ModEnvAttack, cont("Mod Env Attack", exp(0.1f), "s", 0.001f, 10.0f, 0.3f, 3)),
    with_id(G::ModEnvDecay, cont("Mod Env Decay", exp(0.5f), "s", 0.001f, 20.0f, 1.5f, 3)),
    with_id(G::ModEnvSustain, cont("Mod Env Sustain", LIN, "", 0.0f, 1.0f, 0.2f, 2)),
    with_id(G::ModEnvRelease, cont("Mod Env Release", exp(0.5f), "s", 0.001f, 20.0f, 0.5f, 3)),
    with_id(G::ModEnvShape, steps("Mod Env Shape", LIN_EXP, 0)),
    with_id(G::ModEnvPitch, cont("Mod Env Pitch", BIP, "st", -24.0f, 24.0f, 0.0f, 2)),
    with_id(G::Lfo1Shape, steps("LFO 1 Shape", LFO_SHAPES, 0)),
    with_id(G::Lfo1Rate, cont("LFO 1 Rate", exp(1.0f), "Hz", 0.01f, 40.0f, 5.0f, 2)),
    with_id(G::Lfo1Sync, toggle("LFO 1 Sync", false)),
    with_id(G::Lfo1Division, steps("LFO 1 Division", DIVISIONS, 6)),
    with_id(G::Lfo1Delay, cont("LFO 1 Delay", LIN, "s", 0.0f, 4.0f, 0.0f, 2)),
    with_id(G::Lfo1Fade, cont("LFO 1 Fade", LIN, "s", 0.0f, 4.0f, 0.0f, 2)),
    with_id(G::Lfo1Free, toggle("LFO 1 Free", false)),
    with_id(G::Lfo1Pitch, cont("LFO 1 Pitch", LIN, "ct", 0.0f, 100.0f, 0.0f, 1)),
    with_id(G::WheelVibrato, cont("Wheel Vibrato", LIN, "ct", 0.0f, 100.0f, 0.0f, 1)),
    with_id(G::Lfo2Shape, steps("LFO 2 Shape", LFO_SHAPES, 1)),
    with_id(G::Lfo2Rate, cont("LFO 2 Rate", exp(1.0f), "Hz", 0.01f, 40.0f, 0.15f, 2)),
    with_id(G::Lfo2Sync, toggle("LFO 2 Sync", false)),
    with_id(G::Lfo2Division, steps("LFO 2 Division", DIVISIONS, 6)),
    with_id(G::Width, steps("Width", WIDTHS, 0)),
    with_id(G::Mode, steps("Mode", MODES, 0)),
    with_id(G::Legato, toggle("Legato", false)),
    with_id(G::StackDetune, cont("Stack Detune", LIN, "ct", 0.0f, 50.0f, 12.0f, 1)),
    with_id(G::StackPhase, cont("Stack Phase", LIN, "", 0.0f, 1.0f, 1.0f, 2)),
    with_id(G::StackPan, cont("Stack Pan", LIN, "", 0.0f, 1.0f, 0.0f, 2)),
    with_id(G::Drift, cont("Drift", LIN, "ct", 0.0f, 50.0f, 0.0f, 1)),
    with_id(G::HpCutoff, cont("HP Cutoff", exp(1000.0f), "Hz", 20.0f, 18000.0f, 20.0f, 0)),
    with_id(G::DynOn, toggle("Dyn On", false)),
    with_id(G::DynThreshold, cont("Dyn Threshold", LIN, "dB", -60.0f, 0.0f, -12.0f, 1)),
    with_id(G::DynRatio, cont("Dyn Ratio", exp(4.0f), "", 1.0f, 20.0f, 4.0f, 1)),
    with_id(G::DynAttack, cont("Dyn Attack", exp(5.0f), "ms", 0.1f, 200.0f, 10.0f, 1)),
    with_id(G::DynRelease, cont("Dyn Release", exp(50.0f), "ms", 5.0f, 1000.0f, 100.0f, 0)),
    with_id(G::DynMakeup, cont("Dyn Makeup", LIN, "dB", 0.0f, 24.0f, 0.0f, 1)),
    with_id(G::DynDrive, cont("Dyn Drive", LIN, "dB", 0.0f, 36.0f, 0.0f, 1)),
    with_id(G::DynMix, cont("Dyn Mix", LIN, "", 0.0f, 1.0f, 1.0f, 2)),
    with_id(G::PhaserOn, toggle("Phaser On", false)),
    with_id(G::PhaserRate, cont("Phaser Rate", exp(1.0f), "Hz", 0.05f, 8.0f, 0.4f, 2)),
    with_id(G::PhaserDepth, cont("Phaser Depth", LIN, "", 0.0f, 1.0f, 0.6f, 2)),
    with_id(G::PhaserFeedback, cont("Phaser Feedback", BIP, "", -0.9f, 0.9f, 0.3f, 2)),
    with_id(G::PhaserMix, cont("Phaser Mix", LIN, "", 0.0f, 1.0f, 0.5f, 2)),
    with_id(G::PhaserSpread, cont("Phaser Spread", LIN, "", 0.0f, 1.0f, 1.0f, 2)),
    with_id(G::DelayOn, toggle("Delay On", false)),
    with_id(G::DelayTime, cont("Delay Time", exp(100.0f), "ms", 1.0f, 4000.0f, 375.0f, 0)),
    with_id(G::DelaySync, toggle("Delay Sync", true)),
    with_id(G::DelayDivision, steps("Delay Division", DIVISIONS, 10)),
    with_id(G::DelayFeedback, cont("Delay Feedback", LIN, "", 0.0f, 0.95f, 0.45f, 2)),
    with_id(G::DelayMix, cont("Delay Mix", LIN, "", 0.0f, 1.0f, 0.25f, 2)),
    with_id(G::DelayPingPong, toggle("Delay Ping-Pong", false)),
    with_id(G::DelayColour, cont("Delay Colour", BIP, "", -1.0f, 1.0f, 0.0f, 2)),
    with_id(G::ReverbOn, toggle("Reverb On", true)),
    with_id(G::ReverbSize, cont("Reverb Size", LIN, "", 0.0f, 1.0f, 0.55f, 2)),
    with_id(G::ReverbDecay, cont("Reverb Decay", exp(2.0f), "s", 0.1f, 20.0f, 2.4f, 2)),
    with_id(G::ReverbDamp, cont("Reverb Damp", LIN, "", 0.0f, 1.0f, 0.5f, 2)),
    with_id(G::ReverbMix, cont("Reverb Mix", LIN, "", 0.0f, 1.0f, 0.2f, 2)),
    with_id(G::Volume, cont("Volume", LIN, "dB", -60.0f, 6.0f, -20.0f, 1)),
    with_id(G::Limiter, toggle("Limiter", false)),
    with_id(G::Seed, cont("Seed", LIN, "", 0.0f, 16777215.0f, 1.0f, 0, false)),
}};

// The groups of global rows, each starting at its first member, in table order.
struct Section {
  // This is the first Global member in the group. The group runs up to the next section's first
  // member.
  Global first;
  std::string_view name;
};
// The entries must stay in ascending Global order. Param::section keeps the last entry whose first
// is at or below the member. For example, Velocity (5) follows AmpAttack (0) but comes before
// ModEnvAttack (7), so its section is "Amp".
inline constexpr std::array<Section, 12> GLOBAL_SECTIONS = {{
    {G::AmpAttack, "Amp"},
    {G::ModEnvAttack, "Mod envelope"},
    {G::Lfo1Shape, "LFO 1"},
    {G::Lfo2Shape, "LFO 2"},
    {G::Width, "Voicing"},
    {G::HpCutoff, "High-pass"},
    {G::DynOn, "Dynamics"},
    {G::PhaserOn, "Phaser"},
    {G::DelayOn, "Delay"},
    {G::ReverbOn, "Reverb"},
    {G::Volume, "Master"},
    {G::Seed, "Patch"},
}};

// An oscillator scalar: its row (named after the "Osc N " prefix) and its
// default on each oscillator.
struct OscRow {
  // The row's own default_value is ignored. make_params replaces it with the entry from defaults.
  ParamSpec row;
  // This is indexed by the oscillator number, 0 or 1.
  std::array<float, 2> defaults;
};
inline constexpr std::array<OscRow, p::OSC_SCALARS> OSC_ROWS = {{
    {cont("Level", LIN, "", 0.0f, 1.0f, 0.0f, 2), {1.0f, 0.35f}},
    {cont("Walk Rate", exp(0.5f), "Hz", 0.01f, 10.0f, 0.0f, 2), {0.7f, 0.5f}},
    {cont("Morph", LIN, "", 0.0f, 1.0f, 0.0f, 2), {0.35f, 0.8f}},
    {cont("Morph Env", BIP, "", -1.0f, 1.0f, 0.0f, 2), {0.0f, -0.6f}},
    {cont("Morph LFO 1", BIP, "", -1.0f, 1.0f, 0.0f, 2), {0.0f, 0.0f}},
    {cont("Morph LFO 2", BIP, "", -1.0f, 1.0f, 0.0f, 2), {0.25f, 0.0f}},
    {cont("Morph Spread", LIN, "", 0.0f, 1.0f, 0.0f, 2), {0.0f, 0.0f}},
    {steps("Octave", OCTAVES, 0), {3.0f, 4.0f}},
    {steps("Semi", SEMITONES, 0), {12.0f, 12.0f}},
    {cont("Fine", BIP, "ct", -50.0f, 50.0f, 0.0f, 1), {0.0f, 4.0f}},
    {cont("Pan", BIP, "", -1.0f, 1.0f, 0.0f, 2), {0.0f, 0.0f}},
    {steps("Points", POINT_COUNTS, 0, false), {3.0f, 1.0f}},
    {toggle("Closed", false, false), {1.0f, 1.0f}},
}};

// The row of each curve field; names come from the field and index.
inline constexpr std::array<ParamSpec, 5> CURVE_ROWS = {{
    cont("", LIN, "", 0.0f, 1.0f, 0.0f, 2, false),    // Weight
    cont("", BIP, "", -1.0f, 1.0f, 0.0f, 2, false),   // Y
    steps("", SEGMENT_SHAPES, 0, false),              // Shape
    cont("", LIN, "", 0.0f, 1.0f, 0.0f, 2, false),    // SegWalk
    cont("", LIN, "", 0.0f, 0.5f, 0.0f, 3, false),    // YWalk
}};

// These are the starting values of one curve side of one oscillator, read through of() for each
// generated curve row.
struct CurveDefaults {
  // There is one weight per segment, 7 in all.
  std::array<float, p::SEGMENTS> weights;
  // There is one height per point, 8 in all, from Start to End.
  std::array<float, p::POINTS> heights;
  // These are step positions in SEGMENT_SHAPES: 1 is "Linear", 2 is "Sine" and 4 is "Smooth".
  std::array<float, p::SEGMENTS> shapes;  // positions
  // One value serves every segment's walk row.
  float seg_walk;                         // every segment
  // One value serves every point's walk row.
  float y_walk;                           // every point

  // For the per-segment and per-point fields, i indexes the array. It must be below 7 for Weight
  // and Shape and below 8 for Y. The two walk fields ignore i.
  constexpr float of(CurveField f, std::uint32_t i) const {
    switch (f) {
      case CurveField::Weight:
        return weights[i];
      case CurveField::Y:
        return heights[i];
      case CurveField::Shape:
        return shapes[i];
      case CurveField::SegWalk:
        return seg_walk;
      case CurveField::YWalk:
        return y_walk;
    }
    // This is reached only for a CurveField value outside the five named members.
    return 0.0f;
  }
};

// [oscillator][side]. The inner heights are the f32 values nearest 1/7, 3/7
// and 5/7 as a fresh curve spaces them, not those fractions exactly.
inline constexpr CurveDefaults CURVE_DEFAULTS[2][2] = {
    {
        {{1, 1, 1, 0.2f, 1, 1, 1},
         {-1.0f, -0.35f, 0.25f, 1.0f, 0.1428572f, 0.42857146f, 0.71428573f, -1.0f},
         {2, 2, 2, 4, 1, 1, 1},
         0.15f,
         0.04f},
        {{1, 1, 1, 1, 1, 1, 1},
         {-1.0f, 0.3f, 1.0f, 0.3f, 0.1428572f, 0.42857146f, 0.71428573f, -1.0f},
         {4, 4, 4, 4, 1, 1, 1},
         0.15f,
         0.04f},
    },
    {
        {{1, 1, 1, 1, 1, 1, 1},
         {0.7f, -0.7f, -0.4285714f, -0.14285713f, 0.1428572f, 0.42857146f, 0.71428573f, 0.7f},
         {4, 4, 1, 1, 1, 1, 1},
         0.1f,
         0.03f},
        {{1, 1, 1, 1, 1, 1, 1},
         {-0.8f, 0.8f, -0.4285714f, -0.14285713f, 0.1428572f, 0.42857146f, 0.71428573f, -0.8f},
         {2, 2, 1, 1, 1, 1, 1},
         0.1f,
         0.03f},
    },
};

// --- names of the oscillator rows -------------------------------------------

constexpr char side_letter(p::Side s) { return s == p::Side::A ? 'A' : 'B'; }

// Writes the name of an oscillator or curve parameter into any sink with
// put(char) and put(string_view); shared by the table and Param::name.
template <class Sink>
constexpr void write_number(Sink& out, std::uint32_t n) {
  // The recursion emits the most significant digit first. For example, 12 recurses with 1, which
  // puts '1', and then puts '2'.
  if (n >= 10) write_number(out, n / 10);
  out.put(static_cast<char>('0' + n % 10));
}
template <class Sink>
constexpr void write_point_name(Sink& out, std::uint32_t point) {
  // The first and last points get names of their own. Inner points keep their index, so points
  // 1..6 read "Point 1" .. "Point 6".
  if (point == 0) {
    out.put(std::string_view("Start"));
  } else if (point == p::POINTS - 1) {
    out.put(std::string_view("End"));
  } else {
    out.put(std::string_view("Point "));
    write_number(out, point);
  }
}
// The oscillator number is printed 1-based. The param must be an oscillator or curve address;
// Param::name returns early for globals before calling here.
template <class Sink>
constexpr void write_osc_name(Sink& out, const Param& param) {
  out.put(std::string_view("Osc "));
  // A scalar reads "Osc N " plus the row name, for example "Osc 2 Level".
  if (const Param::Osc* o = param.osc()) {
    write_number(out, o->osc + 1u);
    out.put(' ');
    out.put(OSC_ROWS[static_cast<std::size_t>(o->field)].row.name);
    return;
  }
  const Param::Curve& c = *param.curve();
  write_number(out, c.osc + 1u);
  out.put(' ');
  out.put(side_letter(c.side));
  out.put(' ');
  // Segments are numbered 1-based. For example, Curve{0, A, SegWalk, 2} gives "Osc 1 A Seg 3
  // Walk".
  switch (c.field) {
    case CurveField::Weight:
    case CurveField::Shape:
    case CurveField::SegWalk:
      out.put(std::string_view("Seg "));
      write_number(out, c.index + 1u);
      out.put(c.field == CurveField::Weight  ? std::string_view(" Weight")
              : c.field == CurveField::Shape ? std::string_view(" Shape")
                                             : std::string_view(" Walk"));
      return;
    // Points use their point name. For example, index 0 of YWalk gives "Osc 1 A Start Y Walk", and
    // index 7 of Y gives "... End Y".
    case CurveField::Y:
    case CurveField::YWalk:
      write_point_name(out, c.index);
      out.put(c.field == CurveField::Y ? std::string_view(" Y") : std::string_view(" Y Walk"));
      return;
  }
}

// This comes to 238 - 64 = 174 generated rows.
inline constexpr std::uint32_t OSC_ROW_COUNT = p::PARAM_COUNT - p::GLOBAL_COUNT;

// Measures names without storing them, so the name buffer can be sized exactly before it is
// filled.
struct CountSink {
  std::size_t n = 0;
  constexpr void put(char) { ++n; }
  constexpr void put(std::string_view s) { n += s.size(); }
};

// Runs the same name writer over ids 64..237 that make_osc_names runs. The total it returns is the
// exact byte count that the second pass writes.
constexpr std::size_t osc_name_bytes() {
  CountSink count;
  for (std::uint32_t id = p::GLOBAL_COUNT; id < p::PARAM_COUNT; ++id) write_osc_name(count, *Param::at(id));
  return count.n;
}

// Every oscillator row's name, back to back; row i's name is
// chars[start[i] .. start[i + 1]).
struct OscNames {
  // Sized by the counting pass, so it has no spare bytes and holds no terminators.
  std::array<char, osc_name_bytes()> chars{};
  // Holds one offset per row plus an end offset for the last row. The offsets are 16-bit, so the
  // total name bytes must fit in a uint16_t.
  std::array<std::uint16_t, OSC_ROW_COUNT + 1> start{};

  // row counts from 0 over the oscillator rows, that is, the flat id minus 64.
  constexpr std::string_view operator[](std::uint32_t row) const {
    return std::string_view(chars.data() + start[row], start[row + 1] - start[row]);
  }
};

// This is the second pass over the same ids in the same order as osc_name_bytes. The writer
// therefore stops exactly at the end of chars.
constexpr OscNames make_osc_names() {
  OscNames names;
  struct Writer {
    OscNames& names;
    std::size_t at = 0;
    constexpr void put(char c) { names.chars[at++] = c; }
    constexpr void put(std::string_view s) {
      for (char c : s) put(c);
    }
  } writer{names};
  for (std::uint32_t row = 0; row < OSC_ROW_COUNT; ++row) {
    // Each row's start is recorded before its name is written, so start[row + 1] later marks where
    // the row ends.
    names.start[row] = static_cast<std::uint16_t>(writer.at);
    write_osc_name(writer, *Param::at(p::GLOBAL_COUNT + row));
  }
  // This closing offset lets operator[] take the length of the last row the same way as the
  // others.
  names.start[OSC_ROW_COUNT] = static_cast<std::uint16_t>(writer.at);
  return names;
}

// The row names in PARAMS are string_views into this object's chars, so the names live in static
// storage built at compile time.
inline constexpr OscNames OSC_NAMES = make_osc_names();

// Decodes each flat id with Param::at. Global rows are copied whole. Oscillator and curve rows
// start from their per-field template and then take the per-oscillator or per-side default, the
// generated name and the id.
constexpr std::array<ParamSpec, p::PARAM_COUNT> make_params() {
  std::array<ParamSpec, p::PARAM_COUNT> rows{};
  for (std::uint32_t id = 0; id < p::PARAM_COUNT; ++id) {
    const Param param = *Param::at(id);
    if (const Global* g = param.global()) {
      // Because GLOBAL_ROWS is indexed by member number, the copy keeps the id that with_id gave
      // it.
      rows[id] = GLOBAL_ROWS[static_cast<std::size_t>(*g)];
      continue;
    }
    ParamSpec row;
    if (const Param::Osc* o = param.osc()) {
      const OscRow& osc_row = OSC_ROWS[static_cast<std::size_t>(o->field)];
      row = osc_row.row;
      // For example, id 151 gives rel 87, so oscillator 1 (0-based) with k 0, which is Level, and
      // a default of 0.35.
      row.default_value = osc_row.defaults[o->osc];
    } else {
      const Param::Curve& c = *param.curve();
      row = CURVE_ROWS[static_cast<std::size_t>(c.field)];
      // For example, id 80 gives k 16, so curve A Weight index 3 of oscillator 0, and a default of
      // 0.2.
      row.default_value = CURVE_DEFAULTS[c.osc][static_cast<std::size_t>(c.side)].of(c.field, c.index);
    }
    // Subtracting 64 turns the flat id into the row number used by OSC_NAMES.
    row.name = OSC_NAMES[id - p::GLOBAL_COUNT];
    // The templates come from cont, steps and toggle, which do not set the id, so it is set here.
    row.id = id;
    rows[id] = row;
  }
  return rows;
}

}  // namespace table

// The 238 parameter rows, indexed by flat id.
inline constexpr std::array<quillframe_model::param::ParamSpec, brontalune_engine::params::PARAM_COUNT> PARAMS =
    table::make_params();

// Rows out of member order, or a default outside its range, fail the build.
static_assert([] {
  // Each row must carry its own index as its id and a default within [min, max].
  for (std::uint32_t i = 0; i < PARAMS.size(); ++i) {
    const auto& row = PARAMS[i];
    // Writing the range test negated makes a NaN default fail too, because every comparison with
    // NaN is false.
    if (row.id != i || !(row.min <= row.default_value && row.default_value <= row.max)) return false;
  }
  return true;
}());

// The start-up check of a parameter table: every row has an id, ids are
// unique, and each id equals its row's index (the engine addresses rows by
// id). The error text names the offending rows.
quillframe_base::Status check_params(std::span<const quillframe_model::param::ParamSpec> rows);

}  // namespace brontalune
