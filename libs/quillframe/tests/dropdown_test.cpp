/*
 * Tests the drop-down menu built for a parameter and the field that shows the parameter's current
 * label. A fixture holds an editor state over a 1120 by 570 faceplate with three canvas controls
 * and five parameters, so menus can be opened mid-faceplate, near the bottom and at the right
 * edge. Menus are checked for size, scroll, placement and the rows they list. Picking a row with
 * Enter must write the plain value back through the state as one undoable edit. The field is
 * checked for how a normalised value maps to a label position, and for its drawn colours at two
 * scales.
 */
#include "quillframe/dropdown.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor_fixture.h"
#include "panel_render.h"
#include "quillframe-model/binding_unbound.h"

namespace quillframe::dropdown {
namespace {

using namespace quillframe::test;
using quillframe_core::layout::Control;
using quillframe_core::layout::ControlKind;
using quillframe_core::layout::Layout;
using quillframe_core::widget::WidgetState;
using panel::Reply;

// Forty owned labels, "Choice 1" to "Choice 40". kForty is initialised after this in the same file
// and keeps views into these strings, so they must stay alive for the whole run.
const std::array<std::string, 40> kFortyText = [] {
  std::array<std::string, 40> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = "Choice " + std::to_string(i + 1);
  return out;
}();
const std::array<std::string_view, 40> kForty = [] {
  std::array<std::string_view, 40> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kFortyText[i];
  return out;
}();
// Seven labels, so a stepped parameter over them has rows 0 to 6.
inline constexpr std::array<std::string_view, 7> kOctaves = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};

// A stepped parameter whose positions start below 0.
ParamSpec from_minus_three() {
  // Starts as a stepped parameter with default row 3, then moves its plain range to -3..3 with
  // default 0, so a row is no longer the same number as its value.
  ParamSpec s = ParamSpec::stepped("Shift", kOctaves, 3);
  s.min = -3;
  s.max = 3;
  s.default_value = 0;
  return s.with_id(4);
}

// Indices into kMenuSpecs, in the same order; pCount sizes that table.
enum : ParamIndex { pCutoff, pForty, pSync, pOctave, pShift, pCount };
const std::array<ParamSpec, pCount> kMenuSpecs = {
    continuous("Cutoff", 0, 1, 0.5f, 0),
    ParamSpec::stepped("Forty", kForty, 0).with_id(1),
    ParamSpec::toggle("Sync", false).with_id(2),
    ParamSpec::stepped("Octave", kOctaves, 3).with_id(3),
    from_minus_three(),
};

// Canvases where the menus open: mid-faceplate, 30 px above the bottom, at
// the right edge.
const std::array<Control, 3> kMenuControls = {{
    {{100, 100, 80, 20}, "mid", nullptr, ControlKind::Canvas, 0, std::nullopt},
    {{100, 520, 80, 20}, "low", nullptr, ControlKind::Canvas, 1, std::nullopt},
    {{1090, 100, 30, 20}, "right", nullptr, ControlKind::Canvas, 2, std::nullopt},
}};
const Layout kMenuLayout{kMenuControls, {}, {1120, 570}};

// One Unbound binding per menu control, because the editor state requires exactly one binding per
// control.
std::vector<std::unique_ptr<quillframe_model::binding::Binding>> unbound() {
  std::vector<std::unique_ptr<quillframe_model::binding::Binding>> out;
  for (std::size_t i = 0; i < kMenuControls.size(); ++i)
    out.push_back(std::make_unique<quillframe_model::binding::Unbound>());
  return out;
}

struct MenuTest : ::testing::Test {
  std::shared_ptr<Recorded> rec = std::make_shared<Recorded>();
  editor::EditorState state{kMenuLayout, kMenuSpecs, unbound(), std::make_unique<RecordingLink>(rec)};

  void set(ParamIndex p, float v) { state.edit_once_plain(p, v); }
  // Moves the selection to row, then presses Enter and returns the menu's reply; the menu is moved
  // from and reassigned because with_selected takes it by rvalue.
  Reply pick(list::List& menu, std::size_t row) {
    menu = std::move(menu).with_selected(row);
    return menu.input(key(quillframe_core::input::Key::Enter), state);
  }
};

TEST_F(MenuTest, FortyLabelsShowTwelveRowsWithTheCurrentOneCentred) {
  // Control 0 sits at y 100 with height 20, so the menu opens 2 px below it at 122. Forty 18 px
  // rows are capped at 12 visible rows, 216 px, plus 6 px, giving 222.
  list::List first = menu(state, 0, pForty, 1);
  EXPECT_EQ(first.rect().h, 222);
  EXPECT_EQ(first.rect().y, 122);
  EXPECT_EQ(first.items().size(), 40u);
  EXPECT_EQ(first.selected(), 0u);
  EXPECT_EQ(first.scroll(), 0);

  set(pForty, 39);
  const list::List last = menu(state, 0, pForty, 1);
  EXPECT_EQ(last.selected(), 39u);
  // With the last row current, the list is scrolled to its end: 40 × 18 − 216 = 504.
  EXPECT_EQ(last.scroll(), 40 * 18 - 216);
  set(pForty, 20);
  // A middle row is centred: its top, 20 × 18 = 360, minus half of the 198 px left around one row,
  // 99, gives 261.
  EXPECT_EQ(menu(state, 0, pForty, 1).scroll(), 20 * 18 - (216 - 18) / 2);

  // As wide as the widest text plus 26, at least the control's width.
  const tooltip::Lettering l = tooltip::Lettering::shared();
  float widest = 0;
  // Measured with the same text arguments for every label, so the expected width follows the font
  // actually loaded.
  for (auto s : kForty) widest = std::max(widest, l.text->borrow_mut()->width(*l.face, s, 11, 2));
  EXPECT_FLOAT_EQ(menu(state, 0, pForty, 2).rect().w, std::max(widest + 26, 80.0f));
}

TEST_F(MenuTest, PlacementBelowAboveAndInsideTheFrame) {
  const Size frame{1120, 570};
  struct Case {
    const char* what;
    Rect control;
    std::size_t count;
    float text;
    Rect expected;
  };
  // Rects are x, y, w, h. Height is 18 px per row plus 6, and width is text plus 26, at least the
  // control's width.
  const Case cases[] = {
      {"below", {100, 100, 80, 20}, 3, 20, {100, 122, 80, 60}},
      {"30 above the bottom: more room above, under 4 rows fit below", {100, 520, 80, 20}, 7, 20,
       {100, 520 - 2 - 132, 80, 132}},
      {"a short menu that fits below stays below", {100, 520, 80, 20}, 1, 20, {100, 542, 80, 24}},
      {"at the right edge: moved left", {1090, 100, 30, 20}, 2, 100, {1120 - 2 - 126, 122, 126, 42}},
      {"wider than the frame", {10, 100, 30, 20}, 2, 5000, {2, 122, 1116, 42}},
      {"no items: one row, at least 26 wide", {100, 100, 10, 20}, 0, 0, {100, 122, 26, 24}},
  };
  // Low control: 7 rows need 132 px, so the menu ends 2 px above the control, y = 386; one 24 px
  // row still fits below at 542. Right edge: 126 wide is pulled back to end 2 px inside the frame,
  // x = 992. Text of 5000 is clamped to 1120 − 4 = 1116, starting at x 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(menu_rect(c.control, frame, c.count, c.text), c.expected);
  }
}

TEST_F(MenuTest, ContinuousParameterGivesAnEmptyMenu) {
  // A continuous parameter has no rows: the menu keeps one row's height below the control and
  // selects nothing.
  const list::List m = menu(state, 0, pCutoff, 1);
  EXPECT_TRUE(m.items().empty());
  EXPECT_EQ(m.rect(), (Rect{100, 122, 80, 24}));
  EXPECT_EQ(m.selected(), std::nullopt);
}

TEST_F(MenuTest, ToggleWithoutLabelsOffersOffAndOn) {
  // A toggle with no labels of its own lists Off and On. Picking On closes the menu, sets the
  // value to 1 and leaves exactly one undo step.
  list::List m = menu(state, 0, pSync, 1);
  EXPECT_EQ(m.items(), (std::vector<std::string>{"Off", "On"}));
  EXPECT_EQ(m.selected(), 0u);
  EXPECT_TRUE(is<Reply::Close>(pick(m, 1)));
  EXPECT_EQ(state.model().value(pSync), 1);
  EXPECT_EQ(state.model().undo_stack().done.size(), 1u);
}

TEST_F(MenuTest, RowsMapToTheMinimumPlusTheRow) {
  // Octave: the first row is "-3", the parameter's minimum.
  list::List octave = menu(state, 0, pOctave, 1);
  EXPECT_EQ(octave.items().front(), "-3");
  EXPECT_EQ(octave.selected(), 3u) << "the default, \"0\"";
  pick(octave, 0);
  EXPECT_EQ(state.model().value(pOctave), kMenuSpecs[pOctave].min);
  EXPECT_EQ(kMenuSpecs[pOctave].format(state.model().value(pOctave)), "-3");

  // A parameter whose plain values run -3..+3.
  list::List shift = menu(state, 0, pShift, 1);
  EXPECT_EQ(shift.selected(), 3u) << "0 is the fourth row";
  EXPECT_TRUE(is<Reply::Close>(pick(shift, 0)));
  EXPECT_EQ(state.model().value(pShift), -3);
  pick(shift, 6);
  EXPECT_EQ(state.model().value(pShift), 3);
  EXPECT_EQ(menu(state, 0, pShift, 1).selected(), 6u);
  // A value within half a step of -3 maps to row 0. -3.6 falls outside the range and NaN matches
  // no row, so both give nullopt.
  EXPECT_EQ(row_of_value(kMenuSpecs[pShift], -3.4f), 0u);
  EXPECT_EQ(row_of_value(kMenuSpecs[pShift], -3.6f), std::nullopt);
  EXPECT_EQ(row_of_value(kMenuSpecs[pShift], NAN), std::nullopt);
}

TEST_F(MenuTest, MenuOpensAboveAControlNearTheBottom) {
  // Control 1 is 30 px above the frame's bottom, so the octave menu opens above it and ends 2 px
  // over its top at 518.
  list::List m = menu(state, 1, pOctave, 1);
  EXPECT_EQ(m.rect().y + m.rect().h, 518);
  // These renders are written out as images for inspection only; nothing in them is asserted.
  const Pixmap pm = render(m, 2, 300, 570);
  dump_png(pm, "menu_octave_200");
  list::List m1 = menu(state, 0, pForty, 1);
  dump_png(render(m1, 1, 300, 400), "menu_forty_100");
}

TEST(DropDownField, ShowsTheLabelOfThePosition) {
  struct Case {
    float value;
    std::uint16_t steps;
    std::size_t expected;
  };
  // position scales the value over steps − 1, rounds, and clamps to the last position: 0.5 of 3 is
  // 1, 1.0 or 2.0 of 7 is 6, 0.49 of 2 is 0. Zero steps, negative values and NaN give 0.
  for (const Case& c : {Case{0.5f, 3, 1}, Case{0.5f, 0, 0}, Case{1.0f, 7, 6}, Case{2.0f, 7, 6}, Case{-1.0f, 7, 0},
                        Case{NAN, 7, 0}, Case{0.49f, 2, 0}}) {
    WidgetState s;
    s.value = c.value;
    s.steps = c.steps;
    EXPECT_EQ(DropDownField::position(s), c.expected) << c.value << " of " << c.steps;
  }
}

TEST(DropDownField, DrawsTheBoxAndTheLabelInTheThemeColours) {
  DropDownField field(kOctaves);
  const theme::Theme t;
  for (const float s : {1.0f, 2.0f}) {
    for (const bool hovered : {false, true}) {
      WidgetState st;
      st.value = 0.5f;
      st.steps = 7;
      st.hovered = hovered;
      // The pixmap is sized in device pixels, so logical coordinates are multiplied by the scale
      // when pixels are read back.
      Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(120 * s), static_cast<std::uint32_t>(40 * s));
      pm.fill({kBackdrop.r, kBackdrop.g, kBackdrop.b, 255});
      field.draw(pm, {10, 10, 100, 20}, Transform::from_scale(s, s), st);
      dump_png(pm, std::string("dropdown_field_") + (hovered ? "hover_" : "") + std::to_string(int(s * 100)));
      const auto at = [&](float x, float y) {
        return pm.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s));
      };
      // Expected box face, lighter when hovered, sampled inside the box at (60, 12).
      const PremultipliedRgba8 face =
          hovered ? PremultipliedRgba8{40, 40, 43, 255} : PremultipliedRgba8{24, 24, 27, 255};
      EXPECT_TRUE(near(at(60, 12), face, 1)) << s << hovered;
      // The label "0" sits at x + 6 and shows the text colour.
      bool text = false;
      // Sampling every half logical pixel reaches every device pixel at both scales across the
      // label area from x + 6.
      for (float x = 16; x < 26; x += 0.5f)
        for (float y = 12; y < 28; y += 0.5f) text |= at(x, y).r > 180;
      EXPECT_TRUE(text);
    }
  }
}

}  // namespace
}  // namespace quillframe::dropdown
