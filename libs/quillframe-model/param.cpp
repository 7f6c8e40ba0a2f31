/*
 * Implements the parameter record's value rules: clamping, mapping between plain values and 0..1
 * travel for each taper, and the text shown for and read from a parameter. clamp is the common end
 * point, since denormalize, parse and, for labels and display transforms, format pass their value
 * through it. normalize and denormalize share the Skew curve for skewed Exp and active BipolarExp
 * tapers. parse tries labels first, then a leading number, or an infinity for records with a
 * display transform, mapped back through that transform. The stream operators give diagnostic text
 * only.
 */
#include "quillframe-model/param.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"

namespace quillframe_model::param {

namespace num = quillframe_base::num;

namespace {

// Has static storage, so the span that shown_labels returns over it stays valid.
constexpr std::array<std::string_view, 2> kOffOn = {"Off", "On"};

// x in fixed-point notation with `decimals` digits after the point, rounded
// to them with halves away from zero ("Delay Time" 2.5 shows "3 ms"); a
// negative value that rounds to zero keeps its minus sign. Up to 12 decimals
// x * 10^decimals is exact in double (24 + 2.33 x 12 bits), so the numeric
// header's rounding of that product is exact; beyond, the exact decimal
// expansion of x (at most 149 fractional digits) is rounded digit-wise.
std::string fixed_text(float x, unsigned decimals) {
  constexpr unsigned kExactScale = 12;
  // 39 integer digits at most for a finite f32, 12 more from the scale.
  char buf[64 + 160 + 256];
  std::string digits;  // |x| rounded, as a whole number of 10^-decimals units
  // Worked case: 0.25 with 1 decimal scales to 2.5, rounds to 3, and is padded below to "0.3".
  if (decimals <= kExactScale) {
    // round leaves a whole number, so to_chars with precision 0 writes only its integer digits.
    const double scaled = num::round(std::fabs(static_cast<double>(x)) * std::pow(10.0, decimals));
    const auto res = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::fixed, 0);
    digits.assign(buf, res.ptr);
  } else {
    // Printing far more fractional digits than kept gives the exact expansion followed by zeros,
    // so the digit after the kept ones alone decides the rounding.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(x)),
                                   std::chars_format::fixed, static_cast<int>(decimals) + 150);
    std::string exact(buf, res.ptr);
    const std::size_t point = exact.find('.');
    digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
    // A next digit of 5 or more rounds away from zero; the carry turns trailing 9s into 0s and,
    // when every digit was 9, adds a leading 1 ("999" becomes "1000").
    if (exact[point + 1 + decimals] >= '5') {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
      else ++digits[i - 1];
    }
  }
  if (decimals > 0) {
    // Pads so at least one digit stays before the point: digits "3" with 1 decimal become "03",
    // then "0.3".
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, '.');
  }
  return std::signbit(x) ? "-" + digits : digits;
}

// Exp takes the two-piece logarithmic curve only when 0 < min < mid < max; any other Exp record
// uses the Skew curve. Example: min 10, mid 100, max 1000 normalizes 100 to 0.5 and 1000 to 1.
bool exp_log_form(const ParamSpec& s) { return 0.0f < s.min && s.min < s.taper.mid && s.taper.mid < s.max; }

// mid below max/2 keeps r = max/mid - 1 above 1, so k = mid/(r - 1) is finite and positive;
// otherwise BipolarExp maps linearly.
bool bipolar_exp_active(const ParamSpec& s) { return 0.0f < s.taper.mid && s.taper.mid < s.max * 0.5f; }

// The skewed curve shared by the skewed Exp form and BipolarExp:
// v = k (e^(2 ln r t) - 1) with r = max/mid - 1 and k = mid/(r - 1), so that
// t = 0, 0.5, 1 give 0, mid, max.
struct Skew {
  float r;
  float k;
  float two_ln_r;
};

// Example: mid 25, max 100 give r = 3 and k = 12.5; t = 0.5 yields 12.5 x (3 - 1) = 25 and t = 1
// yields 12.5 x (9 - 1) = 100.
Skew skew_of(const ParamSpec& s) {
  const float r = s.max / s.taper.mid - 1.0f;
  const float k = s.taper.mid / (r - 1.0f);
  return {r, k, 2.0f * std::log(r)};
}

// Byte length of the Unicode white-space character that starts at s[i] (UTF-8),
// or 0 when none does.
std::size_t space_at(std::string_view s, std::size_t i) {
  // Bytes past the end read as 0, so a sequence cut short at the end of s never matches.
  const auto b = [&](std::size_t j) { return i + j < s.size() ? static_cast<unsigned char>(s[i + j]) : 0u; };
  const unsigned c0 = b(0);
  if (c0 == ' ' || (c0 >= 0x09 && c0 <= 0x0D)) return 1;
  if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
  if (c0 == 0xE2 && b(1) == 0x80) {
    const unsigned c2 = b(2);
    if ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) return 3;  // U+2000..200A, 2028, 2029, 202F
  }
  if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view trim_start(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = space_at(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  return s;
}

std::string_view trim_end(std::string_view s) {
  for (;;) {
    std::size_t cut = 0;
    // A white-space character is 1 to 3 bytes; a suffix counts only when the character starting
    // there is exactly that long, so U+00A0 (C2 A0) is cut whole at n = 2.
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      if (space_at(s, s.size() - n) == n) {
        cut = n;
        break;
      }
    }
    if (cut == 0) return s;
    s.remove_suffix(cut);
  }
}

using quillframe_base::utf8::ascii_iequal;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the numeric prefix of s (sign, digits, points): the number it spells,
// or none. `prefix_len` receives the prefix's length either way.
std::optional<float> read_prefix(std::string_view s, std::size_t& prefix_len) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is read here because from_chars does not accept a leading '+'; it is applied at the
  // end, so "-0" gives -0.0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t body_start = i;
  std::size_t digits = 0, points = 0;
  bool nonzero_before_point = false;
  // Only digits and points are taken, so a unit or other trailing text ends the prefix and is
  // ignored: "3 ms" reads as 3.
  while (i < s.size() && (is_digit(s[i]) || s[i] == '.')) {
    if (s[i] == '.') {
      ++points;
    } else {
      ++digits;
      if (points == 0 && s[i] != '0') nonzero_before_point = true;
    }
    ++i;
  }
  // Set before the checks, so for "-inf" parse sees a prefix of just "-" (length 1).
  prefix_len = i;
  // A lone sign or point, or a second point as in "1.2.3", is no number.
  if (digits == 0 || points > 1) return std::nullopt;

  const char* first = s.data() + body_start;
  const char* last = s.data() + i;
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  // Out of range with a nonzero digit before the point can only mean too large; with only zeros
  // there it means too small, and reads as 0.
  if (ec == std::errc::result_out_of_range) {
    // Too large for f32, or too small to be told from zero.
    if (nonzero_before_point) return std::nullopt;
    value = 0.0f;
  } else if (ec != std::errc() || ptr != last) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

void write_text(std::ostream& os, std::string_view s) { os << '"' << s << '"'; }

// Called by clamp and format on every use, so a bad record stops at the first value it touches.
void check_range(const ParamSpec& s) {
  quillframe_base::check(!(s.max < s.min) && !std::isnan(s.min) && !std::isnan(s.max),
                         "param range is invalid: max is below min or a bound is NaN");
}

}  // namespace

Labels ParamKind::shown_labels() const {
  if (tag == Tag::Toggle && labels.empty()) return Labels(kOffOn);
  return labels;
}

// Rounding comes after the bounds, so a stepped record over 0..10 turns 12 into 10 and 3.6 into 4.
float ParamSpec::clamp(float value) const {
  check_range(*this);
  float v = value;
  if (value < min) v = min;
  if (value > max) v = max;
  if (!kind.is_continuous()) v = num::round(v);
  return v;
}

float ParamSpec::normalize(float value) const {
  const float span = max - min;
  if (span <= 0.0f) return 0.0f;
  const float v = clamp(value);
  switch (taper.kind) {
    case Taper::Kind::Linear:
    case Taper::Kind::Bipolar:
      return num::clamp((v - min) / span, 0.0f, 1.0f);
    case Taper::Kind::Exp: {
      const float mid = taper.mid;
      if (exp_log_form(*this)) {
        // Lower half maps log(v/min) over log(mid/min) onto 0..0.5, the upper half log(v/mid) over
        // log(max/mid) onto 0.5..1, so mid lands exactly on 0.5.
        if (v <= mid) return (std::log(v / min) * 0.5f) / std::log(mid / min);
        return (std::log(v / mid) * 0.5f) / std::log(max / mid) + 0.5f;
      }
      const Skew sk = skew_of(*this);
      // Inverts the Skew curve, t = ln(v/k + 1) / (2 ln r); for mid 25, max 100, v = 25 gives ln 3
      // / ln 9 = 0.5.
      return num::clamp(std::log(v / sk.k + 1.0f) / sk.two_ln_r, 0.0f, 1.0f);
    }
    case Taper::Kind::BipolarExp: {
      if (!bipolar_exp_active(*this)) return num::clamp((v - min) / span, 0.0f, 1.0f);
      const Skew sk = skew_of(*this);
      // The curve runs outward from the centre on |v| and negatives fold into the lower half: with
      // mid 25, max 100, -25 maps to 0.25 and 25 to 0.75.
      const float t = num::clamp(std::log(std::fabs(v) / sk.k + 1.0f) / sk.two_ln_r, 0.0f, 1.0f);
      return v < 0.0f ? 0.5f - 0.5f * t : 0.5f + 0.5f * t;
    }
  }
  return 0.0f;
}

float ParamSpec::denormalize(float position) const {
  const float t = num::clamp(position, 0.0f, 1.0f);
  float v = 0.0f;
  switch (taper.kind) {
    case Taper::Kind::Linear:
    case Taper::Kind::Bipolar:
      v = (max - min) * t + min;
      break;
    case Taper::Kind::Exp: {
      const float mid = taper.mid;
      if (exp_log_form(*this)) {
        // Inverse of normalize's two pieces: the lower half moves geometrically from min to mid,
        // the upper half from mid to max.
        v = t <= 0.5f ? min * std::pow(mid / min, 2.0f * t) : mid * std::pow(max / mid, 2.0f * t - 1.0f);
      } else {
        const Skew sk = skew_of(*this);
        v = sk.k * (std::exp(sk.two_ln_r * t) - 1.0f);
      }
      break;
    }
    case Taper::Kind::BipolarExp: {
      if (!bipolar_exp_active(*this)) {
        v = (max - min) * t + min;
        break;
      }
      const Skew sk = skew_of(*this);
      // The distance from the centre, |2t - 1|, drives the curve and the size is capped at max;
      // for mid 25, max 100, t = 0.75 gives 25 and t = 0 gives -100, which clamp then limits to
      // min.
      const float m = num::min(sk.k * (std::exp(sk.two_ln_r * std::fabs(2.0f * t - 1.0f)) - 1.0f), max);
      v = t < 0.5f ? -m : m;
      break;
    }
  }
  // Ending in clamp keeps rounding error from pow or exp inside [min, max] and makes stepped
  // positions whole.
  return clamp(v);
}

std::string ParamSpec::format(float value) const {
  check_range(*this);  // also where the number is shown unclamped
  // A non-continuous value shows the label at its clamped whole position; a position with no label
  // falls through to the number text.
  if (!kind.is_continuous()) {
    const Labels shown = kind.shown_labels();
    const auto i = num::sat_cast<std::uint64_t>(clamp(value));
    if (i < shown.size()) return std::string(shown[i]);
  }
  const float shown = display ? display->to_display(clamp(value)) : value;

  std::string out;
  // NaN and infinities, whether passed in or made by the display transform, are written as words
  // rather than through fixed_text.
  if (std::isnan(shown)) {
    out = "NaN";
  } else if (std::isinf(shown)) {
    out = shown < 0.0f ? "-inf" : "inf";
  } else {
    out = fixed_text(shown, decimals);
  }
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

std::optional<float> ParamSpec::parse(std::string_view text) const {
  // Labels are compared with t, trimmed at both ends, while the number is read from s, trimmed
  // only at the start, since text after the numeric prefix is ignored anyway.
  const std::string_view s = trim_start(text);
  const std::string_view t = trim_end(s);

  // Only toggles and labelled stepped records match labels, ignoring ASCII case; the label's index
  // is the value, so "on" gives 1 for a toggle without its own labels.
  if (kind.tag == ParamKind::Tag::Toggle || (kind.tag == ParamKind::Tag::Stepped && !kind.labels.empty())) {
    const Labels shown = kind.shown_labels();
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (ascii_iequal(shown[i], t)) return static_cast<float>(i);
  }

  std::size_t prefix_len = 0;
  std::optional<float> value = read_prefix(s, prefix_len);
  if (!value) {
    // Infinity is read only with a display transform, as "inf", "+inf" or "-inf" in any ASCII
    // case, followed by anything.
    if (!display) return std::nullopt;
    const std::string_view prefix = s.substr(0, prefix_len);
    const std::string_view rest = s.substr(prefix_len);
    if (rest.size() < 3 || !ascii_iequal(rest.substr(0, 3), "inf")) return std::nullopt;
    if (prefix.empty() || prefix == "+") {
      value = INFINITY;
    } else if (prefix == "-") {
      value = -INFINITY;
    } else {
      return std::nullopt;
    }
  }
  float v = *value;
  // The typed number is in display units, so a continuous record with a display maps it back to a
  // plain value; a result that is not finite is refused before clamping.
  if (kind.is_continuous() && display) v = display->from_display(v);
  if (!std::isfinite(v)) return std::nullopt;
  return clamp(v);
}

std::ostream& operator<<(std::ostream& os, const Taper& t) {
  switch (t.kind) {
    case Taper::Kind::Linear:
      return os << "Linear";
    case Taper::Kind::Bipolar:
      return os << "Bipolar";
    case Taper::Kind::Exp:
      return os << "Exp { mid: " << t.mid << " }";
    case Taper::Kind::BipolarExp:
      return os << "BipolarExp { mid: " << t.mid << " }";
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const ParamKind& k) {
  const auto list = [&](Labels labels) {
    os << '[';
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (i) os << ", ";
      write_text(os, labels[i]);
    }
    os << ']';
  };
  switch (k.tag) {
    case ParamKind::Tag::Continuous:
      return os << "Continuous";
    case ParamKind::Tag::Stepped:
      os << "Stepped { labels: ";
      list(k.labels);
      return os << " }";
    case ParamKind::Tag::Toggle:
      os << "Toggle { labels: ";
      // A toggle without its own labels prints None rather than the Off/On it shows.
      if (k.labels.empty()) {
        os << "None";
      } else {
        list(k.labels);
      }
      return os << " }";
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const Display& d) {
  // The two transform functions are shown as their addresses.
  return os << "Display { to_display: " << reinterpret_cast<const void*>(d.to_display)
            << ", from_display: " << reinterpret_cast<const void*>(d.from_display) << " }";
}

std::ostream& operator<<(std::ostream& os, const ParamSpec& s) {
  os << "ParamSpec { name: ";
  write_text(os, s.name);
  os << ", min: " << s.min << ", max: " << s.max << ", default: " << s.default_value << ", taper: " << s.taper
     << ", kind: " << s.kind << ", unit: ";
  write_text(os, s.unit);
  // decimals is a uint8_t, cast so it prints as a number rather than a character.
  os << ", decimals: " << static_cast<unsigned>(s.decimals) << ", display: ";
  if (s.display) {
    os << *s.display;
  } else {
    os << "None";
  }
  return os << ", id: " << s.id << ", automatable: " << (s.automatable ? "true" : "false") << " }";
}

}  // namespace quillframe_model::param
