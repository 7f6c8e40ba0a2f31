// A parsed TrueType font and what the text drawer needs of it: line metrics,
// glyph lookup, kerning pairs and 8-bit coverage bitmaps at a pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quillframe_text {

// The editor font (Jost Medium), compiled into the program.
extern const std::span<const unsigned char> JOST_MEDIUM;

struct LineMetrics {
  float ascent = 0;
  float descent = 0;  // negative: below the baseline
};

// One rasterised glyph. The bitmap is width x height coverage bytes, rows top
// to bottom (0 transparent, 255 fully covered).
struct Glyph {
  std::vector<std::uint8_t> coverage;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xmin = 0;  // bitmap's left edge right of the pen
  std::int32_t ymin = 0;  // bitmap's bottom edge above the baseline
  float advance = 0;      // pixels
};

class Face {
 public:
  // Parses the first face of the font (or collection). Bytes that do not
  // parse stop the program. The bytes are copied.
  Face(std::span<const unsigned char> bytes, std::uint32_t id);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Keys the glyph cache; chosen by whoever creates the face.
  std::uint32_t id() const { return id_; }

  // Ascent and descent at a pixel size, from the font's horizontal header;
  // 0.8 and -0.2 of the size for a font without one.
  LineMetrics line_metrics(float px) const;

  std::uint16_t units_per_em() const;
  // The font's glyph of a character; 0 (the missing-glyph shape) without one.
  std::uint32_t glyph_index(char32_t ch) const;
  // The horizontal kerning of the pair's glyphs in font units, 0 when the
  // font's kerning table has no entry for them (or there is no table).
  std::int32_t kerning_units(char32_t left, char32_t right) const;
  // The kerning in pixels at pixel size px.
  float kerning(char32_t left, char32_t right, float px) const;

  // Rasterises the character's glyph at exactly px pixels, unhinted.
  Glyph rasterise(char32_t ch, float px) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t id_;
};

}  // namespace quillframe_text
