/*
 * Renders each built-in widget into a fresh pixmap and compares chosen pixels with the widget's
 * colour fields. It also checks the path and frame helpers the widgets use, and that
 * default_widget and widget_for choose the right widget for each control kind and skin. draw
 * starts from an all-zero pixmap with an identity transform over it, so logical and device pixels
 * coincide unless a test passes its own transform. Skinned widgets take their frames from
 * SkinFixture, which embeds solid PNGs at scale 1 and serves them through one SkinCache.
 */
#include "quillframe-core/widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "png_writer.h"
#include "quillframe-core/meter_draw.h"
#include "quillframe-core/scope.h"

namespace quillframe_core::widget {
namespace {

using geom::Rect;
using paint::Pixmap;
using paint::PremultipliedRgba8;
using paint::Transform;

// Widget colour fields are straight Color values while pixmaps hold premultiplied ones, so
// comparisons go through this helper.
PremultipliedRgba8 px(Color c) { return paint::premultiply(c); }

Pixmap draw(Widget& w, std::uint32_t width, std::uint32_t height, const WidgetState& s) {
  auto p = Pixmap::create(width, height).value();
  w.draw(p, {0, 0, static_cast<float>(width), static_cast<float>(height)}, Transform(), s);
  return p;
}

// The pixel at `angle` degrees clockwise from 12 o'clock, `radius` from (cx, cy).
PremultipliedRgba8 at_angle(const Pixmap& p, float cx, float cy, float radius, float angle) {
  // Degrees become radians. Sine gives the x offset and minus cosine the y offset, because 0
  // degrees points up and y grows downward; both coordinates are truncated to whole pixels.
  const float a = angle * std::numbers::pi_v<float> / 180;
  return p.pixel(static_cast<std::uint32_t>(cx + radius * std::sin(a)),
                 static_cast<std::uint32_t>(cy - radius * std::cos(a)));
}

TEST(Knob, TheValueArcRunsFromTheOriginToTheValue) {
  Knob k;
  WidgetState s;
  s.origin = 0.5f;
  s.value = 0.25f;  // bipolar: the arc spans -67.5 to 0 degrees
  // The 270-degree sweep runs from -135 to 135, so value 0.25 lies at -135 + 0.25 x 270 = -67.5
  // and origin 0.5 lies at 0.
  const Pixmap p = draw(k, 100, 100, s);
  // Radius 0.88 x 50 = 44, stroke 6 wide.
  EXPECT_EQ(at_angle(p, 50, 50, 44, -40), px(k.accent));
  EXPECT_EQ(at_angle(p, 50, 50, 44, 40), px(k.track));
  // -100 lies outside the value arc but still on the track, while 180 falls in the 90-degree gap
  // the sweep leaves.
  EXPECT_EQ(at_angle(p, 50, 50, 44, -100), px(k.track));
  EXPECT_EQ(at_angle(p, 50, 50, 44, 180), PremultipliedRgba8{});  // the gap at the bottom
  // The pointer at -67.5 degrees, over the cap.
  EXPECT_EQ(at_angle(p, 50, 50, 20, -67.5f), px(k.pointer));
  EXPECT_EQ(at_angle(p, 50, 50, 20, 0), px(k.cap));

  s.value = 0.5f;  // no arc where the value is the origin
  EXPECT_EQ(at_angle(draw(k, 100, 100, s), 50, 50, 44, -10), px(k.track));
  s.value = 1.2f;  // clamped: the arc reaches the end
  s.origin = 0;
  s.pressed = true;
  const Pixmap q = draw(k, 100, 100, s);
  // Clamped to 1, the value sits at 135, so with origin 0 the accent arc covers 130.
  EXPECT_EQ(at_angle(q, 50, 50, 44, 130), px(k.accent));
  EXPECT_EQ(at_angle(q, 50, 50, 20, 135), px(k.accent));  // pressed pointer
  // pressed switches the pointer to the accent colour and the cap to cap_active.
  EXPECT_EQ(at_angle(q, 50, 50, 10, 0), px(k.cap_active));
}

TEST(Knob, ArcChordsAreAboutThreeDevicePixels) {
  const auto count = [](float radius, float sweep, float scale) {
    const auto path = Knob::arc(0, 0, radius, 0, sweep, scale);
    // The first verb is the move to the start, so the remaining verbs count the chords.
    return path ? path->verbs().size() - 1 : 0;
  };
  EXPECT_EQ(count(10, 270, 1), 16u);  // ceil(47.1 / 3)
  // Doubling the scale doubles the device length: 94.2 / 3 rounded up is 32.
  EXPECT_EQ(count(10, 270, 2), 32u);
  // Even a tiny sweep gets 2 chords.
  EXPECT_EQ(count(10, 0.1f, 1), 2u);
  // A 1000 radius at scale 4 gives 512 chords, not the roughly 6283 that length / 3 would ask for.
  EXPECT_EQ(count(1000, 270, 4), 512u);
  const auto p = Knob::arc(10, 10, 5, -90, 90, 1);
  // Going from -90 to 90 on radius 5 around (10, 10), the arc starts at the left point x 5, passes
  // over the top and ends at x 15.
  EXPECT_NEAR(p->points().front().x, 5, 1e-5);  // -90 degrees: left of centre
  EXPECT_NEAR(p->points().back().x, 15, 1e-5);
}

TEST(Fader, LevelFillsBelowTheCapOnly) {
  Fader f;
  WidgetState s;
  // 18 x 62: cap 10.8, travel 51.2.
  s.value = 0;
  // Value 0 puts the cap at the bottom, so column 9 must show no accent at any row.
  const Pixmap low = draw(f, 18, 62, s);
  for (std::uint32_t y = 0; y < 62; ++y) EXPECT_NE(low.pixel(9, y), px(f.accent)) << y;
  EXPECT_EQ(low.pixel(9, 30), px(f.track));
  EXPECT_EQ(low.pixel(1, 53), px(f.cap));  // the cap at y 51.2 .. 62
  // Value 1 puts the cap at the top, 0 to 10.8, and the level fills the track below it.
  s.value = 1;
  const Pixmap high = draw(f, 18, 62, s);
  EXPECT_EQ(high.pixel(9, 30), px(f.accent));
  EXPECT_EQ(high.pixel(1, 8), px(f.cap));
  EXPECT_EQ(high.pixel(9, 5), px(f.grip));  // grip across the cap centre at 5.4
}

TEST(Selector, FewerThanTwoStepsDrawTopAndBottomTicks) {
  Selector sel;
  WidgetState s;
  s.value = 0.5f;
  // Steps 0 and 1 both fall back to ticks at the two ends of travel, where the cap centre sits for
  // values 1 and 0.
  for (std::uint16_t steps : {0, 1}) {
    s.steps = steps;
    const Pixmap p = draw(sel, 40, 200, s);
    // cap 24, travel 176: ticks 2.4 high centred at y 12 and 188, from x 0 to 12.8.
    EXPECT_EQ(p.pixel(4, 11), px(sel.tick)) << steps;
    EXPECT_EQ(p.pixel(4, 188), px(sel.tick)) << steps;
    EXPECT_EQ(p.pixel(4, 60), PremultipliedRgba8{}) << steps;  // no tick between them
  }
}

TEST(Bat, ThreeStepLeverHasAMiddleDot) {
  Bat b;
  WidgetState s;
  s.steps = 3;
  struct Case {
    float value;
    bool up, down;
  };
  for (const Case c : {Case{0.5f, false, false}, Case{0.74f, false, false}, Case{0.75f, true, false},
                       Case{0.1f, false, true}}) {
    // With three steps, 0.5 and 0.74 still show the middle position, a dot at the centre only;
    // 0.75 swings the lever up and 0.1 swings it down.
    s.value = c.value;
    const Pixmap p = draw(b, 40, 40, s);
    EXPECT_EQ(p.pixel(20, 20), px(b.lever)) << c.value;  // the dot or the lever's root
    // Pixels 16 above and 15 below the centre tell whether the lever points up or down.
    EXPECT_EQ(p.pixel(20, 4) == px(b.lever), c.up) << c.value;
    EXPECT_EQ(p.pixel(20, 35) == px(b.lever), c.down) << c.value;
  }
}

TEST(SimpleWidgets, ColoursFollowTheState) {
  Push push;
  WidgetState idle;
  // An idle Push draws nothing, so every byte of the pixmap stays zero.
  const Pixmap nothing = draw(push, 10, 10, idle);
  for (auto byte : nothing.data()) EXPECT_EQ(byte, 0);
  WidgetState hovered;
  hovered.hovered = true;
  EXPECT_EQ(draw(push, 10, 10, hovered).pixel(5, 5), px(push.hover));

  Lamp lamp;
  EXPECT_EQ(draw(lamp, 20, 20, idle).pixel(10, 10), px(lamp.off));
  // Hovering an unlit lamp uses off_active, while value 0.5 lights it.
  EXPECT_EQ(draw(lamp, 20, 20, hovered).pixel(10, 10), px(lamp.off_active));
  WidgetState on;
  on.value = 0.5f;
  EXPECT_EQ(draw(lamp, 20, 20, on).pixel(10, 10), px(lamp.on));
  EXPECT_EQ(draw(lamp, 20, 20, on).pixel(1, 1), PremultipliedRgba8{});  // inset by 2.4

  Tab tab;
  WidgetState selected;
  selected.selected = true;
  EXPECT_EQ(draw(tab, 60, 20, selected).pixel(10, 10), px(tab.body_selected));
  EXPECT_EQ(draw(tab, 60, 20, idle).pixel(10, 10), px(tab.body));
  EXPECT_EQ(draw(tab, 60, 20, on).pixel(52, 10), px(tab.lamp_on));  // lamp square from x 49.2

  Field field;
  auto fp = Pixmap::create(240, 80).value();
  // The field is drawn at scale 4, so logical 60 x 20 fills the 240 x 80 pixmap and device (204,
  // 42) is logical (51, 10.5).
  field.draw(fp, {0, 0, 60, 20}, Transform::from_scale(4, 4), idle);
  EXPECT_EQ(fp.pixel(40, 40), px(field.fill));
  EXPECT_EQ(fp.pixel(204, 42), px(field.arrow));  // on the arrow's left stroke, (49.1, 8.6) to (52, 11.4)
  // The outline covers exactly the outermost device pixel: half a pixel in.
  EXPECT_NE(fp.pixel(0, 40), px(field.fill));
  // Pixel 1 is already fill, so the outline is one device pixel wide even at scale 4.
  EXPECT_EQ(fp.pixel(1, 40), px(field.fill));
}

TEST(Shapes, RoundedRectLimitsItsRadiusAndRefusesEmptyRectangles) {
  // The first path point lies where the top-left corner's curve ends, so its x equals the radius
  // actually used.
  const auto first = [](const Rect& r, float radius) { return rounded_rect(r, radius)->points().front().x; };
  EXPECT_FLOAT_EQ(first({0, 0, 10, 4}, 3), 2);  // half the height
  EXPECT_FLOAT_EQ(first({0, 0, 10, 40}, std::nanf("")), 5);  // NaN: half the width
  // A negative radius becomes 0, giving square corners.
  EXPECT_FLOAT_EQ(first({0, 0, 10, 40}, -2), 0);
  // A zero, NaN or infinite width gives no path at all.
  EXPECT_FALSE(rounded_rect({0, 0, 0, 4}, 1));
  EXPECT_FALSE(rounded_rect({0, 0, std::nanf(""), 4}, 1));
  EXPECT_FALSE(rounded_rect({0, 0, INFINITY, 4}, 1));
}

TEST(Shapes, FilmstripFramesAndKnobRotation) {
  struct Case {
    std::size_t n;
    float value;
    std::size_t frame;
  };
  for (const Case c : {Case{0, 0.7f, 0}, Case{1, 1, 0}, Case{5, 0.5f, 2}, Case{5, 0.6f, 2}, Case{5, 0.65f, 3},
                       Case{5, 1.4f, 4}, Case{5, -1, 0}}) {
    // Each case matches the value clamped to 0..1, times n - 1, rounded: 0.6 x 4 = 2.4 gives 2,
    // 0.65 x 4 = 2.6 gives 3, and 1.4 clamps to frame 4. n of 0 or 1 gives frame 0.
    EXPECT_EQ(filmstrip_frame(c.n, c.value), c.frame) << c.n << " " << c.value;
  }
  // Value 1 with a 270-degree sweep turns 135 degrees clockwise about the centre.
  float x = 10, y = 0;
  // The rotation is about (10, 10), so the point (10, 0), 10 straight above, moves to 135 degrees,
  // where both offsets are 10 x sqrt(0.5).
  knob_rotation(10, 10, 1, 270).map_point(x, y);
  EXPECT_NEAR(x, 10 + 10 * std::sqrt(0.5f), 1e-4);
  EXPECT_NEAR(y, 10 + 10 * std::sqrt(0.5f), 1e-4);
}

// Skins of solid-colour frames.
struct SkinFixture {
  std::vector<std::vector<std::uint8_t>> pngs;
  // frames keeps spans into these vectors, so they must not move or reallocate while the fixture
  // is in use.
  std::vector<std::vector<raster::EmbeddedSource>> sources;
  std::vector<raster::EmbeddedPngs> frames;
  raster::Skin skin;
  raster::SkinCache cache;

  // Each frame (w, h, straight RGBA) at scale 1.
  SkinFixture(std::vector<std::vector<std::uint8_t>> images, std::vector<geom::Size> sizes, float period = 0) {
    pngs = std::move(images);
    for (std::size_t i = 0; i < pngs.size(); ++i) sources.push_back({{1, pngs[i]}});
    // Every source vector is filled before any span is taken, because a later push_back into
    // sources could reallocate and leave earlier spans dangling.
    for (std::size_t i = 0; i < pngs.size(); ++i)
      frames.push_back({std::span<const raster::EmbeddedSource>(sources[i]), sizes[i]});
    skin = {"test", frames, 270, period};
  }
  // Each call returns the cache entry for this one skin object, so all widgets built from the
  // fixture share one raster.
  raster::SharedSkinRaster raster() { return cache.get(skin); }
};

// The premultiplied forms of the four solid, opaque colours the fixtures use: red, green, blue and
// yellow.
constexpr PremultipliedRgba8 kA{255, 0, 0, 255}, kB{0, 255, 0, 255}, kC{0, 0, 255, 255}, kD{255, 255, 0, 255};

TEST(SpriteFader, FourFrameSkinsDrawTheirOwnDimmedCapWithoutTheLitTrack) {
  using testing::solid_png;
  // Frames 0 to 3 act as the track, lit track, cap and dimmed cap, as the pixels below show.
  SkinFixture f({solid_png(10, 40, 255, 0, 0), solid_png(10, 40, 0, 255, 0), solid_png(10, 6, 0, 0, 255),
                 solid_png(10, 6, 255, 255, 0)},
                {{10, 40}, {10, 40}, {10, 6}, {10, 6}});
  SpriteFader fader(f.raster(), false);
  // Four frames with the second constructor argument false make the fader draw its own dimmed
  // look; passing true turns that off.
  EXPECT_TRUE(fader.draws_dimmed());
  EXPECT_FALSE(SpriteFader(f.raster(), true).draws_dimmed());
  WidgetState s;
  s.value = 0.5f;  // cap 6, travel 34: cap top 17, lit track from y 20
  const Pixmap lit = draw(fader, 10, 40, s);
  EXPECT_EQ(lit.pixel(5, 5), kA);
  EXPECT_EQ(lit.pixel(5, 30), kB);
  // y 19 lies inside the cap, which spans 17 to 23.
  EXPECT_EQ(lit.pixel(5, 19), kC);
  s.dimmed = true;
  // When dimmed, the lit track is left out, so y 30 shows the plain track and the cap uses frame
  // 3.
  const Pixmap dim = draw(fader, 10, 40, s);
  EXPECT_EQ(dim.pixel(5, 30), kA);
  EXPECT_EQ(dim.pixel(5, 19), kD);
}

TEST(SpriteFader, ThreeFrameSkinsLeaveDimmingToTheCompositor) {
  using testing::solid_png;
  SkinFixture f({solid_png(10, 40, 255, 0, 0), solid_png(10, 40, 0, 255, 0), solid_png(10, 6, 0, 0, 255)},
                {{10, 40}, {10, 40}, {10, 6}});
  SpriteFader fader(f.raster(), false);
  // Without a fourth frame there is no dimmed cap, so draws_dimmed is false and the dimmed flag
  // leaves the picture as it is when lit.
  EXPECT_FALSE(fader.draws_dimmed());
  WidgetState s;
  s.value = 0.5f;
  s.dimmed = true;
  const Pixmap p = draw(fader, 10, 40, s);
  EXPECT_EQ(p.pixel(5, 30), kB);
  EXPECT_EQ(p.pixel(5, 19), kC);
}

TEST(SpriteTabAndSwitch, FramesFollowSelectionAndValue) {
  using testing::solid_png;
  SkinFixture two({solid_png(8, 8, 255, 0, 0), solid_png(8, 8, 0, 255, 0)}, {{8, 8}, {8, 8}});
  SpriteTab tab(two.raster());
  WidgetState s;
  s.value = 1;
  EXPECT_EQ(draw(tab, 8, 8, s).pixel(4, 4), kA);  // value alone does not light a two-frame tab
  s.selected = true;
  EXPECT_EQ(draw(tab, 8, 8, s).pixel(4, 4), kB);
  SpriteSwitch sw(two.raster());
  s.value = 0.4f;
  // A switch picks its frame from the value: 0.4 shows frame 0 and 0.5 shows frame 1.
  EXPECT_EQ(draw(sw, 8, 8, s).pixel(4, 4), kA);
  s.value = 0.5f;
  EXPECT_EQ(draw(sw, 8, 8, s).pixel(4, 4), kB);

  SkinFixture four({solid_png(8, 8, 255, 0, 0), solid_png(8, 8, 0, 255, 0), solid_png(8, 8, 0, 0, 255),
                    solid_png(8, 8, 255, 255, 0)},
                   {{8, 8}, {8, 8}, {8, 8}, {8, 8}});
  SpriteTab tab4(four.raster());
  s.value = 1;
  EXPECT_EQ(draw(tab4, 8, 8, s).pixel(4, 4), kD);  // lit and selected: frame 3
  s.selected = false;
  // Lit but not selected shows frame 1.
  EXPECT_EQ(draw(tab4, 8, 8, s).pixel(4, 4), kB);
}

TEST(SpriteKnob, TheMovingFrameTurnsOverTheFixedOne) {
  // Frame 0 is transparent but for a marker at the top centre; frame 1 is solid.
  std::vector<std::uint8_t> marker(20 * 20 * 4, 0);
  // A 4 x 4 blue marker at columns 8 to 11 and rows 0 to 3, on an otherwise transparent 20 x 20
  // frame.
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 12; ++x) {
      auto* p = &marker[static_cast<std::size_t>((y * 20 + x) * 4)];
      p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
    }
  SkinFixture f({testing::write_png(20, 20, marker), testing::solid_png(20, 20, 255, 0, 0)}, {{20, 20}, {20, 20}},
                360);
  SpriteKnob knob(f.raster());
  WidgetState s;
  // Value 0.5 is the middle of the sweep, so the marker stays at the top.
  s.value = 0.5f;
  const Pixmap mid = draw(knob, 20, 20, s);
  EXPECT_EQ(mid.pixel(10, 2), kC);
  EXPECT_EQ(mid.pixel(15, 15), kA);
  s.value = 1;  // 135 degrees clockwise: the marker moves to the lower right
  const Pixmap full = draw(knob, 20, 20, s);
  // (10, 2) turned 135 degrees about (10, 10) lands near (15.7, 15.7).
  EXPECT_EQ(full.pixel(10, 2), kA);
  EXPECT_EQ(full.pixel(15, 15), kC);

  // Drawing at scale 2 fetches the frames at that scale: still one marker, twice as large.
  auto big = Pixmap::create(40, 40).value();
  s.value = 0.5f;
  // The rect stays 20 x 20 in logical units, and the scale-2 transform makes it cover the 40 x 40
  // pixmap.
  knob.draw(big, {0, 0, 20, 20}, Transform::from_scale(2, 2), s);
  // Device (20, 4) is logical (10, 2), which is still on the marker.
  EXPECT_EQ(big.pixel(20, 4), kC);
  EXPECT_EQ(big.pixel(30, 30), kA);
}

TEST(WidgetFactory, KindsAndSkinsPickTheirWidgets) {
  using K = layout::ControlKind;
  struct Case {
    K kind;
    bool (*is)(Widget*);
  };
  // A generic lambda that returns a type test for the given pointer type; unary + turns the
  // captureless inner lambda into the plain function pointer that Case stores.
  const auto is = []<class T>(T*) { return +[](Widget* w) { return dynamic_cast<T*>(w) != nullptr; }; };
  const Case plain[] = {
      {K::Knob, is((Knob*)nullptr)},         {K::Fader, is((Fader*)nullptr)},
      {K::Selector, is((Selector*)nullptr)}, {K::Toggle, is((Bat*)nullptr)},
      {K::Button, is((Lamp*)nullptr)},       {K::radio("g", 0), is((Lamp*)nullptr)},
      {K::Dropdown, is((Field*)nullptr)},    {K::Preset, is((Field*)nullptr)},
      {K::Action, is((Push*)nullptr)},       {K::Scope, is((telemetry::Scope*)nullptr)},
      {K::Meter, is((telemetry::Meter*)nullptr)}, {K::Canvas, is((Blank*)nullptr)},
      {K::tab("g", 0), is((Tab*)nullptr)},
  };
  // default_widget picks by kind alone, and a failing case is reported by its tag.
  for (const auto& c : plain) EXPECT_TRUE(c.is(default_widget(c.kind).get())) << int(c.kind.tag);

  using testing::solid_png;
  // Two frames are enough for every skinned widget in the table below.
  SkinFixture f({solid_png(2, 2, 0, 0, 0), solid_png(2, 2, 0, 0, 0)}, {{2, 2}, {2, 2}});
  // With a skin, knobs, faders, toggles, radios and tabs switch to sprite widgets, while Dropdown
  // and Meter keep their plain widgets.
  const Case skinned[] = {
      {K::Knob, is((SpriteKnob*)nullptr)},     {K::Fader, is((SpriteFader*)nullptr)},
      {K::Toggle, is((SpriteSwitch*)nullptr)}, {K::radio("g", 1), is((SpriteSwitch*)nullptr)},
      {K::tab("g", 1), is((SpriteTab*)nullptr)}, {K::Dropdown, is((Field*)nullptr)},
      {K::Meter, is((telemetry::Meter*)nullptr)},
  };
  for (const auto& c : skinned) {
    layout::Control control;
    control.kind = c.kind;
    control.skin = &f.skin;
    EXPECT_TRUE(c.is(widget_for(control, f.cache).get())) << int(c.kind.tag);
  }
  // A skinned Selector becomes a SpriteFader with its selector flag set, using the same raster the
  // fixture's cache holds for the skin.
  layout::Control sel;
  sel.kind = K::Selector;
  sel.skin = &f.skin;
  auto w = widget_for(sel, f.cache);
  ASSERT_TRUE(dynamic_cast<SpriteFader*>(w.get()));
  EXPECT_TRUE(dynamic_cast<SpriteFader*>(w.get())->selector);
  EXPECT_EQ(dynamic_cast<SpriteFader*>(w.get())->raster, f.raster());  // one shared raster per skin
}

}  // namespace
}  // namespace quillframe_core::widget
