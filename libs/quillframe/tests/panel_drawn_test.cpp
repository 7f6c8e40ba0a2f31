/*
 * Tests the panel wrappers: Drawn, which exposes a panel held in a shared, borrowable cell as a
 * compositor overlay, and Action, a move-only callable. A Drawn forwards rect and draw to its
 * panel. It reports the panel's opaque area only when it was built with its bool set to true. When
 * the cell is already borrowed, a Drawn draws nothing, reports an empty rect and no opaque area. A
 * moved-from Action is empty and calling it aborts with a message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "quillframe-core/pixmap.h"
#include "quillframe/panel.h"

namespace quillframe::panel {
namespace {

class Square final : public Panel {
 public:
  // Counts draw calls, so the test can see whether a Drawn forwarded the draw.
  int draws = 0;
  Rect rect() const override { return {10, 20, 30, 40}; }
  void draw(quillframe_core::paint::Pixmap&, const quillframe_core::paint::Transform&) override { ++draws; }
  quillframe_core::cursor::CursorShape cursor(float, float) const override {
    return quillframe_core::cursor::CursorShape::Arrow;
  }
  Reply input(const quillframe_core::input::RawEvent&, editor::EditorState&) override { return Reply::ignored(); }
  std::optional<Rect> opaque() const override { return Rect{13, 23, 24, 34}; }
};

TEST(Drawn, ForwardsToItsPanelAndReportsOpaqueOnlyOverAnOpaqueFill) {
  auto square = std::make_unique<Square>();
  Square* seen = square.get();
  PanelCell cell = quillframe_base::make_shared_cell<std::unique_ptr<Panel>>(std::move(square));
  Drawn solid(cell, true);
  Drawn translucent(cell, false);
  // Calls through the overlay base type to reach Drawn's overrides.
  quillframe_core::compositor::Overlay& overlay = solid;

  EXPECT_EQ(overlay.rect(), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(overlay.opaque(), (Rect{13, 23, 24, 34}));
  EXPECT_EQ(translucent.rect(), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(translucent.opaque(), std::nullopt) << "the faceplate under a translucent panel keeps being drawn";
  auto pm = *quillframe_core::paint::Pixmap::create(4, 4);
  overlay.draw(pm, quillframe_core::paint::Transform::identity());
  EXPECT_EQ(seen->draws, 1);

  // A panel reaching back into its own cell finds it busy: nothing is drawn
  // and nothing claimed.
  {
    // Holding a mutable borrow stands for a panel reaching back into its own cell while it is
    // drawn.
    auto held = cell->borrow_mut();
    solid.draw(pm, quillframe_core::paint::Transform::identity());
    EXPECT_EQ(solid.rect(), Rect{});
    EXPECT_EQ(solid.opaque(), std::nullopt);
  }
  // Still 1: the draw made while the cell was borrowed did not reach the panel.
  EXPECT_EQ(seen->draws, 1);
}

TEST(Action, OwnsMoveOnlyCallablesAndStopsWhenEmpty) {
  auto owned = std::make_unique<int>(41);
  // Capturing a unique_ptr makes the callable move-only, which Action must accept.
  Action<int(int)> add = [p = std::move(owned)](int x) { return *p + x; };
  Action<int(int)> moved = std::move(add);
  EXPECT_EQ(moved(1), 42);
  EXPECT_FALSE(static_cast<bool>(add));
  // Death test: calling the moved-from Action terminates the process with this message.
  EXPECT_DEATH(add(1), "an empty panel action was called");
}

}  // namespace
}  // namespace quillframe::panel
