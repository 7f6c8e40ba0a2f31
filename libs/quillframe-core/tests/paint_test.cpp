/*
 * Tests the software painting layer: pixmap allocation and borrowing, the premultiplied byte
 * layout the rasteriser writes, source-over and source blending, fills of rectangles and circles
 * through transforms, strokes with caps, pixmap and pattern drawing, and the order in which
 * transforms concatenate. Refused geometry, such as empty paths, NaN points and degenerate
 * transforms, must leave the target untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "quillframe-core/paint.h"
#include "quillframe-core/pixmap.h"

namespace quillframe_core::paint {
namespace {

using P = PremultipliedRgba8;

TEST(Pixmap, SizesOutsideOneToMaxSideAreRefused) {
  EXPECT_FALSE(Pixmap::create(0, 5));
  EXPECT_FALSE(Pixmap::create(5, 0));
  EXPECT_FALSE(Pixmap::create(Pixmap::kMaxSide + 1, 1));
  auto p = Pixmap::create(3, 2);
  ASSERT_TRUE(p);
  // At four bytes per pixel the stride is 3 * 4 = 12, and 12 * 2 rows gives 24 bytes, all zero on
  // creation.
  EXPECT_EQ(p->stride(), 12u);
  EXPECT_EQ(p->data().size(), 24u);
  EXPECT_EQ(p->pixel(2, 1), P{});

  std::vector<std::uint32_t> words(4);
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(words.data()), 16);
  // 16 bytes hold the 2 x 2 pixels but not the 24 bytes that 3 x 2 needs.
  EXPECT_FALSE(Pixmap::borrow(bytes, 3, 2));  // too small
  EXPECT_TRUE(Pixmap::borrow(bytes, 2, 2));
}

// The rasteriser writes one 0xAARRGGBB word per pixel; the channel offsets
// and pixel() must read it back as the colour that was painted.
TEST(Pixmap, ChannelOrderMatchesWhatTheRasteriserWrites) {
  auto p = Pixmap::create(2, 1).value();
  fill_rect(p, {0, 0, 1, 1}, Paint::solid(Color::from_u8(255, 0, 0, 255)), Transform());
  fill_rect(p, {1, 0, 1, 1}, Paint::solid(Color::from_u8(0, 0, 255, 255)), Transform());
  EXPECT_EQ(p.pixel(0, 0), (P{255, 0, 0, 255}));
  EXPECT_EQ(p.pixel(1, 0), (P{0, 0, 255, 255}));
  std::uint32_t word;
  std::memcpy(&word, p.data().data(), 4);
  // The red pixel, read as one word, must match the bytes at kRed and kBlue, so pixel() and the
  // channel offsets have to agree with the word layout.
  EXPECT_EQ(word, 0xFFFF0000u);
  EXPECT_EQ(p.data()[kRed], 255);
  EXPECT_EQ(p.data()[kBlue], 0);

  // And bytes written directly are seen by the next drawing call.
  p.set_pixel(0, 0, P{0, 0, 0, 0});
  auto dst = Pixmap::create(2, 1).value();
  // Pixel 0 was cleared by set_pixel, so the copy shows it transparent while pixel 1 stays blue.
  draw_pixmap(dst, 0, 0, p, {}, Transform());
  EXPECT_EQ(dst.pixel(0, 0), P{});
  EXPECT_EQ(dst.pixel(1, 0), (P{0, 0, 255, 255}));
}

TEST(Paint, TranslucentFillsArePremultipliedAndBlendSourceOver) {
  auto p = Pixmap::create(4, 4).value();
  fill_rect(p, {0, 0, 4, 4}, Paint::solid(Color{1, 0.5f, 0, 0.5f}), Transform());
  const P once = p.pixel(1, 1);
  // The colour (1, 0.5, 0) at alpha 0.5 premultiplies to r 128, g about 64 and a 128.
  EXPECT_EQ(once.a, 128);
  EXPECT_EQ(once.r, 128);
  EXPECT_NEAR(once.g, 64, 1);
  EXPECT_EQ(once.b, 0);
  fill_rect(p, {0, 0, 4, 4}, Paint::solid(Color{0, 0, 1, 0.5f}), Transform());
  const P twice = p.pixel(1, 1);
  EXPECT_NEAR(twice.a, 191, 1);  // 128 + 128 (1 - 0.5)
  EXPECT_NEAR(twice.b, 128, 1);
  // Under source-over, red becomes 128 * (1 - 0.5) = 64 and blue becomes 0.5 * 255 = 128.
  EXPECT_NEAR(twice.r, 64, 1);

  Paint replace = Paint::solid(Color{0, 1, 0, 0.25f});
  replace.blend = BlendMode::Source;
  fill_rect(p, {0, 0, 4, 4}, replace, Transform());
  // Source blend replaces the pixel: alpha 0.25 * 255 rounds to 64, and the earlier red is gone.
  EXPECT_EQ(p.pixel(1, 1).a, 64);
  EXPECT_EQ(p.pixel(1, 1).r, 0);
}

TEST(Paint, RectanglesThroughATransformCoverExactlyTheirDevicePixels) {
  auto p = Pixmap::create(10, 10).value();
  // Logical (1, 1, 2, 1) scaled by 2 and moved by (-1, 0): device x 1..5, y 2..4.
  const Transform t = Transform::from_translate(-1, 0).pre_scale(2, 2);
  // Corner (1, 1) scales to (2, 2) and then moves to (1, 2), and corner (3, 2) ends at (5, 4).
  // Coverage is half-open, so only x 1..4 and y 2..3 are filled.
  fill_rect(p, {1, 1, 2, 1}, Paint::solid(Color{1, 1, 1, 1}), t);
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 2 && y < 4;
      EXPECT_EQ(p.pixel(x, y).a, inside ? 255 : 0) << x << "," << y;
    }
  // A half-covered pixel gets half coverage when anti-aliased, all or none without.
  auto q = Pixmap::create(2, 1).value();
  fill_rect(q, {0, 0, 1.5f, 1}, Paint::solid(Color{1, 1, 1, 1}), Transform());
  // The rectangle ends at x 1.5, half way across pixel 1, so that pixel gets about half alpha.
  EXPECT_NEAR(q.pixel(1, 0).a, 128, 1);
}

TEST(Paint, RefusedGeometryDrawsNothing) {
  PathBuilder empty;
  EXPECT_FALSE(std::move(empty).finish());
  PathBuilder nan;
  nan.move_to(0, 0);
  nan.line_to(std::nanf(""), 1);
  EXPECT_FALSE(std::move(nan).finish());
  EXPECT_FALSE(PathBuilder::from_circle(1, 1, 0));
  EXPECT_FALSE(PathBuilder::from_rect({0, 0, 0, 3}));

  auto p = Pixmap::create(4, 4).value();
  fill_rect(p, {0, 0, 4, 4}, Paint::solid(Color{1, 1, 1, 1}), Transform::from_scale(0, 1));
  fill_rect(p, {0, 0, 4, 4}, Paint::solid(Color{1, 1, 1, 1}), Transform::from_translate(std::nanf(""), 0));
  // The zero scale and the NaN translation are both refused, so every byte stays zero.
  for (auto b : p.data()) EXPECT_EQ(b, 0);
}

TEST(Paint, CirclesAndStrokesLandWhereTheGeometrySays) {
  auto p = Pixmap::create(20, 20).value();
  fill_path(p, *PathBuilder::from_circle(10, 10, 5), Paint::solid(Color{1, 1, 1, 1}), FillRule::Winding, Transform());
  EXPECT_EQ(p.pixel(10, 10).a, 255);
  EXPECT_EQ(p.pixel(10, 6).a, 255);
  // Pixel centres sit at +0.5, so (10, 6) is 3.5 from the centre and inside radius 5, while (10,
  // 3) and (16, 10) are 6.5 away and outside.
  EXPECT_EQ(p.pixel(10, 3).a, 0);
  EXPECT_EQ(p.pixel(16, 10).a, 0);

  auto q = Pixmap::create(20, 20).value();
  PathBuilder b;
  b.move_to(2, 10.5f);
  b.quad_to(10, 10.5f, 18, 10.5f);
  Stroke s;
  s.width = 1;
  stroke_path(q, *std::move(b).finish(), Paint::solid(Color{1, 1, 1, 1}), s, Transform());
  EXPECT_EQ(q.pixel(10, 10).a, 255);
  // The width-1 stroke along y 10.5 spans y 10 to 11, so it covers only row 10.
  EXPECT_EQ(q.pixel(10, 9).a, 0);
  EXPECT_EQ(q.pixel(1, 10).a, 0);  // butt cap: nothing before the start
  s.cap = LineCap::Round;
  s.width = 4;
  auto r = Pixmap::create(20, 20).value();
  PathBuilder c;
  c.move_to(5, 10);
  c.line_to(15, 10);
  stroke_path(r, *std::move(c).finish(), Paint::solid(Color{1, 1, 1, 1}), s, Transform());
  EXPECT_EQ(r.pixel(4, 10).a, 255);  // round cap reaches 2 past the end
  EXPECT_GT(r.pixel(3, 10).a, 0);
  EXPECT_EQ(r.pixel(1, 10).a, 0);
}

TEST(Paint, PixmapsDrawThroughTransformsWithOpacityAndPatternsClipWithoutStretching) {
  auto src = Pixmap::create(2, 2).value();
  src.fill(P{0, 0, 255, 255});
  auto dst = Pixmap::create(8, 8).value();
  draw_pixmap(dst, 1, 1, src, {.opacity = 0.5f}, Transform::from_scale(2, 2));
  EXPECT_EQ(dst.pixel(1, 1), P{});
  // The 2 x 2 source placed at (1, 1) and scaled by 2 lands on device pixels 2..5. Opacity 0.5
  // halves its premultiplied blue and alpha to 128.
  EXPECT_EQ(dst.pixel(2, 2), (P{0, 0, 128, 128}));
  EXPECT_EQ(dst.pixel(5, 5), (P{0, 0, 128, 128}));
  EXPECT_EQ(dst.pixel(6, 6), P{});

  // A 4x4 image with a red top half and a blue bottom half, painted as a
  // pattern only into its bottom quarter: the pixels there stay blue.
  auto img = Pixmap::create(4, 4).value();
  img.fill(P{0, 0, 255, 255});
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) img.set_pixel(x, y, P{255, 0, 0, 255});
  auto out = Pixmap::create(4, 4).value();
  Paint pat;
  pat.shader = Pattern{&img, FilterQuality::Nearest, 1, Transform()};
  fill_rect(out, {0, 3, 4, 1}, pat, Transform());
  EXPECT_EQ(out.pixel(0, 2), P{});
  // The pattern keeps the image's own coordinates, so row 3 takes image row 3, which is blue. Row
  // 2 lies outside the rectangle and stays empty.
  EXPECT_EQ(out.pixel(2, 3), (P{0, 0, 255, 255}));
}

TEST(Transform, ConcatenationOrderAndRotation) {
  const Transform t = Transform::from_translate(10, 0).pre_scale(2, 2);  // scale first
  float x = 1, y = 1;
  t.map_point(x, y);
  // The scale applies before the translation: (1, 1) becomes (2, 2) and then (12, 2).
  EXPECT_FLOAT_EQ(x, 12);
  EXPECT_FLOAT_EQ(y, 2);
  EXPECT_FLOAT_EQ(t.scale(), 2);
  const Transform u = Transform::from_translate(10, 0).post_scale(2, 2);  // translate first
  x = 1, y = 1;
  u.map_point(x, y);
  // post_scale translates first: (1, 1) moves to (11, 1), and scaling by 2 gives x 22.
  EXPECT_FLOAT_EQ(x, 22);
  // 90 degrees clockwise about (5, 5): (6, 5) goes to (5, 6).
  const Transform r = Transform::from_rotate_at(90, 5, 5);
  x = 6, y = 5;
  r.map_point(x, y);
  EXPECT_NEAR(x, 5, 1e-5);
  EXPECT_NEAR(y, 6, 1e-5);
}

}  // namespace
}  // namespace quillframe_core::paint
