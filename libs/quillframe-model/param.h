// One parameter's specification: range, default, taper, kind, unit and the
// text shown for it. A product's parameters form one static, immutable table
// of these records; everything else names a parameter by its row index.
//
// clamp, normalize and denormalize take no lock and never allocate (the audio
// thread clamps incoming host values); format allocates its text and, like
// parse, belongs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillframe-base/check.h"

namespace quillframe_model::param {

// How plain values map onto the 0..1 travel of knobs, faders and hosts.
struct Taper {
  enum class Kind : std::uint8_t {
    Linear,
    Bipolar,     // maps like Linear; shown from the centre
    Exp,         // `mid` is the plain value at half travel
    BipolarExp,  // `mid` is the plain value a quarter of the travel from the centre
  };
  Kind kind = Kind::Linear;
  float mid = 0.0f;  // Exp and BipolarExp only

  static constexpr Taper linear() { return {Kind::Linear, 0.0f}; }
  static constexpr Taper bipolar() { return {Kind::Bipolar, 0.0f}; }
  static constexpr Taper exp(float mid) { return {Kind::Exp, mid}; }
  static constexpr Taper bipolar_exp(float mid) { return {Kind::BipolarExp, mid}; }

  bool operator==(const Taper&) const = default;
};

using Labels = std::span<const std::string_view>;

// Continuous, stepped (one label per whole position, position i has plain
// value i) or a toggle (labels for 0 and 1; none means "Off", "On").
struct ParamKind {
  enum class Tag : std::uint8_t { Continuous, Stepped, Toggle };
  Tag tag = Tag::Continuous;
  Labels labels{};  // Stepped: one per position; Toggle: empty or exactly two

  static constexpr ParamKind continuous() { return {Tag::Continuous, {}}; }
  static constexpr ParamKind stepped(Labels labels) { return {Tag::Stepped, labels}; }
  static constexpr ParamKind toggle() { return {Tag::Toggle, {}}; }
  static constexpr ParamKind toggle(const std::array<std::string_view, 2>& pair) {
    return {Tag::Toggle, Labels(pair)};
  }
  // The labels are kept by reference: they must outlive the record.
  static ParamKind toggle(const std::array<std::string_view, 2>&&) = delete;

  bool is_continuous() const { return tag == Tag::Continuous; }
  // The labels in effect: a toggle without its own pair shows "Off", "On".
  Labels shown_labels() const;
};

// Transform between a plain value and the number shown (a gain shown in dB).
struct Display {
  float (*to_display)(float) = nullptr;
  float (*from_display)(float) = nullptr;
};

inline constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

struct ParamSpec {
  std::string_view name;
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;
  Taper taper{};
  ParamKind kind{};
  std::string_view unit;
  std::uint8_t decimals = 0;
  std::optional<Display> display{};
  std::uint32_t id = kNoId;
  bool automatable = true;

  // The value limited to [min, max]; whole positions unless continuous.
  // A NaN value stays NaN. Stops on a record with max < min or a NaN bound.
  float clamp(float value) const;
  // Plain value to a position in [0, 1]. 0 for a record whose range is empty.
  float normalize(float value) const;
  // Position to plain value, clamped and rounded as by clamp.
  float denormalize(float position) const;
  // The text shown to users and hosts: a label, or the number and its unit.
  std::string format(float value) const;
  // Text typed by a user or sent by a host; none when it cannot be read.
  std::optional<float> parse(std::string_view text) const;

  // Builders for tables written in code.
  static constexpr ParamSpec stepped(std::string_view name, Labels labels, unsigned default_position) {
    if (labels.empty()) quillframe_base::fail("a stepped param needs at least one label");
    if (default_position >= labels.size()) quillframe_base::fail("default position out of range");
    ParamSpec s;
    s.name = name;
    s.kind = ParamKind::stepped(labels);
    s.min = 0.0f;
    s.max = static_cast<float>(labels.size() - 1);
    s.default_value = static_cast<float>(default_position);
    return s;
  }
  static constexpr ParamSpec toggle(std::string_view name, bool on_by_default) {
    ParamSpec s;
    s.name = name;
    s.kind = ParamKind::toggle();
    s.default_value = on_by_default ? 1.0f : 0.0f;
    return s;
  }
  static constexpr ParamSpec labels(ParamSpec toggle, const std::array<std::string_view, 2>& pair) {
    if (toggle.kind.tag != ParamKind::Tag::Toggle)
      quillframe_base::fail("labels() is for toggles; stepped params take labels in `stepped`");
    toggle.kind = ParamKind::toggle(pair);
    return toggle;
  }
  static ParamSpec labels(ParamSpec, const std::array<std::string_view, 2>&&) = delete;
  constexpr ParamSpec with_id(std::uint32_t new_id) const {
    ParamSpec s = *this;
    s.id = new_id;
    return s;
  }
};

// Diagnostic text: the type and its fields in declaration order.
std::ostream& operator<<(std::ostream& os, const Taper& t);
std::ostream& operator<<(std::ostream& os, const ParamKind& k);
std::ostream& operator<<(std::ostream& os, const Display& d);
std::ostream& operator<<(std::ostream& os, const ParamSpec& s);

}  // namespace quillframe_model::param
