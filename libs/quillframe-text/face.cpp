/*
 * Wraps one FreeType face read from a private copy of the font bytes. The constructor starts a
 * library, opens the face and stops on any failure, so the other methods assume a scalable face
 * with a non-zero units per em. Line metrics, kerning and advances take font units and scale them
 * by px / units_per_em in float. Only `rasterise` sizes the face, to render a gray bitmap into
 * `Glyph`.
 */
#include "quillframe-text/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstring>
#include <string>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace quillframe_text {

namespace {

// Glyphs past this size are measured but not rasterised: a single bitmap
// would take megabytes, and no lettering of the editor comes near it.
constexpr float kMaxRasterPx = 2048.0f;

// Builds a code-to-message table by redefining FreeType's error-list macros and including its
// error header again. The #undef lets that header expand once more. The list ends with a {0,
// nullptr} entry, and codes not in the table get a numbered fallback.
std::string error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  static const struct {
    int code;
    const char* message;
  } kErrors[] =
#include FT_ERRORS_H
      for (const auto& e : kErrors) {
    if (e.message != nullptr && e.code == error) return e.message;
  }
  return "FreeType error " + std::to_string(error);
}

}  // namespace

struct Face::Impl {
  // Kept for the face's whole life, because the memory face reads from this buffer.
  std::vector<unsigned char> bytes;  // FreeType reads the font from here
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  // The face is released before the library it was created from.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Scales the face to px pixels per em (26.6 fixed point at 72 dpi, where
  // points are pixels).
  bool set_size(float px) const {
    // Converts to 26.6 fixed point: 12 px gives 768. Sizes below 1/128 px round to 0 and are
    // refused.
    const auto size26 = static_cast<FT_F26Dot6>(std::lround(static_cast<double>(px) * 64.0));
    return size26 > 0 && FT_Set_Char_Size(face, 0, size26, 72, 72) == 0;
  }
};

Face::Face(std::span<const unsigned char> bytes, std::uint32_t id) : impl_(std::make_unique<Impl>()), id_(id) {
  const auto stop = [&](const std::string& why) {
    quillframe_base::fail("embedded font " + std::to_string(id) + " won't parse: " + why);
  };
  impl_->bytes.assign(bytes.begin(), bytes.end());
  if (FT_Error e = FT_Init_FreeType(&impl_->library)) stop(error_text(e));
  if (impl_->bytes.empty()) stop("no font data");
  if (FT_Error e = FT_New_Memory_Face(impl_->library, impl_->bytes.data(), static_cast<FT_Long>(impl_->bytes.size()),
                                      0, &impl_->face))
    stop(error_text(e));
  // A units per em of zero would make every px / units_per_em scale divide by zero.
  if (!FT_IS_SCALABLE(impl_->face) || impl_->face->units_per_EM == 0) stop("not an outline font");
}

Face::~Face() = default;

LineMetrics Face::line_metrics(float px) const {
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(impl_->face, FT_SFNT_HHEA));
  // With no horizontal header, this falls back to 0.8 em above and 0.2 em below: 10 px gives 8 and
  // -2.
  if (hhea == nullptr) return {0.8f * px, -0.2f * px};
  const float scale = px / static_cast<float>(units_per_em());
  // For example, an Ascender of 800 with 1000 units per em at 20 px gives 16.
  return {static_cast<float>(hhea->Ascender) * scale, static_cast<float>(hhea->Descender) * scale};
}

std::uint16_t Face::units_per_em() const { return impl_->face->units_per_EM; }

std::uint32_t Face::glyph_index(char32_t ch) const {
  return static_cast<std::uint32_t>(FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(ch)));
}

// The kerning is left in font units. A font without kerning, or a failed lookup, gives 0.
std::int32_t Face::kerning_units(char32_t left, char32_t right) const {
  if (!FT_HAS_KERNING(impl_->face)) return 0;
  FT_Vector k{};
  if (FT_Get_Kerning(impl_->face, glyph_index(left), glyph_index(right), FT_KERNING_UNSCALED, &k) != 0) return 0;
  return static_cast<std::int32_t>(k.x);
}

float Face::kerning(char32_t left, char32_t right, float px) const {
  const std::int32_t units = kerning_units(left, right);
  if (units == 0) return 0.0f;
  // For example, -50 units with 1000 units per em at 24 px gives -1.2.
  return static_cast<float>(units) * (px / static_cast<float>(units_per_em()));
}

Glyph Face::rasterise(char32_t ch, float px) const {
  Glyph g;
  // `!(px > 0)` also rejects NaN, and the finiteness check rejects +inf.
  if (!(px > 0.0f) || !std::isfinite(px)) return g;
  const FT_UInt index = glyph_index(ch);
  // The advance straight from the font's metrics, scaled in float.
  FT_Fixed units = 0;
  // The advance is read unscaled, so it does not depend on the size set below. It is filled in
  // even when no bitmap follows.
  if (FT_Get_Advance(impl_->face, index, FT_LOAD_NO_SCALE, &units) == 0)
    g.advance = static_cast<float>(units) * (px / static_cast<float>(units_per_em()));
  // Sizing must come before the load, since the glyph is loaded and rendered at the face's current
  // size.
  if (px > kMaxRasterPx || !impl_->set_size(px)) return g;
  FT_GlyphSlot slot = impl_->face->glyph;
  if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return g;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  // Only 8-bit gray bitmaps are copied. Blank glyphs such as a space return just their advance.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
  g.width = static_cast<std::int32_t>(bm.width);
  g.height = static_cast<std::int32_t>(bm.rows);
  g.xmin = slot->bitmap_left;
  // `bitmap_top` is the baseline-to-top distance with y pointing up, so the bottom edge is top
  // minus height: a top of 10 with 12 rows gives -2.
  g.ymin = slot->bitmap_top - g.height;
  g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
  for (std::int32_t row = 0; row < g.height; ++row) {
    // The row pitch can be wider than the width, so rows are copied one at a time into the tightly
    // packed width × height coverage.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    std::memcpy(g.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width), src,
                static_cast<std::size_t>(g.width));
  }
  return g;
}

}  // namespace quillframe_text
