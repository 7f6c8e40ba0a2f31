/*
 * Checks the PNG decoder against images built in memory with write_png. Every colour type and bit
 * depth must come out as premultiplied RGBA pixels, damaged byte streams must fail with readable
 * error text, and images too wide for a pixmap must be refused. Each test decodes one byte vector
 * and then inspects either the returned image or its error string.
 */
#include "quillframe-core/png.h"

#include <gtest/gtest.h>

#include <string>

#include "png_writer.h"

namespace quillframe_core::png {
namespace {

using paint::PremultipliedRgba8;
using testing::PngSpec;
using testing::write_png;

TEST(PngDecode, RgbaIsPremultipliedIntoThePixmapsChannelOrder) {
  // The first pixel is orange at half alpha. Premultiplied, its channels become 255 x 128 / 255 =
  // 128, 128 x 128 / 255 ≈ 64 and 0, while the opaque second pixel passes through unchanged.
  const auto bytes = write_png(2, 1, {255, 128, 0, 128, /**/ 10, 20, 30, 255});
  auto img = decode(bytes);
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->width(), 2u);
  EXPECT_EQ(img->height(), 1u);
  EXPECT_EQ(img->pixel(0, 0), (PremultipliedRgba8{128, 64, 0, 128}));
  EXPECT_EQ(img->pixel(1, 0), (PremultipliedRgba8{10, 20, 30, 255}));
}

TEST(PngDecode, EveryColourTypeExpandsToRgba) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> png;
    PremultipliedRgba8 first, last;
  };
  const auto spec = [](int type, int depth = 8, bool interlaced = false) {
    PngSpec s;
    s.colour_type = type;
    s.bit_depth = depth;
    s.interlaced = interlaced;
    return s;
  };
  const PngSpec grey = spec(PNG_COLOR_TYPE_GRAY);
  // At 16 bits each sample is a big-endian pair, so 0x1234 must reduce to its high byte 0x12 and
  // 0xFFFF to 255.
  const PngSpec grey16 = spec(PNG_COLOR_TYPE_GRAY, 16);
  const PngSpec rgb = spec(PNG_COLOR_TYPE_RGB, 8, true);
  PngSpec pal = spec(PNG_COLOR_TYPE_PALETTE);
  pal.palette = {{255, 0, 0}, {0, 0, 255}};
  // The tRNS entries give palette index 0 full alpha and index 1 zero alpha, so the blue second
  // pixel premultiplies to all zeros.
  pal.trns = {255, 0};
  // A grey of 255 with alpha 51 premultiplies to 51 in every colour channel.
  const PngSpec grey_alpha = spec(PNG_COLOR_TYPE_GRAY_ALPHA);
  const std::vector<Case> cases = {
      {"grey", write_png(2, 1, {0, 200}, grey), {0, 0, 0, 255}, {200, 200, 200, 255}},
      {"grey 16-bit", write_png(2, 1, {0x12, 0x34, 0xFF, 0xFF}, grey16), {0x12, 0x12, 0x12, 255}, {255, 255, 255, 255}},
      {"interlaced rgb", write_png(2, 1, {1, 2, 3, 4, 5, 6}, rgb), {1, 2, 3, 255}, {4, 5, 6, 255}},
      {"palette with transparency", write_png(2, 1, {0, 1}, pal), {255, 0, 0, 255}, {0, 0, 0, 0}},
      {"grey with alpha", write_png(2, 1, {255, 51, 100, 255}, grey_alpha), {51, 51, 51, 51}, {100, 100, 100, 255}},
  };
  for (const auto& c : cases) {
    auto img = decode(c.png);
    ASSERT_TRUE(img) << c.what << ": " << img.error();
    EXPECT_EQ(img->pixel(0, 0), c.first) << c.what;
    EXPECT_EQ(img->pixel(1, 0), c.last) << c.what;
  }
}

TEST(PngDecode, BrokenDataGivesAClearErrorText) {
  const auto good = testing::solid_png(8, 8, 1, 2, 3);
  // The closing chunk is 12 bytes, so cutting 20 bytes reaches back into the last image data
  // chunk.
  auto truncated = good;
  truncated.resize(good.size() - 20);  // inside the image data
  auto header_only = good;
  header_only.resize(20);  // inside the header chunk
  // The signature is 8 bytes, followed by the header chunk's 4-byte length, 4-byte type and 13
  // data bytes, so that chunk's CRC starts at offset 29.
  auto bad_crc = good;
  bad_crc[29] ^= 0xFF;  // the header chunk's CRC
  auto bad_signature = good;
  bad_signature[1] = 'Q';
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "not a PNG image (bad signature)"},
      {"bad signature", bad_signature, "not a PNG image (bad signature)"},
      {"cut inside the header", header_only, "truncated PNG data"},
      {"cut inside the pixels", truncated, "truncated PNG data"},
      {"header CRC", bad_crc, "CRC error"},
  };
  for (const auto& c : cases) {
    auto img = decode(c.bytes);
    ASSERT_FALSE(img) << c.what;
    // The expected text only has to appear somewhere in the error, so the decoder may add detail
    // around it; an empty vector and a one-byte signature change must both give the signature
    // message.
    EXPECT_NE(img.error().find(c.message), std::string::npos) << c.what << ": " << img.error();
  }
}

TEST(PngDecode, ImagesWiderThanAPixmapAreRefused) {
  // The input is a single fully transparent row 40000 pixels wide, and the error must report the
  // width and height exactly.
  auto img = decode(write_png(40000, 1, std::vector<std::uint8_t>(40000 * 4, 0)));
  ASSERT_FALSE(img);
  EXPECT_EQ(img.error(), "PNG image is too large (40000 x 1)");
}

}  // namespace
}  // namespace quillframe_core::png
