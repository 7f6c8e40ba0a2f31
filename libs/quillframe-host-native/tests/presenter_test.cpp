/*
 * Tests the software presenter and the convert_rect helper against a FakeSurface that fills its
 * back buffer with a sentinel word, so each test can count which pixels were written and read
 * which rectangles were presented. Frame paints a gradient whose packed word at any (x, y) can be
 * computed with Frame::word, so a misplaced or mis-converted pixel shows as a wrong value. The
 * fixture builds the presenter over the fake and resizes it to 40x30 first, so each test starts
 * with a fresh buffer that does not hold the last frame.
 */
#include "quillframe-host-native/presenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>


namespace quillframe_host_native::present {
namespace {

// Every back-buffer word starts as this sentinel; the gradient words in these tests have a zero
// top byte, so they never equal it.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A frame whose pixel (x, y) has R = x, G = y, B = x + y, A = 255.
struct Frame {
  Pixmap pixmap;
  Frame(std::uint32_t width, std::uint32_t height) : pixmap(*Pixmap::create(width, height)) {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        pixmap.set_pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                static_cast<std::uint8_t>(x + y), 255});
  }
  const Pixmap& view() const { return pixmap; }
  // Packed 0x00RRGGBB expected for the gradient pixel; for example (7, 5) gives 0x07050C, since B
  // = 7 + 5 = 12.
  static std::uint32_t word(std::uint32_t x, std::uint32_t y) { return x << 16 | y << 8 | ((x + y) & 0xFF); }
};

class FakeSurface final : public Surface {
 public:
  Status resize(std::uint32_t w, std::uint32_t h) override {
    w_ = w;
    h_ = h;
    // A resize behaves like a newly allocated buffer: all words are sentinels and the buffer does
    // not hold the last frame.
    pixels.assign(std::size_t{w} * h, kUntouched);
    holds_last = false;
    return {};
  }
  Result<BackBuffer> buffer() override {
    if (fail) return quillframe_base::err("buffer lost");
    // holds_last tells the presenter whether the buffer still has the previous frame, which
    // decides whether damage alone may be copied.
    return BackBuffer{pixels, w_, h_, holds_last};
  }
  Status present(std::span<const IRect> damage) override {
    presented.assign(damage.begin(), damage.end());
    // After a present the buffer holds that frame, so the next present may copy only damage.
    holds_last = true;
    return {};
  }
  std::size_t touched() const {
    std::size_t n = 0;
    for (auto p : pixels) n += p != kUntouched;
    return n;
  }
  void untouch() { pixels.assign(pixels.size(), kUntouched); }

  std::vector<std::uint32_t> pixels;
  std::vector<IRect> presented;
  bool holds_last = false;
  bool fail = false;

 private:
  std::uint32_t w_ = 0, h_ = 0;
};

struct PresenterTest : ::testing::Test {
  // presenter is declared before surface, so it is built first and the reference to the surface it
  // owns is valid here.
  PresenterTest() : presenter(std::make_unique<FakeSurface>()), surface(static_cast<FakeSurface&>(presenter.surface())) {
    EXPECT_TRUE(presenter.resize(40, 30));
  }
  soft::Presenter presenter;
  FakeSurface& surface;
  Frame frame{40, 30};
};

TEST(ConvertRect, DropsAlphaWithoutUnpremultiplying) {
  auto px = Pixmap::create(1, 1);
  px->set_pixel(0, 0, {200, 100, 50, 128});
  std::uint32_t out = 0;
  convert_rect(*px, {0, 0, 1, 1}, {&out, 1});
  // 200, 100 and 50 become 0xC8, 0x64 and 0x32 unchanged; alpha 128 is dropped and the colour is
  // not divided by it.
  EXPECT_EQ(out, 0xC86432u);
}

TEST(ConvertRectDeath, RectangleOutsideTheFrameStops) {
  Frame f(4, 4);
  std::vector<std::uint32_t> dest(16);
  // x 2 + width 3 reaches column 5, past the 4-pixel width.
  EXPECT_DEATH(convert_rect(f.view(), {2, 2, 3, 1}, dest), "outside the frame");
}

TEST_F(PresenterTest, FirstPresentAndEmptyListCopyTheWholeFrame) {
  // A fresh surface does not hold the last frame, so damage alone is not enough.
  const IRect small{1, 1, 2, 2};
  // The third argument asks for the whole frame and the fourth for a whole-window present; *r
  // reports whether the whole frame was converted.
  auto r = presenter.present(frame.view(), {&small, 1}, false, false);
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(surface.touched(), 40u * 30u);
  EXPECT_EQ(surface.presented, (std::vector<IRect>{{0, 0, 40, 30}}));
  // Row 5, column 7 of the 40-wide buffer.
  EXPECT_EQ(surface.pixels[5 * 40 + 7], Frame::word(7, 5));

  surface.untouch();
  // An empty damage list also means the whole frame.
  r = presenter.present(frame.view(), {}, false, false);
  EXPECT_TRUE(*r);
  EXPECT_EQ(surface.touched(), 40u * 30u);
}

TEST_F(PresenterTest, DamageOnlyConvertsAndPresentsItsRectangles) {
  // A first full present leaves the surface holding the frame, so the next call may copy damage
  // only.
  ASSERT_TRUE(presenter.present(frame.view(), {}, true, false));
  surface.untouch();
  // The zero-width middle rectangle is dropped from the present; the other two convert 25 + 10 =
  // 35 pixels.
  const IRect rects[] = {{10, 10, 5, 5}, {0, 0, 0, 7}, {30, 20, 10, 1}};
  auto r = presenter.present(frame.view(), rects, false, false);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_EQ(surface.touched(), 35u);
  EXPECT_EQ(surface.pixels[12 * 40 + 11], Frame::word(11, 12));
  EXPECT_EQ(surface.presented, (std::vector<IRect>{{10, 10, 5, 5}, {30, 20, 10, 1}}));

  // A whole-window present still converts only the damage.
  surface.untouch();
  // The whole 40x30 window is presented, yet only the 25 damaged pixels are written.
  r = presenter.present(frame.view(), {&rects[0], 1}, false, true);
  EXPECT_FALSE(*r);
  EXPECT_EQ(surface.touched(), 25u);
  EXPECT_EQ(surface.presented, (std::vector<IRect>{{0, 0, 40, 30}}));

  // Requested whole frame.
  surface.untouch();
  r = presenter.present(frame.view(), {&rects[0], 1}, true, false);
  EXPECT_TRUE(*r);
  EXPECT_EQ(surface.touched(), 40u * 30u);
}

TEST_F(PresenterTest, LostBufferIsAnError) {
  // The surface's error comes back unchanged as the present's error.
  surface.fail = true;
  auto r = presenter.present(frame.view(), {}, false, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "buffer lost");
}

TEST(PresenterDeath, ZeroSizeStops) {
  soft::Presenter p(std::make_unique<FakeSurface>());
  EXPECT_DEATH((void)p.resize(0, 10), "empty size");
}

}  // namespace
}  // namespace quillframe_host_native::present
