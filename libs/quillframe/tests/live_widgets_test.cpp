/*
 * Tests the live widgets and the editor view lifetime against a shared editor state. The scope and
 * meter widgets redraw only when their change counters move. Views attach to the state on
 * construction and can be detached or simply dropped. The state keeps pages, values and presets
 * across views, so a later view starts from them. A plain raster source supplies a blank faceplate
 * of the layout's size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "quillframe/editor_view.h"
#include "quillframe/live_meter.h"
#include "quillframe/live_scope.h"

namespace quillframe::test {
namespace {

namespace in = quillframe_core::input;
using quillframe_core::paint::Pixmap;

class Flat final : public quillframe_core::raster::RasterSource {
 public:
  quillframe_core::geom::Size size() const override { return kLayout.size; }
  // Creates the blank pixmap on the first request and returns the same one afterwards; the scale
  // is ignored.
  const Pixmap& faceplate(float) override {
    if (!pixmap_) pixmap_ = Pixmap::create(1120, 570);
    return *pixmap_;
  }

 private:
  std::optional<Pixmap> pixmap_;
};

TEST(LiveScope, RedrawsOnlyWhenTheWindowChanged) {
  Editor e;
  widget::LiveScope scope(e.state.live().scope);
  // A fresh widget has shown nothing yet, so its first update always reports a redraw.
  EXPECT_TRUE(scope.update(e.state)) << "the first update shows whatever is there";
  EXPECT_FALSE(scope.update(e.state));
  e.state.live().window.assign(1024, 0.25f);
  // Only the counter tells the scope something changed; assigning the window alone would not.
  ++e.state.live().window_changes;
  EXPECT_TRUE(scope.update(e.state));
  EXPECT_FALSE(scope.update(e.state));
}

TEST(LiveMeter, FollowsItsSlotsPublicationsAndIgnoresOtherControls) {
  Editor e;
  widget::LiveMeter meter(3, e.state.live().style);
  // Control 0 has no meter slot in the layout, so its updates never report a redraw.
  widget::LiveMeter stray(0, e.state.live().style);  // the cutoff knob has no meter slot
  EXPECT_FALSE(stray.update(e.state));
  EXPECT_TRUE(meter.update(e.state));
  EXPECT_FALSE(meter.update(e.state));

  // A pair past the engine's four reads as silence on two channels.
  e.state.set_meter_source(3, editor::live::MeterSource::engine_pair(5));
  auto& slot = *e.state.live().meter(3);
  // Feeds two silent channels over 16 ms and stores the resulting reading as a new publication, as
  // a read would.
  ASSERT_TRUE(slot.ballistics.update(2, {0, 0}, e.state.live().style, 16));
  slot.reading = slot.ballistics.reading();
  ++slot.changes;
  EXPECT_TRUE(meter.update(e.state));
  EXPECT_EQ(e.state.meter_reading(3)->channels, 2u);
  EXPECT_EQ(e.state.meter_reading(3)->level[0], quillframe_core::telemetry::kMinusInf);
}

TEST(EditorViewLife, ViewsOneAfterAnotherStartFromTheStateAndLetItGo) {
  Editor e;
  {
    editor::EditorView first(e.state, std::make_unique<Flat>());
    EXPECT_EQ(e.state.views(), 1u);
    e.state.edit_once_plain(0, 0.75f);
    e.state.show_page(0, 1);
    // Detaching drops the view from the state's count before the view is destroyed.
    first.detach(e.state);
  }
  EXPECT_EQ(e.state.views(), 0u);
  e.rec->host = {{3, 2.0f}};
  e.state.pump();
  // With no view attached, pumping host changes does not make the model log hold entries.
  EXPECT_EQ(e.state.model().log().held(), 0u) << "without a view the log stays compact";

  editor::EditorView second(e.state, std::make_unique<Flat>());
  // Page 1 was chosen on the state while the first view was open, and the new view shows it.
  EXPECT_EQ(second.compositor().shown()[0], 1u) << "the new view shows the state's pages";
  Pixmap pixmap = Pixmap::create(1120, 570).value();
  // The first render draws one region, and the second, with nothing changed, draws none.
  EXPECT_EQ(second.render(e.state, pixmap).size(), 1u);
  EXPECT_TRUE(second.render(e.state, pixmap).empty());
}

// A host that opens the editor again before it closes the old window, or
// closes it first, or drops a view without detaching it: the view that is
// open goes on following host changes and its own knob drags.
TEST(EditorViewLife, TheOpenViewFollowsTheStateWhicheverViewCloses) {
  enum class Close { AfterTheNextOpens, BeforeTheNextOpens, DroppedWithoutDetach };
  for (Close order : {Close::AfterTheNextOpens, Close::BeforeTheNextOpens, Close::DroppedWithoutDetach}) {
    SCOPED_TRACE(static_cast<int>(order));
    Editor e;
    Pixmap pixmap = Pixmap::create(1120, 570).value();
    auto old = std::make_unique<editor::EditorView>(e.state, std::make_unique<Flat>());
    old->render(e.state, pixmap);
    auto close_old = [&] {
      if (order != Close::DroppedWithoutDetach) {
        // The old view's pending interaction is cancelled before it detaches; in the dropped case
        // neither call is made.
        old->cancel(e.state);
        old->detach(e.state);
      }
      old.reset();
    };
    if (order == Close::BeforeTheNextOpens) close_old();
    editor::EditorView open(e.state, std::make_unique<Flat>());
    open.render(e.state, pixmap);
    if (old) close_old();
    EXPECT_EQ(e.state.views(), 1u);

    e.rec->host = {{3, 2.0f}};  // the gain knob
    open.tick(e.state, 100);
    // The host change to control 3 repaints only that knob's 40 x 40 box.
    EXPECT_EQ(open.render(e.state, pixmap), (std::vector<quillframe_core::geom::IRect>{{60, 60, 40, 40}}));

    open.handle(e.state, {in::raw::Press{{}, {80, 80}, in::PointerButton::Left}, 200});
    // Pressing at the knob's centre and dragging up 20 changes control 3 away from the host's
    // value.
    open.handle(e.state, {in::raw::Move{{}, {80, 60}}, 210});
    EXPECT_NE(e.state.model().value(3), 2.0f);
    const auto drawn = open.render(e.state, pixmap);  // with the tooltip and the preset's modified mark
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), quillframe_core::geom::IRect{60, 60, 40, 40}), drawn.end());
    open.handle(e.state, {in::raw::Release{{}, {80, 60}, in::PointerButton::Left}, 220});
  }
}

// A panel that takes everything, to see what passes it by.
class Sink final : public panel::Panel {
 public:
  quillframe_core::geom::Rect rect() const override { return {0, 0, 1120, 570}; }
  void draw(Pixmap&, const quillframe_core::paint::Transform&) override {}
  quillframe_core::cursor::CursorShape cursor(float, float) const override {
    return quillframe_core::cursor::CursorShape::Arrow;
  }
  panel::Reply input(const in::RawEvent&, editor::EditorState&) override { return panel::Reply::handled(); }
};

TEST(EditorViewLife, AFileDroppedWhileAPanelIsOpenIsStillImported) {
  // mkdtemp replaces the trailing X characters in place, so templ then holds the created
  // directory's path.
  char templ[] = "/tmp/qf-drop-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::filesystem::path dir = templ;
  std::ofstream(dir / "Warm.preset") << "# quillframe preset\nname = Warm\np0 = 0.8\n";

  Editor e;
  editor::EditorView view(e.state, std::make_unique<Flat>());
  view.open_panel(e.state, std::make_unique<Sink>());
  // The drop reaches the preset import even though the open panel takes every other event.
  view.handle(e.state, {in::raw::Drop{in::DroppedFiles{{(dir / "Warm.preset").string()}}, {5, 5}}, 1});
  EXPECT_FLOAT_EQ(e.state.model().value(0), 0.8f);
  EXPECT_EQ(e.state.presets().status, "Imported \u201CWarm\u201D");
  EXPECT_EQ(view.status(), e.state.presets().status);
  // The import does not close the panel.
  EXPECT_EQ(view.panel_count(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillframe::test
