/*
 * Implements Unicode White_Space tests, trimming and full lower-casing over UTF-8 text. It decodes
 * one code point at a time through quillframe_base::utf8 and looks properties up in sorted tables
 * from preset_chars_table.h. Forward scans use decode; backward scans use start_before, which
 * accepts only a code point that ends exactly at the given byte. to_lower handles ASCII inline and
 * capital sigma by its word context through final_sigma. It takes multi-code-point forms from
 * LOWER_MULTI and everything else from the runs of lower_single. Invalid bytes are copied through
 * unchanged and stop the context scans.
 */
#include "quillframe-model/preset_chars.h"

#include <cstdint>
#include <optional>

#include "quillframe-base/utf8.h"
#include "quillframe-model/preset_chars_table.h"

namespace quillframe_model::preset {
namespace {

namespace utf8 = quillframe_base::utf8;

// Capital sigma is the one code point here whose lower case depends on its neighbours: small sigma
// inside a word, final sigma at its end.
constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kSmallSigma = 0x3C3;
constexpr char32_t kFinalSigma = 0x3C2;

struct Decoded {
  char32_t cp;
  std::size_t len;
};

// The code point starting at byte i, or none when the bytes there are not
// valid UTF-8.
std::optional<Decoded> decode(std::string_view s, std::size_t i) {
  const auto d = utf8::decode(s, i);
  // Folding the base decoder's validity flag into an optional lets callers test the result with a
  // plain !d.
  if (!d.valid) return std::nullopt;
  return Decoded{d.value, d.length};
}

// The start of the code point that ends just before byte end, or none.
std::optional<std::size_t> start_before(std::string_view s, std::size_t end) {
  std::size_t i = end;
  // Steps back over at most four bytes, the longest UTF-8 sequence, looking for the first byte
  // that is not a continuation byte (10xxxxxx).
  for (int k = 0; k < 4 && i > 0; ++k) {
    --i;
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      auto d = decode(s, i);
      // The lead byte must decode to a sequence that ends exactly at end. For "é" (C3 A9) with end
      // 2, the lead is at 0 and 0 + 2 == 2. A stray continuation byte after a complete character
      // makes the lengths disagree and gives none.
      if (d && i + d->len == end) return i;
      return std::nullopt;
    }
  }
  // Four continuation bytes in a row, or no lead byte before byte 0, means no code point ends at
  // end.
  return std::nullopt;
}

void encode(char32_t cp, std::string& out) { utf8::encode(cp, out); }

// Binary search over ranges sorted by first, each inclusive [first, last]; a count of 0 gives
// false.
bool in_ranges(const chars::Range* ranges, std::size_t count, char32_t cp) {
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cp < ranges[mid].first) {
      hi = mid;
    } else if (cp > ranges[mid].last) {
      lo = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

bool cased(char32_t cp) { return in_ranges(chars::CASED, chars::CASED_COUNT, cp); }
bool ignorable(char32_t cp) { return in_ranges(chars::CASE_IGNORABLE, chars::CASE_IGNORABLE_COUNT, cp); }

// Runs share one offset from a code point to its lower case, but only every stride-th code point
// from first is mapped. For example, a run from 0x100 with stride 2 and delta 1 would map 0x102 to
// 0x103 and leave 0x101 as it is.
char32_t lower_single(char32_t cp) {
  std::size_t lo = 0, hi = chars::LOWER_RUN_COUNT;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const auto& r = chars::LOWER_RUNS[mid];
    if (cp < r.first) {
      hi = mid;
    } else if (cp > r.last) {
      lo = mid + 1;
    } else {
      if ((cp - r.first) % static_cast<std::uint32_t>(r.stride) != 0) return cp;
      // The delta may be negative, so the sum is formed in 64 bits before narrowing back.
      return static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
    }
  }
  // A code point outside every run is its own lower case.
  return cp;
}

// Whether a capital sigma at bytes [at, at+len) ends a word: a cased letter
// before it and none after it, case-ignorable characters skipped on both sides.
bool final_sigma(std::string_view s, std::size_t at, std::size_t len) {
  bool before = false;
  std::size_t i = at;
  // Walks back from the sigma over case-ignorable code points; the first other code point decides
  // whether a cased letter comes before.
  while (i > 0) {
    auto start = start_before(s, i);
    // Invalid bytes stop the look-back with no cased letter found.
    if (!start) break;
    // start_before returns only positions that decode, so the optional is present here.
    const char32_t cp = decode(s, *start)->cp;
    if (!ignorable(cp)) {
      before = cased(cp);
      break;
    }
    i = *start;
  }
  // A sigma with nothing cased before it, such as one at the start of the text, is never final.
  if (!before) return false;
  for (std::size_t j = at + len; j < s.size();) {
    auto d = decode(s, j);
    // An invalid byte after the sigma ends the scan as if the text ended there, so the sigma
    // counts as final.
    if (!d) return true;
    if (!ignorable(d->cp)) return !cased(d->cp);
    j += d->len;
  }
  return true;
}

}  // namespace

// Covers the listed White_Space code points one by one, plus the run U+2000..U+200A in the default
// case.
bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  // The front scan stops at the first invalid byte or non-white code point.
  while (begin < text.size()) {
    auto d = decode(text, begin);
    if (!d || !is_white_space(d->cp)) break;
    begin += d->len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    auto start = start_before(text, end);
    // The check *start < begin keeps the back scan from crossing into the part already trimmed at
    // the front. An invalid tail stops the trim and stays in the result.
    if (!start || *start < begin || !is_white_space(decode(text, *start)->cp)) break;
    end = *start;
  }
  // All-white text gives an empty view at its end.
  return text.substr(begin, end - begin);
}

std::string to_lower(std::string_view text) {
  std::string out;
  // A lower-case form can take more bytes than its source, so the reservation is only a hint.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto d = decode(text, i);
    // An invalid byte is copied and the scan moves on by one byte, so a bad sequence never stalls
    // the loop.
    if (!d) {
      out += text[i];
      ++i;
      continue;
    }
    const char32_t cp = d->cp;
    // Only A–Z change, by +32 ('A' 0x41 → 'a' 0x61).
    if (cp < 0x80) {
      out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
    } else if (cp == kCapitalSigma) {
      // "ΟΔΟΣ" ends in ς, while the Σ of "ΣΑ" has nothing cased before it and becomes σ.
      encode(final_sigma(text, i, d->len) ? kFinalSigma : kSmallSigma, out);
    } else {
      bool multi = false;
      // A matching entry emits all of its count code points in order and suppresses the single
      // mapping.
      for (std::size_t k = 0; k < chars::LOWER_MULTI_COUNT; ++k) {
        if (chars::LOWER_MULTI[k].cp == cp) {
          for (std::uint32_t m = 0; m < chars::LOWER_MULTI[k].count; ++m) encode(chars::LOWER_MULTI[k].to[m], out);
          multi = true;
        }
      }
      if (!multi) encode(lower_single(cp), out);
    }
    i += d->len;
  }
  return out;
}

}  // namespace quillframe_model::preset
