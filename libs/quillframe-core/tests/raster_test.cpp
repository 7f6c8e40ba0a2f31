/*
 * Tests how EmbeddedRaster picks, resamples, caches and substitutes faceplate images across
 * display scales, how the assets store queues and delivers named PNGs, and how SkinCache hands out
 * one frame raster per skin. Images are either embedded as bytes or named; named ones are looked
 * up in the store. Names not yet provided are queued through want, drained with take_wanted, and
 * later filled by provide. The queue keeps each name only once per thread, so tests drain it
 * before checking what they queued.
 */
#include "quillframe-core/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "png_writer.h"
#include "quillframe-core/image_store.h"

namespace quillframe_core::raster {
namespace {

using paint::PremultipliedRgba8;
using testing::solid_png;

// Three embedded scales of a 10 x 4 image, each a different colour and each
// exactly round(size x scale) pixels.
struct ThreeScales {
  std::vector<std::uint8_t> one = solid_png(10, 4, 255, 0, 0);
  // round(10 x 1.5) = 15 and round(4 x 1.5) = 6, so this image is exactly the size scale 1.5 asks
  // for.
  std::vector<std::uint8_t> one_half = solid_png(15, 6, 0, 255, 0);
  std::vector<std::uint8_t> two = solid_png(20, 8, 0, 0, 255);
  // Stored out of order: the choice must not depend on it.
  std::vector<EmbeddedSource> sources = {{2, two}, {1, one}, {1.5f, one_half}};
  // {10, 4} is the size at scale 1; each wanted pixel size is rounded from it.
  EmbeddedPngs image{std::span<const EmbeddedSource>(sources), {10, 4}};
};

TEST(EmbeddedRaster, PicksTheSmallestScaleAtOrAboveTheWantedOneElseTheLargest) {
  ThreeScales s;
  struct Case {
    float wanted;
    std::uint32_t w, h;
    PremultipliedRgba8 colour;
  };
  const Case cases[] = {
      {1.25f, 13, 5, {0, 255, 0, 255}},    // the 1.5 image, resampled to round(size x 1.25)
      {1.5f, 15, 6, {0, 255, 0, 255}},     // exact size: used as decoded
      {2.5f, 25, 10, {0, 0, 255, 255}},    // the 2 image, enlarged
      {0.75f, 8, 3, {255, 0, 0, 255}},     // the 1 image
      {std::nanf(""), 1, 1, {0, 0, 255, 255}},  // NaN takes the largest scale
  };
  // With scales 1, 1.5 and 2 available, 1.25 takes 1.5 (the smallest not below it) and resamples
  // to round(12.5) = 13 by 5. 2.5 has nothing at or above it, so it takes 2 and enlarges to 25 x
  // 10. 0.75 takes 1 and shrinks to 8 x 3. NaN falls to the largest scale, and its size comes out
  // as 1 x 1.
  for (const auto& c : cases) {
    EmbeddedRaster r(s.image, kFaceplatePlaceholder);
    const paint::Pixmap& p = r.faceplate(c.wanted);
    EXPECT_EQ(p.width(), c.w) << c.wanted;
    EXPECT_EQ(p.height(), c.h) << c.wanted;
    // Resampling keeps a solid image solid up to its edges.
    EXPECT_EQ(p.pixel(0, 0), c.colour) << c.wanted;
    EXPECT_EQ(p.pixel(c.w - 1, c.h - 1), c.colour) << c.wanted;
    // Embedded sources are real data, so is_stand_in is false for each wanted scale here.
    EXPECT_FALSE(r.is_stand_in(c.wanted));
  }
}

TEST(EmbeddedRaster, AnExactSizeImageIsUsedPixelForPixel) {
  std::vector<std::uint8_t> px;
  // Red rises by 40 per pixel, from 0 to 200, so any resampling or row mix-up would show in the
  // red values.
  for (int i = 0; i < 6; ++i) px.insert(px.end(), {static_cast<std::uint8_t>(i * 40), 0, 0, 255});
  const auto png = testing::write_png(3, 2, px);
  const EmbeddedSource src[] = {{1, png}};
  const EmbeddedPngs image{std::span<const EmbeddedSource>(src), {3, 2}};
  EmbeddedRaster r(image, kFaceplatePlaceholder);
  const paint::Pixmap& p = r.faceplate(1);
  // Pixel i sits at column i % 3 and row i / 3, the order in which write_png laid out the rows.
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(p.pixel(i % 3, i / 3).r, i * 40);
}

TEST(EmbeddedRaster, KeepsTheTwoMostRecentlyUsedScales) {
  ThreeScales s;
  EmbeddedRaster r(s.image, kFaceplatePlaceholder);
  // The buffer address identifies the cached pixmap; an unchanged address means the entry was
  // reused rather than decoded again.
  const auto* at1 = r.faceplate(1).data().data();
  r.faceplate(2);
  EXPECT_EQ(r.faceplate(1).data().data(), at1);  // a hit, no new decode
  r.faceplate(1.5f);                             // evicts 2, the least recently used
  EXPECT_EQ(r.faceplate(1).data().data(), at1);
  // After clear_cache the embedded source is still real data, so scale 1 is not reported as a
  // substitute.
  r.clear_cache();
  EXPECT_FALSE(r.is_stand_in(1));
}

TEST(EmbeddedRaster, TinyImagesGetOnePixel) {
  ThreeScales s;
  // 0.2 x 0.2 rounds to 0 pixels at scale 1, and the size is raised to 1 in each direction.
  const EmbeddedPngs tiny{std::span<const EmbeddedSource>(s.sources), {0.2f, 0.2f}};
  EmbeddedRaster r(tiny, kFaceplatePlaceholder);
  EXPECT_EQ(r.faceplate(1).width(), 1u);
  EXPECT_EQ(r.faceplate(1).height(), 1u);
}

TEST(EmbeddedRaster, AMissingNamedImageIsAQueuedSubstituteUntilProvided) {
  const NamedSource named[] = {{1, "raster-test-a1"}, {2, "raster-test-a2"}};
  const EmbeddedPngs image{std::span<const NamedSource>(named), {10, 4}};
  EmbeddedRaster r(image, kFaceplatePlaceholder);
  (void)assets::take_wanted();

  // Nothing at hand: the placeholder, queued once however often it is asked for.
  const paint::Pixmap& p = r.faceplate(2);
  // With no bytes at hand, the placeholder is still built at the wanted size, round(10 x 2) = 20
  // wide.
  EXPECT_EQ(p.width(), 20u);
  EXPECT_EQ(p.pixel(3, 3), (PremultipliedRgba8{32, 32, 36, 255}));
  EXPECT_TRUE(r.is_stand_in(2));
  // Asking again through faceplate and through want must not queue the name twice. Only the
  // scale-2 name is queued; the scale-1 name is not.
  r.faceplate(2);
  r.want(2);
  EXPECT_EQ(assets::take_wanted(), std::vector<std::string>{"raster-test-a2"});

  // The 1 image arrives: the 2 entry is rebuilt from it, still a substitute.
  assets::provide("raster-test-a1", solid_png(10, 4, 255, 0, 0));
  // Once the scale-1 image exists, the scale-2 entry is rebuilt from it enlarged, so solid red
  // shows. The scale-2 bytes are still missing, and no new name is queued.
  EXPECT_EQ(r.faceplate(2).pixel(3, 3), (PremultipliedRgba8{255, 0, 0, 255}));
  EXPECT_TRUE(r.is_stand_in(2));
  EXPECT_TRUE(assets::take_wanted().empty());

  assets::provide("raster-test-a2", solid_png(20, 8, 0, 0, 255));
  // With its own bytes provided, scale 2 is rebuilt from them and is_stand_in turns false.
  EXPECT_EQ(r.faceplate(2).pixel(3, 3), (PremultipliedRgba8{0, 0, 255, 255}));
  EXPECT_FALSE(r.is_stand_in(2));
}

TEST(ImageStore, ProvideReplacesBytesAndMovesTheGeneration) {
  // generation moves by one per provide, including when a name's bytes are replaced.
  const auto g = assets::generation();
  EXPECT_FALSE(assets::get("store-test"));
  assets::provide("store-test", {1, 2});
  assets::provide("store-test", {3});
  EXPECT_EQ(assets::generation(), g + 2);
  // get yields a handle to the bytes, so two dereferences reach the vector, which now holds only
  // the second provide's bytes.
  EXPECT_EQ(**assets::get("store-test"), std::vector<std::uint8_t>{3});
  // Names are queued once in the thread's life, even after being taken.
  (void)assets::take_wanted();
  assets::want("store-test-x");
  assets::want("store-test-y");
  assets::want("store-test-x");
  // The duplicate want of x was dropped, and take_wanted returns the names in first-asked order.
  EXPECT_EQ(assets::take_wanted(), (std::vector<std::string>{"store-test-x", "store-test-y"}));
  assets::want("store-test-x");
  // x was already queued once in this thread, so wanting it after it was taken queues nothing.
  EXPECT_TRUE(assets::take_wanted().empty());
}

TEST(EmbeddedRasterDeath, ACorruptImageStopsNamingScaleAndSource) {
  auto png = solid_png(15, 6, 0, 0, 0);
  // Cutting 30 bytes goes past the closing chunk into the image data.
  png.resize(png.size() - 30);
  const EmbeddedSource src[] = {{1.5f, png}};
  const EmbeddedPngs image{std::span<const EmbeddedSource>(src), {10, 4}};
  // An embedded image that fails to decode ends the process. The message names the scale and marks
  // the source as embedded; the parentheses are escaped because the death test matches a regular
  // expression.
  EXPECT_DEATH(EmbeddedRaster(image, kFaceplatePlaceholder).faceplate(1.5f),
               "faceplate PNG for scale 1.5 \\(embedded\\) is corrupt: truncated PNG data");
}

TEST(EmbeddedRaster, CorruptBytesProvidedAtRunTimeShowThePlaceholderUntilReplaced) {
  const NamedSource named[] = {{1, "raster-test-corrupt"}};
  const EmbeddedPngs image{std::span<const NamedSource>(named), {4, 4}};
  auto png = solid_png(4, 4, 0, 255, 0);
  // Only the first 40 bytes are provided, so the name is present but its data is cut short.
  assets::provide("raster-test-corrupt", {png.begin(), png.begin() + 40});
  EmbeddedRaster r(image, kFaceplatePlaceholder);
  ::testing::internal::CaptureStderr();
  // Named bytes that fail to decode are logged to stderr and drawn in the placeholder colour
  // instead of ending the process.
  EXPECT_EQ(r.faceplate(1).pixel(1, 1), (PremultipliedRgba8{32, 32, 36, 255}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "faceplate PNG for scale 1 (raster-test-corrupt) is corrupt: truncated PNG data"),
            std::string::npos);
  EXPECT_TRUE(r.is_stand_in(1));
  // Providing the full bytes makes the next faceplate call decode them into the green image.
  assets::provide("raster-test-corrupt", png);
  EXPECT_EQ(r.faceplate(1).pixel(1, 1), (PremultipliedRgba8{0, 255, 0, 255}));
  EXPECT_FALSE(r.is_stand_in(1));
}

TEST(SkinRaster, FramesShareOneCellPerSkinObjectAndAskForANewScaleTogether) {
  const NamedSource f0[] = {{1, "skin-test-f0"}};
  const NamedSource f1[] = {{1, "skin-test-f1"}};
  const EmbeddedPngs frames[] = {{std::span<const NamedSource>(f0), {4, 4}}, {std::span<const NamedSource>(f1), {4, 4}}};
  const Skin skin{"knob", frames, 270, 360};
  const Skin twin{"knob", frames, 270, 360};
  SkinCache cache;
  // The cache is keyed by the Skin object itself. The same object gets the same shared raster
  // back, while twin, equal in every field, gets its own.
  const auto a = cache.get(skin);
  EXPECT_EQ(cache.get(skin), a);
  EXPECT_NE(cache.get(twin), a);

  (void)assets::take_wanted();
  // Frames are reached through borrow_mut on the shared raster.
  auto held = a->borrow_mut();
  EXPECT_EQ(held->frame_count(), 2u);
  // Frame 1 at scale 1 has no bytes yet, so it is drawn transparent rather than in a placeholder
  // colour. Asking for it queues the names of all frames at that scale together.
  const paint::Pixmap& p = held->frame(1, 1);
  EXPECT_EQ(p.pixel(0, 0), PremultipliedRgba8{});  // skin frames stand in as transparent
  EXPECT_EQ(assets::take_wanted(), (std::vector<std::string>{"skin-test-f0", "skin-test-f1"}));
  // Index 2 is past the two frames and ends the process.
  EXPECT_DEATH(held->frame(2, 1), "skin frame index out of range");
}

}  // namespace
}  // namespace quillframe_core::raster
