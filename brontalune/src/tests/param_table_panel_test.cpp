// The framework's parameter table panel and drop-down menu over the
// product's own 238 parameters, driven headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "brontalune/engine/param_table.h"
#include "brontalune/src/state.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/dropdown.h"
#include "quillframe/list.h"
#include "quillframe/table.h"
#include "quillframe/tests/panel_render.h"

namespace brontalune {
namespace {

namespace table = quillframe::table;
namespace list = quillframe::list;
using quillframe::panel::Reply;
using quillframe_model::model::ParamIndex;
using quillframe_model::param::ParamKind;
namespace qt = quillframe::test;

// This engine link drops every event and load, so the editor state runs without any engine behind
// it.
class NullLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

ParamIndex index_of(std::string_view name) {
  // On a miss the expectation fails, and the returned index equals PARAMS.size().
  const auto it = std::find_if(PARAMS.begin(), PARAMS.end(), [&](const auto& s) { return s.name == name; });
  EXPECT_NE(it, PARAMS.end()) << name;
  return static_cast<ParamIndex>(it - PARAMS.begin());
}

// One row per parameter: its name, its value by kind, its id.
std::vector<table::Row> all_rows() {
  std::vector<table::Row> rows;
  for (ParamIndex p = 0; p < PARAMS.size(); ++p) {
    table::Row row;
    row.cells.push_back(table::cell::Label{std::string(PARAMS[p].name)});
    // The value cell follows the parameter kind. With no default branch, any other tag would leave
    // the row with only its name and id cells.
    switch (PARAMS[p].kind.tag) {
      case ParamKind::Tag::Toggle: row.cells.push_back(table::cell::Toggle{p}); break;
      case ParamKind::Tag::Stepped: row.cells.push_back(table::cell::Choice{p}); break;
      case ParamKind::Tag::Continuous: row.cells.push_back(table::cell::Value{p}); break;
    }
    row.cells.push_back(table::cell::Label{std::to_string(PARAMS[p].id)});
    rows.push_back(std::move(row));
  }
  return rows;
}

constexpr quillframe_core::geom::Rect kRect{40, 30, 640, 510};  // body 488 high from y 51

struct TablePanel : ::testing::Test {
  quillframe::editor::EditorState state = brontalune::state(std::make_unique<NullLink>());
  table::Table panel{kRect,
                     {table::Column("Parameter", 240), table::Column("Value", 260), table::Column("Id", 138)},
                     all_rows(),
                     state};

  // Scrolls so that `row` is the first of the body (as far as the table scrolls).
  void scroll_to(ParamIndex row) {
    // Wheel units are 20-pixel rows, and a negative delta scrolls down. For example, from scroll
    // 0, reaching row 10 passes −10 and lands at 200. The table clamps past either end.
    panel.input(qt::wheel(100, 100, (panel.scroll() - 20.0f * static_cast<float>(row)) / 20), state);
  }
  // The centre of a row is the body top (51), plus 20 pixels per row, minus the scroll, plus half
  // a row.
  float row_middle(ParamIndex row) const { return 51 + 20.0f * static_cast<float>(row) - panel.scroll() + 10; }
};

TEST_F(TablePanel, ShowsEveryParameterAndScrollsToTheLast) {
  EXPECT_EQ(panel.watched().size(), 238u);
  // The last row ends the body at max scroll 238×20 − 488 = 4272. Asking for row 300 clamps there,
  // and a further wheel-down is ignored.
  EXPECT_EQ(panel.max_scroll(), 238 * 20 - 488);
  scroll_to(300);
  EXPECT_EQ(panel.scroll(), 238 * 20 - 488);
  EXPECT_TRUE(panel.input(qt::wheel(100, 100, -1), state).is_ignored());
  scroll_to(0);
  EXPECT_EQ(panel.scroll(), 0);
  for (const float s : {1.0f, 2.0f}) {
    // Renders at scales 1 and 2, dumped as param_table_100 and param_table_200.
    const auto pm = qt::render(panel, s, 720, 570);
    qt::dump_png(pm, "param_table_" + std::to_string(static_cast<int>(s * 100)));
  }
}

TEST_F(TablePanel, OctaveMenuStartsAtMinusThree) {
  const ParamIndex octave = index_of("Osc 1 Octave");
  scroll_to(octave);
  // x 300 lies in the Value column (280..540), so pressing a stepped row there opens a list panel.
  const Reply r = panel.input(qt::press(300, row_middle(octave)), state);
  ASSERT_TRUE(qt::is<Reply::Open>(r));
  auto& menu = dynamic_cast<list::List&>(*std::get<Reply::Open>(r.kind).panel);
  EXPECT_EQ(menu.items(), (std::vector<std::string>{"-3", "-2", "-1", "0", "+1", "+2", "+3"}));
  // The list preselects the item that matches the current formatted value.
  EXPECT_EQ(menu.items()[*menu.selected()], PARAMS[octave].format(state.model().value(octave)));

  const auto pm = qt::render(menu, 2, 720, 570);
  qt::dump_png(pm, "param_table_octave_menu_200");

  // Press and release on the first row: the minimum, shown "-3", as one undo step.
  const auto first = menu.rect().y + 3 + 9;
  menu.input(qt::press(menu.rect().x + 20, first), state);
  EXPECT_TRUE(qt::is<Reply::Close>(menu.input(qt::release(menu.rect().x + 20, first), state)));
  EXPECT_EQ(state.model().value(octave), PARAMS[octave].min);
  EXPECT_EQ(PARAMS[octave].format(state.model().value(octave)), "-3");
  // The press and release together make a single undo step.
  EXPECT_EQ(state.model().undo_stack().done.size(), 1u);

  // The drop-down menu over the same parameter agrees.
  list::List dropdown = quillframe::dropdown::menu(state, 0, octave, 1);
  EXPECT_EQ(dropdown.items().front(), "-3");
  EXPECT_EQ(dropdown.selected(), 0u);
  // Index 4 of the seven items −3..+3 is "+1", and Enter commits it.
  dropdown = std::move(dropdown).with_selected(4);
  dropdown.input(qt::key(quillframe_core::input::Key::Enter), state);
  EXPECT_EQ(PARAMS[octave].format(state.model().value(octave)), "+1");
}

TEST_F(TablePanel, DragsValuesAndFlipsToggles) {
  const ParamIndex attack = index_of("Amp Attack");
  const float y = row_middle(attack);
  const float before = state.model().get_normalized(attack);
  panel.input(qt::press(300, y), state);
  panel.input(qt::move(300 + 60, y), state);
  panel.input(qt::release(300 + 60, y), state);
  // A 60-pixel drag raises the normalized value by 0.2, which is 300 pixels for the full range,
  // clamped at 1.
  EXPECT_NEAR(state.model().get_normalized(attack), std::min(before + 0.2f, 1.0f), 1e-5f);

  // Takes the first toggle in table order. A single press flips it.
  const auto toggle = std::find_if(PARAMS.begin(), PARAMS.end(),
                                   [](const auto& s) { return s.kind.tag == ParamKind::Tag::Toggle; });
  const auto t = static_cast<ParamIndex>(toggle - PARAMS.begin());
  const float was = state.model().value(t);
  scroll_to(t);
  EXPECT_TRUE(qt::is<Reply::Handled>(panel.input(qt::press(300, row_middle(t)), state)));
  EXPECT_EQ(state.model().value(t), was >= 0.5f ? 0.0f : 1.0f);
  // The sync after the edit repaints exactly that row.
  const auto refresh = panel.update(state);
  ASSERT_TRUE(std::holds_alternative<quillframe::panel::Refresh::Rects>(refresh.kind));
  EXPECT_EQ(std::get<quillframe::panel::Refresh::Rects>(refresh.kind).rects.size(), 1u);
}

}  // namespace
}  // namespace brontalune
