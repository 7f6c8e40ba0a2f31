/*
 * Checks the product's Lettering. Every shared() call returns the same face and glyph cache, and
 * that cache is separate from the framework tooltip's. draw positions text by its measured width,
 * and empty text leaves the pixmap untouched.
 */
#include "brontalune/src/lettering.h"

#include <gtest/gtest.h>

#include <sstream>

#include "quillframe/lettering.h"

namespace brontalune::lettering {
namespace {

using quillframe_core::paint::Color;
using quillframe_core::paint::Pixmap;
using quillframe_core::paint::Transform;

Pixmap blank() {
  // Each call gives a fresh opaque black 400×60 pixmap, so two blanks compare equal until drawn
  // on. The code dereferences create's result without checking it.
  auto p = Pixmap::create(400, 60);
  p->fill({0, 0, 0, 255});
  return std::move(*p);
}
// Compares raw bytes, assuming that both pixmaps have the same size.
bool same(const Pixmap& a, const Pixmap& b) { return std::equal(a.data().begin(), a.data().end(), b.data().begin()); }
constexpr Color kWhite{1, 1, 1, 1};

TEST(Lettering, SharedByEveryProductWidgetOfTheThreadButNotTheFramework) {
  const Lettering a = Lettering::shared(), b = Lettering::shared();
  EXPECT_EQ(a.face, b.face);
  EXPECT_EQ(a.text, b.text);
  EXPECT_NE(a.text, quillframe::tooltip::Lettering::shared().text) << "the framework keeps its own cache";
  auto px = blank();
  a.draw(px, "Qz", kWhite, Transform::identity(), 10, 30, 0, 9.5f);
  // b draws the same two glyphs in the opposite order. An unchanged cache count means that b found
  // a's entries.
  const std::size_t cached = b.text->borrow()->cached_glyphs();
  b.draw(px, "zQ", kWhite, Transform::identity(), 10, 50, 0, 9.5f);
  EXPECT_EQ(b.text->borrow()->cached_glyphs(), cached) << "a glyph drawn by one is a hit for the other";
  std::ostringstream os;
  os << a;
  EXPECT_EQ(os.str(), "Lettering");
}

TEST(Lettering, AlignmentPlacesTheTextByItsMeasuredWidth) {
  const Lettering l = Lettering::shared();
  for (float zoom : {1.0f, 1.5f}) {
    const Transform t = Transform::from_scale(zoom, zoom);
    const float w = l.text->borrow_mut()->width(*l.face, "EDIT B", 8, zoom);
    ASSERT_GT(w, 10);
    for (float align : {0.5f, 1.0f}) {
      auto aligned = blank(), left = blank();
      l.draw(aligned, "EDIT B", kWhite, t, 150, 30, align, 8);
      // For any alignment a, drawing at x with alignment a must produce the same pixels as
      // left-aligned drawing at x − a·w, where w is the width measured at that zoom.
      l.draw(left, "EDIT B", kWhite, t, 150 - align * w, 30, 0, 8);
      EXPECT_TRUE(same(aligned, left)) << align << " at zoom " << zoom;
    }
    // With align 1 the ink ends at x.
    auto right = blank();
    l.draw(right, "EDIT B", kWhite, t, 150, 30, 1, 8);
    std::uint32_t last = 0;
    for (std::uint32_t y = 0; y < right.height(); ++y)
      for (std::uint32_t x = 0; x < right.width(); ++x)
        if (right.pixel(x, y).r > 0) last = std::max(last, x);
    // x is in logical units and the transform scales it, so the ink must end near 150·zoom. At
    // zoom 1.5 that is 225, allowing 222..226.
    EXPECT_LE(static_cast<float>(last), 150 * zoom + 1);
    EXPECT_GE(static_cast<float>(last), 150 * zoom - 3);
  }
}

TEST(Lettering, EmptyTextDrawsNothing) {
  const Lettering l = Lettering::shared();
  auto px = blank();
  l.draw(px, "", kWhite, Transform::identity(), 10, 30, 0.5f, 8);
  EXPECT_TRUE(same(px, blank()));
  EXPECT_EQ(l.text->borrow_mut()->width(*l.face, "", 8, 1), 0);
}

}  // namespace
}  // namespace brontalune::lettering
