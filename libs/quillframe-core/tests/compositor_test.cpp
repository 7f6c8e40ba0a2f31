/*
 * Tests the compositor's damage tracking and drawing on small layouts. Fixture builds a Layout
 * from controls and page groups it owns. Solid and Panel are a widget and an overlay that fill one
 * colour, and Black gives an all-black faceplate of the layout's size at any scale. settle renders
 * once so that a test starts with no damage. The tests then damage areas, change overlays, badges
 * or pages, and check the damage list or the rendered pixels.
 */
#include "quillframe-core/compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "png_writer.h"
#include "quillframe-core/image_store.h"

namespace quillframe_core::compositor {
namespace {

using geom::IRect;
using geom::Rect;
using layout::Control;
using layout::ControlKind;
using paint::Color;
using paint::Pixmap;
using paint::PremultipliedRgba8;
using widget::WidgetState;

// Both are opaque, so their premultiplied and straight values agree.
constexpr PremultipliedRgba8 kBlack{0, 0, 0, 255};
constexpr PremultipliedRgba8 kWhite{255, 255, 255, 255};

// Fills its control's rectangle with one colour.
class Solid : public widget::Widget {
 public:
  explicit Solid(Color c, bool own_dim = false) : colour_(c), own_dim_(own_dim) {}
  void draw(Pixmap& target, const Rect& rect, const paint::Transform& t, const WidgetState&) override {
    paint::fill_rect(target, rect, paint::Paint::solid(colour_), t);
  }
  // true means the widget dims itself; the dimming test expects such a widget drawn at full white.
  bool draws_dimmed() const override { return own_dim_; }

 private:
  Color colour_;
  bool own_dim_;
};

class Panel : public Overlay {
 public:
  // The default colour is opaque green, the (0, 255, 0) that the layering test finds under its
  // overlay.
  Panel(Rect r, std::optional<Rect> opaque, Color c = {0, 1, 0, 1}) : rect_(r), opaque_(opaque), colour_(c) {}
  Rect rect() const override { return rect_; }
  void draw(Pixmap& target, const paint::Transform& t) override {
    paint::fill_rect(target, rect_, paint::Paint::solid(colour_), t);
  }
  std::optional<Rect> opaque() const override { return opaque_; }

 private:
  Rect rect_;
  std::optional<Rect> opaque_;
  Color colour_;
};

// A black faceplate of the layout's size at any scale.
class Black : public raster::RasterSource {
 public:
  explicit Black(geom::Size s) : size_(s) {}
  geom::Size size() const override { return size_; }
  const Pixmap& faceplate(float scale) override {
    const auto w = static_cast<std::uint32_t>(std::max(1.0f, std::round(size_.w * scale)));
    const auto h = static_cast<std::uint32_t>(std::max(1.0f, std::round(size_.h * scale)));
    // The map is rebuilt only when the pixel size for the scale changes, so repeated renders reuse
    // it.
    if (!pixmap_ || pixmap_->width() != w || pixmap_->height() != h) {
      pixmap_ = Pixmap::create(w, h);
      pixmap_->fill(kBlack);
    }
    return *pixmap_;
  }

 private:
  geom::Size size_;
  std::optional<Pixmap> pixmap_;
};

// n widgets, white by default, one for each control in order.
std::vector<std::unique_ptr<widget::Widget>> solids(std::size_t n, Color c = {1, 1, 1, 1}) {
  std::vector<std::unique_ptr<widget::Widget>> w;
  for (std::size_t i = 0; i < n; ++i) w.push_back(std::make_unique<Solid>(c));
  return w;
}

struct Fixture {
  std::vector<Control> controls;
  std::vector<layout::PageGroup> groups;
  layout::Layout layout;
  Fixture(geom::Size size, std::vector<Control> cs, std::vector<layout::PageGroup> gs = {})
      : controls(std::move(cs)), groups(std::move(gs)), layout{controls, groups, size} {
    // Each id is the control's index; layout is built again from the numbered controls.
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i].id = static_cast<layout::ControlId>(i);
    layout = {controls, groups, size};
  }
};

Control control(Rect r, std::optional<layout::PageRef> page = std::nullopt) {
  Control c;
  c.rect = r;
  c.name = "c";
  c.kind = ControlKind::Knob;
  c.page = page;
  return c;
}

// Renders once so the damage list is empty.
void settle(Compositor& c, const layout::Layout& l) {
  // render needs a target of exactly frame_size and one state per control.
  auto target = Pixmap::create(c.frame_size().first, c.frame_size().second).value();
  Black face(l.size);
  std::vector<WidgetState> states(l.controls.size());
  c.render(target, face, states);
  // An ASSERT in a void helper returns only from the helper; the calling test carries on.
  ASSERT_TRUE(c.damage_list().empty());
}

TEST(Compositor, StartsAndRescalesWithTheWholeFrameDamaged) {
  Fixture f({1120, 570}, {});
  Compositor c(f.layout);
  EXPECT_EQ(c.frame_size(), (std::pair<std::uint32_t, std::uint32_t>{1120, 570}));
  EXPECT_EQ(c.scale(), 1.0f);
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 1120, 570}}));
  settle(c, f.layout);
  c.set_scale(1.25f);
  // 1120 x 1.25 = 1400 and 570 x 1.25 = 712.5, which the test expects as 713.
  EXPECT_EQ(c.frame_size(), (std::pair<std::uint32_t, std::uint32_t>{1400, 713}));
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 1400, 713}}));

  Fixture tiny({0.2f, 0.2f}, {});
  // 0.2 logical pixels would round to 0, but the frame is still 1 x 1.
  EXPECT_EQ(Compositor(tiny.layout).frame_size(), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
}

TEST(Compositor, DamageIsClippedAndNeverNested) {
  Fixture f({100, 100}, {});
  Compositor c(f.layout);
  settle(c, f.layout);
  c.damage({-5, -5, 10, 10});
  // Only the part of (-5, -5, 10, 10) that lies on the frame is kept.
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 5, 5}}));
  c.damage({1, 1, 2, 2});  // inside
  c.damage({200, 0, 5, 5});  // off the frame
  c.damage({0, 0, 0, 9});    // empty
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 5, 5}}));
  c.damage({20, 20, 10, 10});
  c.damage({25, 25, 10, 10});  // overlaps: both kept
  EXPECT_EQ(c.damage_list().size(), 3u);
  c.damage({0, 0, 50, 50});  // contains all three
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 50, 50}}));
}

TEST(Compositor, DamageMarkFingerprintsTheListInOrder) {
  Fixture f({100, 100}, {});
  Compositor a(f.layout), b(f.layout);
  settle(a, f.layout);
  settle(b, f.layout);
  EXPECT_EQ(a.damage_mark(), (std::pair<std::size_t, std::uint64_t>{0, 0}));
  a.damage({1, 2, 3, 4});
  // The expected mark of one rectangle is x ^ y << 16 ^ w << 32 ^ h << 48. a and b below hold the
  // same two rectangles in opposite order, and their marks must differ.
  const std::uint64_t one = 1 ^ (2ull << 16) ^ (3ull << 32) ^ (4ull << 48);
  EXPECT_EQ(a.damage_mark(), (std::pair<std::size_t, std::uint64_t>{1, one}));
  a.damage({10, 10, 3, 3});
  b.damage({10, 10, 3, 3});
  b.damage({1, 2, 3, 4});
  EXPECT_EQ(a.damage_mark().first, b.damage_mark().first);
  EXPECT_NE(a.damage_mark().second, b.damage_mark().second);
}

TEST(Compositor, ControlsInsideAnOpaqueOverlayAreNotDamaged) {
  // Control 0 is the opaque rectangle shrunk by one pixel on each side, control 1 starts on its
  // left edge, and control 2 lies well inside it.
  Fixture f({400, 300}, {control({101, 101, 198, 148}), control({100, 120, 10, 10}), control({150, 150, 10, 10})});
  Compositor c = Compositor::with_widgets(f.layout, solids(3));
  c.push_overlay(std::make_unique<Panel>(Rect{100, 100, 200, 150}, Rect{100, 100, 200, 150}));
  settle(c, f.layout);
  c.damage_control(0);  // exactly the shrunk rectangle
  c.damage_control(2);
  EXPECT_TRUE(c.damage_list().empty());
  c.damage_control(1);  // touches x = 100
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{100, 120, 10, 10}}));

  // An opaque area 2 pixels wide hides nothing.
  c.set_overlays({});
  // Shrunk by one pixel on each side, 149 to 151 leaves no width, so control 2 is still damaged.
  c.set_top(std::make_unique<Panel>(Rect{149, 100, 2, 150}, Rect{149, 100, 2, 150}));
  settle(c, f.layout);
  c.damage_control(2);
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{150, 150, 10, 10}}));
}

TEST(Compositor, OverlaysDamageTheirAreaWhenTheyComeAndGo) {
  Fixture f({100, 100}, {});
  Compositor c(f.layout);
  settle(c, f.layout);
  c.pop_overlay();  // nothing to pop
  EXPECT_TRUE(c.damage_list().empty());
  c.push_overlay(std::make_unique<Panel>(Rect{10, 10, 5, 5}, std::nullopt));
  settle(c, f.layout);
  c.pop_overlay();
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{10, 10, 5, 5}}));
  settle(c, f.layout);
  c.set_top(std::make_unique<Panel>(Rect{0, 0, 2, 2}, std::nullopt));
  // Replacing the top damages the old area and the new one; the 2.5 width is expected as 3 pixels.
  c.set_top(std::make_unique<Panel>(Rect{50, 50, 2.5f, 2}, std::nullopt));
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{0, 0, 2, 2}, {50, 50, 3, 2}}));
}

TEST(Compositor, TheBadgeDamagesOnlyWhenItChanges) {
  Fixture f({1120, 570}, {});
  Compositor c(f.layout);
  settle(c, f.layout);
  // Clearing a badge that is not shown damages nothing.
  c.set_badge(std::nullopt);
  EXPECT_TRUE(c.damage_list().empty());
  c.set_badge("v0.1.7");  // six characters: 6 + 23 x 1.5 = 40.5 wide
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{4, 552, 41, 14}}));
  settle(c, f.layout);
  c.set_badge("v0.1.7");
  EXPECT_TRUE(c.damage_list().empty());
  c.set_badge("");
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{4, 552, 41, 14}}));  // the new box lies inside the old
}

TEST(Compositor, ShowingPagesDamagesTheRegion) {
  const std::vector<raster::EmbeddedPngs> pages(2, raster::EmbeddedPngs{std::span<const raster::EmbeddedSource>(), {40, 10}});
  // The region's 20.5 width reaches x = 40.5, past the 40-pixel frame.
  Fixture f({40, 10}, {}, {{"pages", pages, {20, 0, 20.5f, 10}}});
  Compositor c(f.layout);
  settle(c, f.layout);
  // Page 0 is already shown, so showing it again damages nothing.
  c.show_page(0, 0);
  EXPECT_TRUE(c.damage_list().empty());
  c.show_page(0, 1);
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{20, 0, 20, 10}}));  // clipped to the frame
  EXPECT_EQ(c.shown(), std::vector<std::uint16_t>{1});
  // This group has pages 0 and 1; page 2 stops the program with the group's name in the message.
  EXPECT_DEATH(c.show_page(0, 2), "page group pages has no page 2");
}

TEST(Compositor, RenderRepaintsOnlyTheDamageAndReportsIt) {
  Fixture f({20, 20}, {control({0, 0, 20, 20})});
  Compositor c = Compositor::with_widgets(f.layout, solids(1));
  Black face(f.layout.size);
  std::vector<WidgetState> states(1);
  auto target = Pixmap::create(20, 20).value();
  EXPECT_EQ(c.render(target, face, states), (std::vector<IRect>{{0, 0, 20, 20}}));
  // No render here produces this colour, so an untouched pixel is easy to spot.
  const PremultipliedRgba8 sentinel{1, 2, 3, 4};
  target.fill(sentinel);

  // Nothing damaged: nothing drawn, nothing reported.
  EXPECT_TRUE(c.render(target, face, states).empty());
  EXPECT_EQ(target.pixel(5, 5), sentinel);

  c.damage({0, 10, 5, 5});  // on the left edge: no left margin
  EXPECT_EQ(c.render(target, face, states), (std::vector<IRect>{{0, 10, 5, 5}}));
  // Only the damaged 5 x 5 block turns white; every other pixel keeps the sentinel.
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) {
      const bool inside = x < 5 && y >= 10 && y < 15;
      EXPECT_EQ(target.pixel(x, y), inside ? kWhite : sentinel) << x << "," << y;
    }

  auto wrong = Pixmap::create(20, 21).value();
  // The message is a regular expression, so its parentheses are escaped.
  EXPECT_DEATH(c.render(wrong, face, states), "render target must match Compositor::frame_size\\(\\)");
  std::vector<WidgetState> none;
  // An empty state list for a layout with one control.
  EXPECT_DEATH(c.render(target, face, none), "one state per control");
}

TEST(Compositor, DimmedWidgetsShowAtFortyPercentUnlessTheyDimThemselves) {
  Fixture f({4, 2}, {control({0, 0, 2, 2}), control({2, 0, 2, 2})});
  std::vector<std::unique_ptr<widget::Widget>> w;
  w.push_back(std::make_unique<Solid>(Color{1, 1, 1, 1}));
  w.push_back(std::make_unique<Solid>(Color{1, 1, 1, 1}, true));
  Compositor c = Compositor::with_widgets(f.layout, std::move(w));
  Black face(f.layout.size);
  std::vector<WidgetState> states(2);
  // Both controls are dimmed, but only the first leaves the dimming to the compositor.
  states[0].dimmed = states[1].dimmed = true;
  auto target = Pixmap::create(4, 2).value();
  c.render(target, face, states);
  EXPECT_EQ(target.pixel(1, 1), (PremultipliedRgba8{102, 102, 102, 255}));  // (255 x 102 + 0 x 154 + 128) >> 8
  EXPECT_EQ(target.pixel(2, 1), kWhite);
}

TEST(Compositor, DamageUnderAnOverlayIsMergedIntoOneRectangle) {
  Fixture f({200, 200}, {});
  Compositor c(f.layout);
  c.push_overlay(std::make_unique<Panel>(Rect{0, 0, 100, 100}, std::nullopt));
  settle(c, f.layout);
  c.damage({10, 10, 5, 5});
  // A single damaged rectangle under the overlay stays as it is.
  c.prepare();
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{10, 10, 5, 5}}));
  c.damage({50, 50, 5, 5});
  c.damage({150, 150, 5, 5});  // outside the overlay: kept apart
  c.prepare();
  // The two rectangles under the overlay merge into their bounding box, 10 to 55 on each axis; the
  // one outside the overlay comes first.
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{150, 150, 5, 5}, {10, 10, 45, 45}}));
}

TEST(Compositor, LayersDrawInOrderWithPageCropsOverTheFaceplate) {
  // Solid page images at scale 1 and at the page's size: red for page 0, blue for page 1.
  const auto red = testing::solid_png(40, 10, 255, 0, 0);
  const auto blue = testing::solid_png(40, 10, 0, 0, 255);
  const raster::EmbeddedSource red_src[] = {{1, red}};
  const raster::EmbeddedSource blue_src[] = {{1, blue}};
  const std::vector<raster::EmbeddedPngs> pages = {{std::span<const raster::EmbeddedSource>(red_src), {40, 10}},
                                                   {std::span<const raster::EmbeddedSource>(blue_src), {40, 10}}};
  // A widget on page 1 at the region's right end, and an overlay over x 0..4.
  Fixture f({40, 10}, {control({36, 0, 4, 10}, layout::PageRef{0, 1})}, {{"pages", pages, {20, 0, 20, 10}}});
  Compositor c = Compositor::with_widgets(f.layout, solids(1));
  c.set_top(std::make_unique<Panel>(Rect{0, 0, 4, 10}, std::nullopt));
  Black face(f.layout.size);
  std::vector<WidgetState> states(1);
  auto target = Pixmap::create(40, 10).value();
  c.render(target, face, states);
  EXPECT_EQ(target.pixel(2, 5), (PremultipliedRgba8{0, 255, 0, 255}));  // the overlay
  EXPECT_EQ(target.pixel(10, 5), kBlack);                              // the faceplate
  // x 25 lies in the page region, which shows page 0 (red) until another page is shown.
  EXPECT_EQ(target.pixel(25, 5), (PremultipliedRgba8{255, 0, 0, 255}));
  EXPECT_EQ(target.pixel(38, 5), (PremultipliedRgba8{255, 0, 0, 255}));  // the widget's page is hidden
  // will_draw is false while the control's page is hidden.
  EXPECT_FALSE(c.will_draw(0));

  c.show_page(0, 1);
  EXPECT_TRUE(c.will_draw(0));
  c.render(target, face, states);
  EXPECT_EQ(target.pixel(25, 5), (PremultipliedRgba8{0, 0, 255, 255}));
  EXPECT_EQ(target.pixel(38, 5), kWhite);
  EXPECT_EQ(target.pixel(10, 5), kBlack);
}

TEST(Compositor, APageCutFromASubstituteIsRecutWhenItsImageArrives) {
  // No bytes have been provided for this name yet, so the page is cut from the placeholder.
  const raster::NamedSource named[] = {{1, "compositor-test-page"}};
  const std::vector<raster::EmbeddedPngs> pages = {{std::span<const raster::NamedSource>(named), {40, 10}}};
  Fixture f({40, 10}, {}, {{"pages", pages, {20, 0, 20, 10}}});
  Compositor c(f.layout);
  Black face(f.layout.size);
  std::vector<WidgetState> states;
  auto target = Pixmap::create(40, 10).value();
  c.render(target, face, states);
  EXPECT_EQ(target.pixel(25, 5), (PremultipliedRgba8{32, 32, 36, 255}));  // the placeholder
  // Until the image arrives, prepare finds nothing to redraw.
  c.prepare();
  EXPECT_TRUE(c.damage_list().empty());

  // Once the bytes are in the image store, the next prepare damages the page region, and the
  // render recuts the page from the real image.
  assets::provide("compositor-test-page", testing::solid_png(40, 10, 0, 0, 255));
  c.prepare();
  EXPECT_EQ(c.damage_list(), (std::vector<IRect>{{20, 0, 20, 10}}));
  c.render(target, face, states);
  EXPECT_EQ(target.pixel(25, 5), (PremultipliedRgba8{0, 0, 255, 255}));
}

TEST(CompositorDeath, ConstructionNeedsOneWidgetPerControl) {
  Fixture f({10, 10}, {control({0, 0, 1, 1})});
  // Two widgets for one control stop the program.
  EXPECT_DEATH(Compositor::with_widgets(f.layout, solids(2)), "one widget per control is required");
}

}  // namespace
}  // namespace quillframe_core::compositor
