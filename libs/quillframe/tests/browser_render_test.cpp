// The browser drawn headless at zoom 1 and 2, with every panel of its stack
// over the frame; with BRONTALUNE_PNG_DIR set each picture is written out for
// looking at.
#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "quillframe-core/pixmap.h"

namespace quillframe::test {
namespace {

struct BrowserDrawing : BrowserFixture {
  Pixmap draw(float scale, const std::string& name) {
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(1120 * scale), static_cast<std::uint32_t>(570 * scale));
    pm.fill({kBackdrop.r, kBackdrop.g, kBackdrop.b, 255});
    for (auto& p : stack.panels) p->draw(pm, Transform::from_scale(scale, scale));
    dump_png(pm, name + "_x" + std::to_string(static_cast<int>(scale)));
    return pm;
  }
  quillframe_core::paint::PremultipliedRgba8 at(const Pixmap& pm, float x, float y, float scale) {
    return pm.pixel(static_cast<std::uint32_t>(x * scale), static_cast<std::uint32_t>(y * scale));
  }
  // Whether some pixel of the logical rectangle is lighter than `than` by
  // more than a step of 40 in green: drawn text or dots over a dark fill.
  bool lit(const Pixmap& pm, const Rect& r, float scale, theme::Colour than) {
    const int base = over(than, kBackdrop).g;
    for (float y = r.y; y < r.y + r.h; y += 0.5f)
      for (float x = r.x; x < r.x + r.w; x += 0.5f)
        if (at(pm, x, y, scale).g > base + 40) return true;
    return false;
  }
};

TEST_F(BrowserDrawing, ScenesAtZoomOneAndTwo) {
  const theme::Theme t;
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    SetUp();  // a fresh store at each zoom
    // The current preset selected in both columns, a hovered user preset
    // with its dots, a hovered footer button and a status message.
    e.state.set_preset_name("Soft");
    e.state.set_preset_place(Place::user("Pads"));
    PresetBrowser& b = open();
    (void)draw(s, "browser_scratch");  // measures the footer at this scale
    stack.send(move(kPresetX, row_y(2)));
    const Rect save = b.footer_button(2);
    b.say("Saved \u201CSoft\u201D");
    Pixmap plain = draw(s, "browser_places");
    EXPECT_TRUE(near(at(plain, 310, 400, s), over(t[theme::kFill], kBackdrop), 3)) << "the background";
    EXPECT_TRUE(lit(plain, PresetBrowser::dots_zone(b.preset_row(2)), s, t[theme::kFill])) << "the row dots";
    EXPECT_FALSE(lit(plain, PresetBrowser::dots_zone(b.preset_row(0)), s, t[theme::kFill])) << "only when hovered";
    const Rect field = b.search_rect();
    EXPECT_TRUE(lit(plain, {field.x + 32, field.y + 4, 20, 10}, s, t[theme::kFill])) << "the placeholder";
    stack.send(move(save.x + 3, save.y + 3));
    EXPECT_EQ(b.footer_hover(), 2u);
    (void)draw(s, "browser_footer_hover");

    // A search across places.
    stack.type("pad");
    Pixmap search = draw(s, "browser_search");
    EXPECT_FALSE(lit(search, {field.x + 32, field.y + 4, 20, 10}, s, t[theme::kFill]))
        << "the end of the placeholder is gone with typed text";

    // The preset menu and a delete confirmation over the browser.
    open();
    stack.click(kPlaceX, row_y(kRowUserPads));
    stack.right_click(kPresetX + 40, row_y(1));
    (void)draw(s, "browser_menu");
    stack.panels.pop_back();
    stack.right_click(kPlaceX, row_y(kRowUserPads));
    const Rect menu = stack.top().rect();
    stack.click(menu.x + 20, menu.y + 3 + 18 + 9);
    ASSERT_EQ(stack.panels.size(), 2u);
    (void)draw(s, "browser_confirm");
    stack.panels.pop_back();

    // A drag over a user folder: the red outline and the ghost.
    PresetBrowser& d = open();
    stack.click(kPlaceX, row_y(kRowLeads));
    stack.send(press(kPresetX, row_y(0)));
    stack.send(move(kPlaceX + 20, row_y(kRowUserPads)));
    ASSERT_TRUE(d.drag());
    Pixmap drag = draw(s, "browser_drag");
    EXPECT_TRUE(near(at(drag, 306, row_y(kRowUserPads), s), over(browser::kDropOutline, kBackdrop), 40))
        << "the drop outline's left edge";
    stack.send(release(10, 10));

    // A long message is cut before the first footer button.
    PresetBrowser& l = open();
    l.say(std::string(200, 'W'));
    Pixmap cut = draw(s, "browser_long_status");
    const Rect first = l.footer_button(0);
    EXPECT_TRUE(lit(cut, {first.x - 40, first.y + 4, 30, 10}, s, t[theme::kFill]));
    EXPECT_FALSE(lit(cut, {first.x - 3.5f, first.y + 4, 3, 10}, s, t[theme::kFill]));
  }
}

}  // namespace
}  // namespace quillframe::test
