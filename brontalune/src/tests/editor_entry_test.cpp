#include "brontalune/src/editor_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "brontalune/src/faceplate.h"
#include "brontalune/src/state.h"

namespace brontalune {
namespace {

class QuietLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

std::vector<quillframe_core::layout::ControlId> widget_controls(const quillframe::editor::EditorState& s) {
  std::vector<quillframe_core::layout::ControlId> ids;
  for (const auto& [id, factory] : s.widgets) ids.push_back(id);
  return ids;
}

TEST(EditorEntry, WebStateAddsOnlyTheInvitationOnTheRandomButton) {
  auto plain = state(std::make_unique<QuietLink>());
  auto web = web_state(std::make_unique<QuietLink>());
  EXPECT_EQ(faceplate::LAYOUT.control(kRandomControl).name, "random");
  auto expected = widget_controls(plain);
  std::erase(expected, kRandomControl);
  expected.push_back(kRandomControl);
  EXPECT_EQ(widget_controls(web), expected);
  EXPECT_TRUE(std::ranges::equal(web.model.values(), plain.model.values()));
  EXPECT_EQ(web.describe(kRandomControl), plain.describe(kRandomControl));
}

TEST(EditorEntry, FaceplateRasterIsTheEmbeddedFaceplate) {
  auto raster = faceplate_raster();
  EXPECT_EQ(raster->size(), (quillframe_core::geom::Size{1120, 570}));
}

}  // namespace
}  // namespace brontalune
