// Reads the sfnt tables of a font file directly, so the tests can check the
// face against the font's own numbers, and builds variants of a font with a
// table added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace font_tables {

inline std::uint16_t u16(std::span<const unsigned char> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
}
inline std::int16_t i16(std::span<const unsigned char> d, std::size_t at) {
  return static_cast<std::int16_t>(u16(d, at));
}
inline std::uint32_t u32(std::span<const unsigned char> d, std::size_t at) {
  return static_cast<std::uint32_t>(u16(d, at)) << 16 | u16(d, at + 2);
}

struct Table {
  std::string tag;
  std::vector<unsigned char> data;
};

inline std::vector<Table> tables(std::span<const unsigned char> font) {
  std::vector<Table> out;
  const std::uint16_t n = u16(font, 4);
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::size_t rec = 12 + 16 * std::size_t{i};
    const std::uint32_t off = u32(font, rec + 8), len = u32(font, rec + 12);
    out.push_back({std::string(reinterpret_cast<const char*>(&font[rec]), 4),
                   std::vector<unsigned char>(font.begin() + off, font.begin() + off + len)});
  }
  return out;
}

inline std::optional<Table> find(std::span<const unsigned char> font, const std::string& tag) {
  for (auto& t : tables(font))
    if (t.tag == tag) return t;
  return std::nullopt;
}

inline std::uint16_t units_per_em(std::span<const unsigned char> font) { return u16(find(font, "head")->data, 18); }
inline std::int16_t hhea_ascender(std::span<const unsigned char> font) { return i16(find(font, "hhea")->data, 4); }
inline std::int16_t hhea_descender(std::span<const unsigned char> font) { return i16(find(font, "hhea")->data, 6); }

// The advance of a glyph in font units from hmtx (glyphs past the last long
// metric repeat its advance).
inline std::uint16_t advance_units(std::span<const unsigned char> font, std::uint32_t glyph) {
  const std::uint16_t long_metrics = u16(find(font, "hhea")->data, 34);
  const auto hmtx = find(font, "hmtx")->data;
  const std::uint32_t k = std::min<std::uint32_t>(glyph, long_metrics - 1u);
  return u16(hmtx, 4 * std::size_t{k});
}

// The font with `extra` added to (or replacing) its tables. Checksums are left
// at zero; the parser does not check them.
inline std::vector<unsigned char> with_table(std::span<const unsigned char> font, Table extra) {
  auto ts = tables(font);
  std::erase_if(ts, [&](const Table& t) { return t.tag == extra.tag; });
  ts.push_back(std::move(extra));
  std::sort(ts.begin(), ts.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  std::vector<unsigned char> out(font.begin(), font.begin() + 4);
  const auto put16 = [&](std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v >> 16);
    put16(v & 0xFFFF);
  };
  const auto n = static_cast<std::uint16_t>(ts.size());
  std::uint16_t pow2 = 1, log2 = 0;
  while (pow2 * 2 <= n) pow2 *= 2, ++log2;
  put16(n), put16(pow2 * 16u), put16(log2), put16(n * 16u - pow2 * 16u);
  std::uint32_t offset = 12 + 16u * n;
  for (const auto& t : ts) {
    out.insert(out.end(), t.tag.begin(), t.tag.end());
    put32(0), put32(offset), put32(static_cast<std::uint32_t>(t.data.size()));
    offset += (static_cast<std::uint32_t>(t.data.size()) + 3u) & ~3u;
  }
  for (const auto& t : ts) {
    out.insert(out.end(), t.data.begin(), t.data.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

struct KernPair {
  std::uint16_t left, right;
  std::int16_t value;
};

// A version-0 'kern' table with one horizontal format-0 subtable.
inline Table kern_table(std::vector<KernPair> pairs) {
  std::sort(pairs.begin(), pairs.end(),
            [](const KernPair& a, const KernPair& b) { return (a.left << 16 | a.right) < (b.left << 16 | b.right); });
  std::vector<unsigned char> d;
  const auto put16 = [&](std::uint32_t v) {
    d.push_back(static_cast<unsigned char>(v >> 8));
    d.push_back(static_cast<unsigned char>(v));
  };
  const auto n = static_cast<std::uint16_t>(pairs.size());
  std::uint16_t pow2 = 1, log2 = 0;
  while (pow2 * 2 <= n) pow2 *= 2, ++log2;
  put16(0), put16(1);                                  // version, subtables
  put16(0), put16(14u + 6u * n), put16(0x0001);        // subtable version, length, horizontal format 0
  put16(n), put16(pow2 * 6u), put16(log2), put16(n * 6u - pow2 * 6u);
  for (const auto& p : pairs) put16(p.left), put16(p.right), put16(static_cast<std::uint16_t>(p.value));
  return {"kern", d};
}

}  // namespace font_tables
