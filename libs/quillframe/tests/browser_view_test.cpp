// The browser and the preset name field inside a running editor view.
#include <gtest/gtest.h>

#include <cmath>

#include "browser_fixture.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/editor_view.h"

namespace quillframe::test {
namespace {

class Plain final : public quillframe_core::raster::RasterSource {
 public:
  quillframe_core::geom::Size size() const override { return kLayout.size; }
  const Pixmap& faceplate(float scale) override {
    if (!pixmap_ || scale != scale_) {
      pixmap_ = Pixmap::create(static_cast<std::uint32_t>(std::ceil(1120 * scale)),
                               static_cast<std::uint32_t>(std::ceil(570 * scale)));
      pixmap_->fill({kBackdrop.r, kBackdrop.g, kBackdrop.b, 255});
      scale_ = scale;
    }
    return *pixmap_;
  }

 private:
  std::optional<Pixmap> pixmap_;
  float scale_ = 0;
};

using BrowserInTheView = BrowserFixture;

TEST_F(BrowserInTheView, PresetsRequestOpensItAndAClickLoadsIntoTheNameField) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    SetUp();
    editor::EditorView view(e.state, std::make_unique<Plain>());
    view.set_scale(scale);
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(1120 * scale), static_cast<std::uint32_t>(570 * scale));
    (void)view.render(e.state, pm);
    {
      quillframe_model::model::Edit edit(e.state.model(), quillframe_model::model::Origin::Ui);
      edit.request(quillframe_model::request::Presets{2});
    }
    view.tick(e.state, 1);
    ASSERT_EQ(view.panel_count(), 1u);
    EXPECT_EQ(view.top_panel_rect(), (Rect{300, 125, 520, 320}));
    EXPECT_TRUE(view.takes_text());

    // Hover and click the second factory preset: it loads, and the field over
    // the preset control shows it at the next render.
    view.handle(e.state, {raw::Move{{}, {kPresetX, row_y(1)}}, 2});
    view.handle(e.state, {raw::Press{{}, {kPresetX, row_y(1)}, {}}, 3});
    view.handle(e.state, {raw::Release{{}, {kPresetX, row_y(1)}, {}}, 4});
    EXPECT_EQ(e.state.presets().name, "Growl");
    EXPECT_EQ(view.panel_count(), 1u);
    (void)view.render(e.state, pm);
    dump_png(pm, "browser_in_view_x" + std::to_string(static_cast<int>(scale)));
    // The preset control at (10, 60, 200, 20) is the name field's box.
    const auto box = pm.pixel(static_cast<std::uint32_t>(150 * scale), static_cast<std::uint32_t>(63 * scale));
    EXPECT_TRUE(near(box, over(theme::Theme{}[theme::kFill], kBackdrop), 2));

    // Escape closes it; the faceplate gets input again.
    view.handle(e.state, {raw::Key{in::Key::Escape, {}, true}, 5});
    EXPECT_EQ(view.panel_count(), 0u);
  }
}

}  // namespace
}  // namespace quillframe::test
