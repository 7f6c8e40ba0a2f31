#include <gtest/gtest.h>

#include <string>

#include "quillframe-core/geometry.h"
#include "snapshot.h"

namespace brontalune::snapshot {
namespace {

using quillframe_core::layout::Control;
using Tag = quillframe_core::layout::ControlKind::Tag;

bool shown(const Control& c, const std::vector<std::uint16_t>& pages) {
  return !c.page || (c.page->group < pages.size() && pages[c.page->group] == c.page->page);
}

bool has_factory(const quillframe::editor::EditorState& s, std::uint16_t id) {
  for (const auto& [control, f] : s.widgets())
    if (control == id) return true;
  return false;
}

// Controls that by design paint nothing at rest: a command key shows only a
// hover or press highlight over its printed face, the gain-reduction bar
// only while the limiter works, and a canvas nothing until the product gives
// it a widget.
bool paints_at_rest(const quillframe::editor::EditorState& s, const Control& c) {
  if (c.kind.tag == Tag::Action || c.name == "gain_reduction") return false;
  return c.kind.tag != Tag::Canvas || has_factory(s, c.id);
}

std::size_t differing(const quillframe_core::paint::Pixmap& a, const quillframe_core::paint::Pixmap& b,
                      const quillframe_core::geom::IRect& r) {
  std::size_t n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

constexpr quillframe_core::paint::PremultipliedRgba8 kPlaceholder{32, 32, 36, 255};

std::size_t placeholder_pixels(const quillframe_core::paint::Pixmap& p, const quillframe_core::geom::IRect& r) {
  std::size_t n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += p.pixel(x, y) == kPlaceholder;
  return n;
}

struct Case {
  float zoom;
  std::uint16_t fx, osc;
};

// Every control is drawn over real artwork: its region differs from the
// plain faceplate, and neither the controls nor the faceplate show the
// placeholder of a missing image.
TEST(Snapshot, EveryControlIsDrawnOverTheArtwork) {
  const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 2, 0}, {1.5f, 3, 1}};
  for (const Case& k : cases) {
    auto state = default_state();
    state.show_page(0, k.fx);
    state.show_page(1, k.osc);
    const auto pic = picture(state, k.zoom);
    const auto base = plain(state, k.zoom);
    ASSERT_EQ(pic.width(), base.width());
    const std::string where = "zoom " + std::to_string(k.zoom) + " fx " + std::to_string(k.fx) + " osc " +
                              std::to_string(k.osc);
    for (const Control& c : state.layout().controls) {
      if (!shown(c, state.pages())) continue;
      const auto r = c.rect.to_physical(k.zoom);
      if (paints_at_rest(state, c)) {
        EXPECT_GT(differing(pic, base, r), 0u) << c.name << " at " << where;
      }
      EXPECT_EQ(placeholder_pixels(pic, r), 0u) << c.name << " at " << where;
    }
    const quillframe_core::geom::IRect all{0, 0, static_cast<int>(pic.width()), static_cast<int>(pic.height())};
    EXPECT_EQ(placeholder_pixels(base, all), 0u) << where;
  }
}

TEST(Snapshot, PictureHasTheZoomedFrameSize) {
  auto state = default_state();
  EXPECT_EQ(picture(state, 1).width(), 1120u);
  const auto p = picture(state, 1.25f);
  EXPECT_EQ(p.width(), 1400u);
  EXPECT_EQ(p.height(), 713u);
}

}  // namespace
}  // namespace brontalune::snapshot
