/*
 * Tests the editor's entry points: state against web_state, open_editor over an in-memory preset
 * store, and faceplate_raster. The two states are compared by the control ids of their widget
 * factories, their values and the random button's description. An opened editor is then driven
 * with raw pointer events through tick and handle. A click on the random button must leave a
 * category and a comment mentioning the seed.
 */
#include "brontalune/src/editor_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "brontalune/src/faceplate.h"
#include "brontalune/src/state.h"

namespace brontalune {
namespace {

// Same do-nothing engine link as the fixture's, so editors open with no engine attached.
class QuietLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

std::vector<quillframe_core::layout::ControlId> widget_controls(const quillframe::editor::EditorState& s) {
  std::vector<quillframe_core::layout::ControlId> ids;
  for (const auto& [id, factory] : s.widgets()) ids.push_back(id);
  return ids;
}

TEST(EditorEntry, WebStateAddsOnlyTheInvitationOnTheRandomButton) {
  auto plain = state(std::make_unique<QuietLink>());
  auto web = web_state(std::make_unique<QuietLink>());
  EXPECT_EQ(faceplate::LAYOUT.control(kRandomControl).name, "random");
  auto expected = widget_controls(plain);
  // web_state's list equals the plain one with kRandomControl moved to the end, so it registers
  // one more factory for that control after all the others.
  std::erase(expected, kRandomControl);
  expected.push_back(kRandomControl);
  EXPECT_EQ(widget_controls(web), expected);
  EXPECT_TRUE(std::ranges::equal(web.model().values(), plain.model().values()));
  EXPECT_EQ(web.describe(kRandomControl), plain.describe(kRandomControl));
}

TEST(EditorEntry, EditorOverAnInMemoryStoreHasTheFactoryPresetsAndWorks) {
  namespace in = quillframe_core::input;
  quillframe::editor::Editor ed = open_editor(std::make_unique<QuietLink>());
  auto& s = ed.state();
  EXPECT_EQ(s.presets().factory.size(), 34u);
  ASSERT_TRUE(s.preset_setup());
  // The store starts empty, so its tree holds the root alone.
  EXPECT_EQ(s.preset_setup()->first->tree().size(), 1u) << "an empty store: the root alone";
  // A click on the random button loads a random sound.
  const auto r = faceplate::LAYOUT.control(kRandomControl).rect;
  ed.tick(0);
  // Move, press and release carry the increasing times 1, 2 and 3 and all land 5 pixels inside the
  // button's corner, so together they make one left click on it.
  ed.handle({in::raw::Move{{}, {r.x + 5, r.y + 5}}, 1});
  ed.handle({in::raw::Press{{}, {r.x + 5, r.y + 5}, in::PointerButton::Left}, 2});
  ed.handle({in::raw::Release{{}, {r.x + 5, r.y + 5}, in::PointerButton::Left}, 3});
  ASSERT_TRUE(s.presets().category);
  ASSERT_TRUE(s.presets().comment);
  EXPECT_NE(s.presets().comment->find("seed"), std::string::npos);
  // Save on a random sound proposes its flavour's folder in the save-as dialog.
  ed.view().open_save_as(s);
  EXPECT_EQ(ed.view().panel_count(), 1u);
}

TEST(EditorEntry, FaceplateRasterIsTheEmbeddedFaceplate) {
  auto raster = faceplate_raster();
  // The raster's size is the faceplate's logical 1120 × 570.
  EXPECT_EQ(raster->size(), (quillframe_core::geom::Size{1120, 570}));
}

}  // namespace
}  // namespace brontalune
