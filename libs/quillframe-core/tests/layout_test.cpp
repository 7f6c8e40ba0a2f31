/*
 * Tests the faceplate layout: parsing and comparing control kinds, page visibility, topmost
 * half-open hit testing that skips display controls, ordered radio and tab lookups, page-group and
 * index lookups, and equality. A constant layout also proves that controls, kinds and layouts can
 * be built and compared at compile time.
 */
#include "quillframe-core/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillframe_core::layout {
namespace {

using geom::Rect;

TEST(ControlKind, ParseAcceptsOnlyTheElevenPlainNames) {
  EXPECT_EQ(ControlKind::parse("knob"), ControlKind(ControlKind::Knob));
  EXPECT_EQ(ControlKind::parse("canvas"), ControlKind(ControlKind::Canvas));
  // Parsing is sensitive to case and spaces, and radio and tab are refused as plain names; those
  // kinds come only from radio() and tab(), which take a group and a position.
  for (const char* bad : {"Knob", " knob", "radio", "tab", ""}) EXPECT_EQ(ControlKind::parse(bad), std::nullopt) << bad;
}

TEST(ControlKind, RadioAndTabCompareGroupAndPosition) {
  EXPECT_EQ(ControlKind::radio("wave", 1), ControlKind::radio("wave", 1));
  EXPECT_NE(ControlKind::radio("wave", 1), ControlKind::radio("wave", 2));
  EXPECT_NE(ControlKind::radio("wave", 1), ControlKind::radio("mode", 1));
  // A radio and a tab with the same group and position still compare unequal.
  EXPECT_NE(ControlKind::radio("p", 0), ControlKind::tab("p", 0));
  EXPECT_NE(ControlKind(ControlKind::Knob), ControlKind(ControlKind::Fader));
}

// Products declare their faceplate as constant data.
constexpr raster::Skin kSkin{"knob", {}, 270, 360};
constexpr Control kStatic[] = {
    {Rect{0, 0, 10, 10}, "a", &kSkin, ControlKind::Knob, 0, std::nullopt},
    {Rect{10, 0, 10, 10}, "b", nullptr, ControlKind::tab("fx", 1), 1, PageRef{0, 1}},
};
constexpr Layout kStaticLayout{kStatic, {}, {20, 10}};
// This compiles only if building a Layout and comparing ControlKind values work in constant
// expressions.
static_assert(kStaticLayout.controls[1].kind == ControlKind::tab("fx", 1));

TEST(Layout, PageVisibility) {
  Control c{};
  c.page = PageRef{1, 0};
  // PageRef holds a group and then a page. The shown list gives each group's page by index, and a
  // group past the end of the list shows page 0. So group 1 page 0 is shown with an empty list but
  // not with {0, 1}, where group 1 shows page 1.
  EXPECT_TRUE(is_shown(c, {}));
  const std::vector<std::uint16_t> shown{0, 1};
  EXPECT_FALSE(is_shown(c, shown));
  c.page = PageRef{1, 2};
  EXPECT_FALSE(is_shown(c, {}));
  c.page = PageRef{1, 1};
  EXPECT_TRUE(is_shown(c, shown));
  c.page.reset();
  // A control with no page ignores the list.
  EXPECT_TRUE(is_shown(c, shown));
}

class LayoutFixture : public ::testing::Test {
 protected:
  const PageGroup groups_[2] = {{"osc", {}, {}}, {"fx", {}, {}}};
  const std::vector<Control> controls_{
      {Rect{0, 0, 50, 50}, "knob", nullptr, ControlKind::Knob, 0, std::nullopt},
      {Rect{20, 20, 50, 50}, "over", nullptr, ControlKind::Fader, 1, std::nullopt},
      {Rect{0, 0, 100, 100}, "meter", nullptr, ControlKind::Meter, 2, std::nullopt},
      {Rect{200, 0, 10, 10}, "r_b", nullptr, ControlKind::radio("w", 1), 3, std::nullopt},
      {Rect{210, 0, 10, 10}, "r_a", nullptr, ControlKind::radio("w", 0), 4, std::nullopt},
      {Rect{220, 0, 10, 10}, "r_b2", nullptr, ControlKind::radio("w", 1), 5, std::nullopt},
      {Rect{300, 0, 10, 10}, "fx1", nullptr, ControlKind::tab("fx", 1), 6, std::nullopt},
      {Rect{310, 0, 10, 10}, "fx0", nullptr, ControlKind::tab("fx", 0), 7, std::nullopt},
      {Rect{400, 0, 10, 10}, "paged", nullptr, ControlKind::Knob, 8, PageRef{1, 1}},
  };
  // The meter at index 2 covers controls 0 and 1, and control 8 sits on page 1 of group 1, fx.
  const Layout layout_{controls_, groups_, {1120, 570}};
};

TEST_F(LayoutFixture, HitTestIsHalfOpenTopmostAndSkipsDisplays) {
  EXPECT_EQ(layout_.hit_test_shown({}, 10, 10), 0);   // under the meter
  EXPECT_EQ(layout_.hit_test_shown({}, 20, 20), 1);   // the later control wins
  EXPECT_EQ(layout_.hit_test_shown({}, 0, 0), 0);     // left/top edges inside
  EXPECT_EQ(layout_.hit_test_shown({}, 70, 30), std::nullopt);  // right edge of "over" outside
  EXPECT_EQ(layout_.hit_test_shown({}, 60, 70), std::nullopt);  // bottom edge outside
  EXPECT_EQ(layout_.hit_test_shown({}, 405, 5), std::nullopt);  // page (1,1) hidden by default
  const std::vector<std::uint16_t> shown{0, 1};
  EXPECT_EQ(layout_.hit_test_shown(shown, 405, 5), 8);
}

TEST_F(LayoutFixture, RadioGroupsAndTabsSortStably) {
  const auto radio = layout_.radio_group("w");
  ASSERT_EQ(radio.size(), 3u);
  // Members are ordered by position; r_b and r_b2 tie at 1 and keep their declaration order.
  EXPECT_EQ(radio[0]->name, "r_a");
  EXPECT_EQ(radio[1]->name, "r_b");
  EXPECT_EQ(radio[2]->name, "r_b2");
  EXPECT_TRUE(layout_.radio_group("none").empty());
  const auto tabs = layout_.tabs(1);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0]->name, "fx0");
  // Group 0, osc, has no tabs, and group 2 does not exist; both give empty lists.
  EXPECT_TRUE(layout_.tabs(0).empty());
  EXPECT_TRUE(layout_.tabs(2).empty());
}

TEST_F(LayoutFixture, PageGroupLookupAndControlIndex) {
  EXPECT_EQ(layout_.page_group("fx"), 1);
  EXPECT_EQ(layout_.page_group("FX"), std::nullopt);
  EXPECT_EQ(layout_.control(3).name, "r_b");
  // Index 9 is one past the nine controls, so the lookup aborts instead of returning.
  EXPECT_DEATH((void)layout_.control(9), "out of range");
}

TEST_F(LayoutFixture, EqualityComparesControlsButPageGroupsByIdentity) {
  const std::vector<Control> copy = controls_;
  EXPECT_EQ(layout_, (Layout{copy, groups_, {1120, 570}}));
  const PageGroup other_groups[2] = {{"osc", {}, {}}, {"fx", {}, {}}};
  // Equal contents in a separate PageGroup array still compare unequal because groups compare by
  // address. Controls compare by value, including their position within a kind and their skin
  // pointer.
  EXPECT_FALSE(layout_ == (Layout{copy, other_groups, {1120, 570}}));
  std::vector<Control> moved = controls_;
  moved[4].kind = ControlKind::radio("w", 2);
  EXPECT_FALSE(layout_ == (Layout{moved, groups_, {1120, 570}}));
  const raster::Skin skin{"s", {}, 270, 0};
  std::vector<Control> skinned = controls_;
  skinned[0].skin = &skin;
  EXPECT_FALSE(layout_ == (Layout{skinned, groups_, {1120, 570}}));
}

}  // namespace
}  // namespace quillframe_core::layout
