/*
 * Checks the embedded artwork against the layout and parameter tables. Each image holds three
 * scaled PNG sources, and each must decode to the exact pixel size listed for its slot. Full
 * images must be fully opaque, and skin frames must have clear corners, with knob pointer layers
 * inked above the centre and on the axis. The editor and morph windows must be dark and
 * page-independent, and printed spots and key labels must match control rects and step labels.
 * decoded reports a failure through gtest and goes on with a 1 × 1 pixmap, so the size asserts
 * that follow fail instead of reading garbage.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "brontalune/art/plate.h"
#include "brontalune/engine/param_table.h"
#include "brontalune/src/controls.h"
#include "brontalune/src/faceplate.h"
#include "quillframe-core/png.h"
#include "quillframe-core/raster.h"

namespace brontalune::faceplate {
namespace {

using quillframe_core::paint::Pixmap;

// std::get throws bad_variant_access if sources holds the other alternative.
std::span<const EmbeddedSource> slots(const EmbeddedPngs& image) {
  return std::get<std::span<const EmbeddedSource>>(image.sources);
}

Pixmap decoded(const EmbeddedSource& s, const std::string& what) {
  EXPECT_FALSE(s.png.empty()) << what;
  auto p = quillframe_core::png::decode(s.png);
  if (!p.ok()) ADD_FAILURE() << what << ": " << p.error();
  return p.ok() ? std::move(p.value()) : *Pixmap::create(1, 1);
}

std::uint8_t alpha(const Pixmap& p, std::uint32_t x, std::uint32_t y) { return p.pixel(x, y).a; }

struct Full {
  const EmbeddedPngs* image;
  std::string name;
};
// The faceplate plus every fx and osc page, each named for failure messages.
std::vector<Full> full_images() {
  std::vector<Full> out{{&FACEPLATE, "faceplate"}};
  for (std::size_t p = 0; p < FX_PAGES.size(); ++p) out.push_back({&FX_PAGES[p], "fx page " + std::to_string(p)});
  for (std::size_t p = 0; p < OSC_PAGES.size(); ++p) out.push_back({&OSC_PAGES[p], "osc page " + std::to_string(p)});
  return out;
}

// The faceplate and the page images are opaque, at exactly the pixel size of
// each scale, so no scale needs resampling.
TEST(FaceplateArt, FullImagesAreOpaqueAtTheirPixelSizes) {
  for (const Full& f : full_images()) {
    ASSERT_EQ(slots(*f.image).size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string what = f.name + " at " + std::to_string(slots(*f.image)[k].scale);
      const Pixmap p = decoded(slots(*f.image)[k], what);
      EXPECT_EQ(slots(*f.image)[k].scale, FULL_PIXELS[k].scale);
      ASSERT_EQ(p.width(), FULL_PIXELS[k].w) << what;
      ASSERT_EQ(p.height(), FULL_PIXELS[k].h) << what;
      std::size_t clear = 0;
      const auto bytes = p.data();
      // Steps over the alpha byte of each 4-byte pixel and counts any below 255.
      for (std::size_t i = quillframe_core::paint::kAlpha; i < bytes.size(); i += 4) clear += bytes[i] != 255;
      EXPECT_EQ(clear, 0u) << what;
    }
  }
}

// Skins: every frame at its pixel size, transparent in its corners; a knob's
// pointer layer has all its ink above the centre, on the vertical axis.
TEST(FaceplateArt, SkinFramesFitTheirControls) {
  for (const auto& art : skins::ART) {
    const Skin& skin = *art.skin;
    const bool knob = skin.name.starts_with("knob");
    for (std::size_t f = 0; f < skin.frames.size(); ++f) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::string what = std::string(skin.name) + " frame " + std::to_string(f) + " at " +
                                 std::to_string(slots(skin.frames[f])[k].scale);
        const Pixmap p = decoded(slots(skin.frames[f])[k], what);
        ASSERT_EQ(p.width(), art.frames[f][k].w) << what;
        ASSERT_EQ(p.height(), art.frames[f][k].h) << what;
        const std::uint32_t r = p.width() - 1, b = p.height() - 1;
        // Alphas are never negative, so a zero sum means all four corners are clear.
        EXPECT_EQ(alpha(p, 0, 0) + alpha(p, r, 0) + alpha(p, 0, b) + alpha(p, r, b), 0) << what;
        // Only frame 0 of a knob skin, its pointer layer, gets the ink checks.
        if (!knob || f != 0) continue;
        double above = 0, below = 0, moment = 0;
        for (std::uint32_t y = 0; y < p.height(); ++y)
          for (std::uint32_t x = 0; x < p.width(); ++x) {
            const double a = alpha(p, x, y);
            (y + 0.5 < p.height() / 2.0 ? above : below) += a;
            // The alpha-weighted horizontal offset from the centre; dividing by above gives the
            // ink's mean offset, which must be within a quarter pixel.
            moment += a * (x + 0.5 - p.width() / 2.0);
          }
        EXPECT_GT(above, 0) << what;
        EXPECT_EQ(below, 0) << what;
        EXPECT_NEAR(moment / above, 0, 0.25) << what << ": the pointer leans";
      }
    }
  }
}

// The product's displays draw over these windows: the curve editor's grid
// (42, 48, 56) and selection (36, 44, 54) must stand out from its panel, and
// the morph display must look the same on both oscillator pages.
TEST(FaceplateArt, DisplayWindowsSuitWhatDrawsOverThem) {
  for (std::size_t k = 0; k < 3; ++k) {
    const float s = slots(FACEPLATE)[k].scale;
    const Pixmap plate = decoded(slots(FACEPLATE)[k], "faceplate");
    const auto editor = CONTROLS[20].rect.to_physical(s);
    for (int y = editor.y; y < editor.y + editor.h; ++y)
      for (int x = editor.x; x < editor.x + editor.w; ++x) {
        const auto p = plate.pixel(x, y);
        // Every channel stays below the selection colour, so the selection, and the brighter grid,
        // show against any panel pixel.
        ASSERT_TRUE(p.r < 36 && p.g < 44 && p.b < 54) << "editor panel at " << x << "," << y << " scale " << s;
      }
    const Pixmap one = decoded(slots(OSC_PAGES[0])[k], "osc page 0");
    const Pixmap two = decoded(slots(OSC_PAGES[1])[k], "osc page 1");
    const auto morphs = CONTROLS[21].rect.to_physical(s);
    for (int y = morphs.y; y < morphs.y + morphs.h; ++y)
      for (int x = morphs.x; x < morphs.x + morphs.w; ++x) {
        // The morph window must match across both osc pages and the plain faceplate, so switching
        // pages never changes it.
        ASSERT_EQ(one.pixel(x, y), two.pixel(x, y)) << "morph display at " << x << "," << y << " scale " << s;
        ASSERT_EQ(one.pixel(x, y), plate.pixel(x, y)) << "morph display at " << x << "," << y << " scale " << s;
      }
  }
}

TEST(FaceplateArt, SharedPngsAreOneImage) {
  for (std::size_t f = 0; f < 2; ++f)
    EXPECT_EQ(slots(skins::KNOB_32.frames[f])[1].png.data(), slots(skins::KNOB_24.frames[f])[2].png.data());
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(slots(skins::FADER_18X62.frames[0])[k].png.data(), slots(skins::FADER_18X62.frames[1])[k].png.data());
}

// The faceplate's raster gives the real image at every scale, never the
// placeholder it shows while an image is missing.
TEST(FaceplateArt, TheFaceplateRasterDecodesTheEmbeddedImage) {
  quillframe_core::raster::EmbeddedRaster raster(FACEPLATE, quillframe_core::raster::kFaceplatePlaceholder);
  for (float s : {1.0f, 1.5f, 2.0f, 1.25f}) {
    const Pixmap& p = raster.faceplate(s);
    EXPECT_FALSE(raster.is_stand_in(s)) << s;
    // The centre pixel must not be the flat {32, 32, 36} colour, at the listed scales and also at
    // 1.25.
    EXPECT_NE(p.pixel(p.width() / 2, p.height() / 2), (quillframe_core::paint::PremultipliedRgba8{32, 32, 36, 255}));
  }
}

// What the artwork prints for a control sits on that control.
TEST(FaceplateArt, PrintedSpotsAreTheControlsPlaces) {
  // A linear search where the last match wins; the ASSERT inside the lambda returns from the
  // lambda only, so the remaining spots are still checked.
  const auto check = [](const art::Spot& s) {
    const Control* found = nullptr;
    for (const Control& c : CONTROLS)
      if (c.name == s.control) found = &c;
    ASSERT_NE(found, nullptr) << s.control;
    EXPECT_EQ(found->rect, (quillframe_core::geom::Rect{float(s.x), float(s.y), float(s.w), float(s.h)}))
        << s.control;
  };
  for (const auto& k : art::KEYS) check(k.at);
  for (const auto& l : art::BELOW) check(l.at);
  for (const auto& l : art::BESIDE) check(l.at);
  for (const auto& w : art::WINDOWS) check(w.at);
  check(art::MORPHS);
  EXPECT_EQ(PAGES[0].region, (quillframe_core::geom::Rect{float(art::FX_REGION.x), float(art::FX_REGION.y),
                                                          float(art::FX_REGION.w), float(art::FX_REGION.h)}));
  EXPECT_EQ(PAGES[1].region, (quillframe_core::geom::Rect{float(art::OSC_REGION.x), float(art::OSC_REGION.y),
                                                          float(art::OSC_REGION.w), float(art::OSC_REGION.h)}));
}

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// A radio key prints its parameter's step label, and a shape key the shape
// it sets.
TEST(FaceplateArt, KeysPrintTheirStepLabels) {
  int radios = 0;
  for (const auto& k : art::KEYS) {
    const Control* c = nullptr;
    for (const Control& x : CONTROLS)
      if (x.name == k.at.control) c = &x;
    ASSERT_NE(c, nullptr);
    if (c->kind.tag == ControlKind::Tag::Radio) {
      for (const auto& [control, param] : controls::PARAM_CONTROLS)
        if (control == c->id) {
          // A radio key's label is its parameter's step label at the key's position, upper-cased.
          EXPECT_EQ(k.at.label, upper(PARAMS[param].kind.labels[c->kind.position])) << c->name;
          ++radios;
        }
    } else if (c->name.starts_with("shape_")) {
      // The name's last character is a digit indexing SEGMENT_SHAPES, e.g. shape_3 takes entry 3.
      EXPECT_EQ(k.at.label, upper(table::SEGMENT_SHAPES[c->name.back() - '0'])) << c->name;
    }
  }
  // Counts radio-to-parameter matches, so a key mapped to two parameters counts twice.
  EXPECT_EQ(radios, 8);
}

}  // namespace
}  // namespace brontalune::faceplate
