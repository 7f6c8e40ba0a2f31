/*
 * Tests the preset field widget: its update call reports whether the shown name, status or
 * modified mark changed, the arrow zone width and the room for a name follow the control width,
 * and drawing at scales 1 and 2 puts the arrows, name, mark and status where they belong.
 * FieldDrawing pairs an editor state with a field and refreshes the field from that state before
 * each draw. It measures lightness as the largest green value in a band of columns. When
 * BRONTALUNE_PNG_DIR is set, each picture is also written out as a PNG.
 */
#include "quillframe/preset_field.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "panel_render.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/lettering.h"

namespace quillframe::test {
namespace {

using presets::PresetField;
using quillframe_core::geom::Rect;
using quillframe_core::widget::WidgetState;

struct FieldDrawing {
  Editor e;
  PresetField field;

  // The field on a w x 20 control at (10, 10), drawn at `scale`.
  Pixmap draw(float w, float scale, bool hovered = false, const std::string& name = "") {
    (void)field.update(e.state);
    // Leaves a 10 px margin on every side: at w = 200 and scale 2 the map is 440 x 80, and the
    // control covers device columns 20 to 420.
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>((w + 20) * scale), static_cast<std::uint32_t>(40 * scale));
    pm.fill({kBackdrop.r, kBackdrop.g, kBackdrop.b, 255});
    WidgetState ws;
    ws.hovered = hovered;
    field.draw(pm, {10, 10, w, 20}, Transform::from_scale(scale, scale), ws);
    if (!name.empty()) dump_png(pm, name + "_x" + std::to_string(static_cast<int>(scale)));
    return pm;
  }
  // The lightest green of the logical columns [x0, x1) of the control's rows.
  static int light(const Pixmap& pm, float x0, float x1, float scale) {
    int best = 0;
    // Rows 12 to 28 skip 2 px at the top and bottom edges of the control, which spans 10 to 30.
    for (auto y = static_cast<std::uint32_t>(12 * scale); y < static_cast<std::uint32_t>(28 * scale); ++y)
      for (auto x = static_cast<std::uint32_t>(x0 * scale); x < static_cast<std::uint32_t>(x1 * scale); ++x)
        best = std::max(best, int{pm.pixel(x, y).g});
    return best;
  }
};

// Each update returns true only when something it shows has changed, and a second update with no
// change returns false. Clearing the status still leaves the name and the mark in place.
TEST(PresetField, UpdateReportsOnlyChangesOfNameStatusOrMark) {
  Editor e;
  PresetField field;
  EXPECT_FALSE(field.update(e.state)) << "built empty, like a fresh state";
  e.state.set_preset_name("Warm");
  EXPECT_TRUE(field.update(e.state));
  EXPECT_FALSE(field.update(e.state));
  e.state.presets().modified = true;
  EXPECT_TRUE(field.update(e.state));
  e.state.flash_preset("Saved");
  EXPECT_TRUE(field.update(e.state));
  EXPECT_EQ(field.status(), "Saved");
  e.state.presets().status.reset();
  EXPECT_TRUE(field.update(e.state));
  EXPECT_EQ(field.name(), "Warm");
  EXPECT_TRUE(field.modified());
}

TEST(PresetField, ArrowZonesAndTheRoomForANameFollowTheWidth) {
  EXPECT_EQ(presets::arrow_zone(40), 10);
  EXPECT_EQ(presets::arrow_zone(200), 16);
  // 200 - 2 x 16 - 2 - 8 = 158 px of name at size 11.
  const auto lettering = tooltip::Lettering::shared();
  std::string name;
  while (lettering.text->borrow_mut()->width(*lettering.face, name + "m", 11, 1) <= 158) name += "m";
  // The longest run of 'm' under 158 px fits and one more letter does not, which pins the limit to
  // the exact pixel.
  EXPECT_TRUE(presets::name_fits({0, 0, 200, 20}, name, 1));
  EXPECT_FALSE(presets::name_fits({0, 0, 200, 20}, name + "m", 1));
}

TEST(PresetField, DrawsTheBoxArrowsNameMarkAndStatus) {
  const theme::Theme t;
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    FieldDrawing f;
    // Glyphs and arrows must be more than 80 green levels above the box fill as it looks over the
    // backdrop.
    const int fill = over(t[theme::kFill], kBackdrop).g;

    // No name, no status: "Init"; the arrows sit in 16 px zones at each end.
    Pixmap init = f.draw(200, s, false, "preset_field_init");
    // The left arrow's columns 16 to 20 lie 6 to 10 px into the 16 px zone that starts at 10. The
    // right arrow mirrors this from the far end at 210, and "Init" starts at 28, just past the
    // zone.
    EXPECT_GT(f.light(init, 10 + 6, 10 + 10, s), fill + 80) << "left arrow";
    EXPECT_GT(f.light(init, 210 - 10, 210 - 6, s), fill + 80) << "right arrow";
    EXPECT_GT(f.light(init, 10 + 18, 10 + 40, s), fill + 80) << "Init";
    // Column 100 at row 13 holds no glyph, so it shows the plain fill to within 3 levels.
    EXPECT_TRUE(near(init.pixel(static_cast<std::uint32_t>(100 * s), static_cast<std::uint32_t>(13 * s)),
                     over(t[theme::kFill], kBackdrop), 3));

    // Hover lightens the box.
    Pixmap hover = f.draw(200, s, true, "preset_field_hover");
    EXPECT_GT(hover.pixel(static_cast<std::uint32_t>(100 * s), static_cast<std::uint32_t>(13 * s)).g,
              init.pixel(static_cast<std::uint32_t>(100 * s), static_cast<std::uint32_t>(13 * s)).g);

    // A long modified name is cut at the mark slot; the mark shows.
    f.e.state.set_preset_name(std::string(60, 'W'));
    f.e.state.presets().modified = true;
    Pixmap marked = f.draw(200, s, false, "preset_field_modified");
    // 194 is the inner edge of the right arrow zone. The mark sits in columns 187 to 192, and 195
    // to 197 stay dark, so the cut name does not run into the zone.
    const float r = 210 - 16;
    EXPECT_GT(f.light(marked, r - 7, r - 2, s), fill + 80) << "the mark";
    EXPECT_LT(f.light(marked, r + 1, r + 3, s), fill + 40) << "nothing over the arrow zone's edge";

    // A status hides the mark and replaces the name.
    f.e.state.flash_preset("Saved \u201CX\u201D");
    Pixmap status = f.draw(200, s, false, "preset_field_status");
    // The short status ends before column 100, so a dark band reaching the arrow zone shows that
    // no mark was drawn.
    EXPECT_LT(f.light(status, 100, r, s), fill + 40) << "short status, no mark";

    // Narrow control: 10 px zones, arrows 5 px from the ends.
    FieldDrawing narrow;
    Pixmap small = narrow.draw(40, s, false, "preset_field_narrow");
    // On a 40 px control spanning 10 to 50, the arrows fall 3.5 to 6.5 px in from each end,
    // centred 5 px in.
    EXPECT_GT(narrow.light(small, 10 + 3.5f, 10 + 6.5f, s), fill + 80);
    EXPECT_GT(narrow.light(small, 50 - 6.5f, 50 - 3.5f, s), fill + 80);
  }
}

}  // namespace
}  // namespace quillframe::test
