/*
 * Checks the constant faceplate tables (CONTROLS, LAYOUT, PAGES and the skins) against fixed
 * counts, sampled rectangles, page membership and per-scale pixel sizes, so that any edit to those
 * tables shows up here as a mismatch. Every test reads constant data. The one exception is
 * hit_test_shown, which picks among controls that share a rectangle according to the page shown in
 * each group.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "brontalune/src/faceplate.h"

namespace brontalune::faceplate {
namespace {

using Tag = ControlKind::Tag;

// Each id must equal its index in CONTROLS and each name must be unique. The kind tally adds up to
// 115 controls (59+19+8+8+7+6+4+2+1+1).
TEST(Faceplate, KindCountsAndIds) {
  std::map<Tag, int> counts;
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < CONTROLS.size(); ++i) {
    EXPECT_EQ(CONTROLS[i].id, i);
    EXPECT_TRUE(names.insert(CONTROLS[i].name).second) << CONTROLS[i].name;
    ++counts[CONTROLS[i].kind.tag];
  }
  EXPECT_EQ(counts, (std::map<Tag, int>{{Tag::Knob, 59}, {Tag::Button, 19}, {Tag::Fader, 8}, {Tag::Radio, 8},
                                        {Tag::Action, 7}, {Tag::Tab, 6}, {Tag::Canvas, 4}, {Tag::Meter, 2},
                                        {Tag::Scope, 1}, {Tag::Preset, 1}}));
  // Comparing data pointers requires LAYOUT to refer to the CONTROLS array itself, not to a copy
  // of it.
  EXPECT_EQ(LAYOUT.controls.data(), CONTROLS.data());
  EXPECT_EQ(LAYOUT.size, (quillframe_core::geom::Size{1120, 570}));
}

// The samples are spread across the id range. A null skin means that the control has no skin at
// all.
TEST(Faceplate, SampledRowsMatchTheirPlaces) {
  struct Row {
    std::uint16_t id;
    std::string_view name;
    quillframe_core::geom::Rect rect;
    const Skin* skin;
  };
  const Row rows[] = {
      {0, "program", {302, 19, 246, 18}, nullptr},
      {20, "editor", {22, 100, 728, 230}, nullptr},
      {22, "amp_attack", {23, 372, 18, 62}, &skins::FADER_18X62},
      {64, "limiter", {922, 514, 98, 17}, &skins::KEY_98X17},
      {66, "gain_reduction", {1079, 459, 6, 88}, nullptr},
      {99, "osc_1_morph", {792, 178, 52, 52}, &skins::KNOB_52},
      {114, "osc_2_morph_spread", {1060, 188, 32, 32}, &skins::KNOB_32},
  };
  for (const Row& r : rows) {
    const Control& c = LAYOUT.control(r.id);
    EXPECT_EQ(c.name, r.name);
    EXPECT_EQ(c.rect, r.rect) << r.name;
    EXPECT_EQ(c.skin, r.skin) << r.name;
  }
}

TEST(Faceplate, PagesTabsAndRadioGroups) {
  ASSERT_EQ(LAYOUT.page_groups.size(), 2u);
  // Group names resolve through page_group to the FX_GROUP and OSC_GROUP indices used below. The
  // effect group has four pages and the oscillator group two.
  EXPECT_EQ(LAYOUT.page_group("fx"), FX_GROUP);
  EXPECT_EQ(LAYOUT.page_group("osc"), OSC_GROUP);
  EXPECT_EQ(PAGES[0].pages.size(), 4u);
  EXPECT_EQ(PAGES[1].pages.size(), 2u);
  EXPECT_EQ(PAGES[1].region, (quillframe_core::geom::Rect{772, 54, 342, 290}));

  std::vector<std::uint16_t> fx_tabs, osc_tabs;
  // tabs() yields each group's tab controls in page order: 57..60 for the effects and 7, 8 for the
  // oscillators.
  for (const Control* c : LAYOUT.tabs(FX_GROUP)) fx_tabs.push_back(c->id);
  for (const Control* c : LAYOUT.tabs(OSC_GROUP)) osc_tabs.push_back(c->id);
  EXPECT_EQ(fx_tabs, (std::vector<std::uint16_t>{57, 58, 59, 60}));
  EXPECT_EQ(osc_tabs, (std::vector<std::uint16_t>{7, 8}));

  // Each of these four radio groups has exactly two members.
  for (std::string_view g : {"amp_shape", "velocity_curve", "mod_env_shape", "mode"})
    EXPECT_EQ(LAYOUT.radio_group(g).size(), 2u) << g;

  // Pages: 67..92 on the effect pages, 93..114 on the oscillator pages.
  std::map<std::pair<int, int>, int> on_page;
  // The counts are per (group, page). The effect pages hold 8+6+7+5 = 26 controls, which matches
  // ids 67..92. The oscillator pages hold 11+11 = 22, which matches ids 93..114.
  for (const Control& c : CONTROLS)
    if (c.page) ++on_page[{c.page->group, c.page->page}];
  EXPECT_EQ(on_page, (std::map<std::pair<int, int>, int>{
                         {{0, 0}, 8}, {{0, 1}, 6}, {{0, 2}, 7}, {{0, 3}, 5}, {{1, 0}, 11}, {{1, 1}, 11}}));
}

TEST(Faceplate, HitTestOnSharedRectanglesFollowsTheShownPage) {
  // 67, 75, 81 and 88 share one rectangle on the four effect pages.
  const std::uint16_t on_page[] = {67, 75, 81, 88};
  for (std::uint16_t page = 0; page < 4; ++page) {
    // shown holds one current page per group. Only the first entry varies here, while the second
    // group stays on page 0. The same point (530, 490) must resolve to the one control on the
    // shown page.
    const std::uint16_t shown[] = {page, 0};
    EXPECT_EQ(LAYOUT.hit_test_shown(shown, 530, 490), on_page[page]);
  }
  // Showing page 1 of the second group makes (800, 100) resolve to control 104.
  const std::uint16_t osc2[] = {0, 1};
  EXPECT_EQ(LAYOUT.hit_test_shown(osc2, 800, 100), 104);
}

TEST(Faceplate, SkinlessControlsAreTheProductDrawnOnes) {
  std::set<int> skinless;
  for (const Control& c : CONTROLS)
    if (!c.skin) skinless.insert(c.id);
  // The expected skinless controls are ids 0..6, 9..21, 61, 65 and 66, which is 23 in all.
  std::set<int> expected = {61, 65, 66};
  for (int i = 0; i <= 6; ++i) expected.insert(i);
  for (int i = 9; i <= 21; ++i) expected.insert(i);
  EXPECT_EQ(skinless, expected);
}

// Every PNG slot has the logical size times its scale, rounded half up; the
// fader cap (10.8 high) is the one fractional size.
TEST(Faceplate, SkinFramesAndPixelSizes) {
  // ART and ALL are parallel lists: entry s of each must describe the same skin.
  ASSERT_EQ(skins::ART.size(), skins::ALL.size());
  for (std::size_t s = 0; s < skins::ART.size(); ++s) {
    const Skin& skin = *skins::ART[s].skin;
    EXPECT_EQ(&skin, skins::ALL[s]);
    // Every skin sweeps 270. Knobs have a period of 360 and all other skins 0. Faders carry three
    // frames and every other skin two.
    EXPECT_EQ(skin.sweep, 270.0f) << skin.name;
    const bool knob = skin.name.starts_with("knob");
    EXPECT_EQ(skin.period, knob ? 360.0f : 0.0f) << skin.name;
    EXPECT_EQ(skin.frames.size(), skin.name.starts_with("fader") ? 3u : 2u) << skin.name;
    for (std::size_t f = 0; f < skin.frames.size(); ++f) {
      const EmbeddedPngs& frame = skin.frames[f];
      // std::get throws bad_variant_access if a frame holds any other source alternative, which
      // fails the test.
      const auto& slots = std::get<std::span<const EmbeddedSource>>(frame.sources);
      ASSERT_EQ(slots.size(), 3u);
      for (std::size_t k = 0; k < 3; ++k) {
        const PngSize& px = skins::ART[s].frames[f][k];
        EXPECT_EQ(px.scale, slots[k].scale);
        // The rounding is half up. For the fader cap, 10.8 × 2 = 21.6, and floor(22.1) gives 22,
        // which is the value checked at ART[0].frames[2][2].
        EXPECT_EQ(px.w, std::floor(frame.size.w * px.scale + 0.5f)) << skin.name << " frame " << f;
        EXPECT_EQ(px.h, std::floor(frame.size.h * px.scale + 0.5f)) << skin.name << " frame " << f;
      }
    }
  }
  EXPECT_EQ(skins::FADER_18X62.frames[2].size.h, 10.8f);
  EXPECT_EQ(skins::ART[0].frames[2][2].h, 22);
  EXPECT_EQ(FACEPLATE.size, (quillframe_core::geom::Size{1120, 570}));
  // The full plate scales with the same factors: 1120 × 1.5 = 1680 wide at index 1, and 570 × 2 =
  // 1140 high at index 2.
  EXPECT_EQ(FULL_PIXELS[1].w, 1680);
  EXPECT_EQ(FULL_PIXELS[2].h, 1140);
}

}  // namespace
}  // namespace brontalune::faceplate
