// The preset browser over the product's 34 factory presets, on the real
// faceplate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brontalune/src/editor_entry.h"
#include "brontalune/src/factory.h"
#include "quillframe-core/pixmap.h"
#include "quillframe/browser.h"
#include "quillframe/presets.h"
#include "quillframe/tests/panel_render.h"

namespace brontalune {
namespace {

using quillframe::browser::Place;

// An engine link whose send, poll_host and load do nothing, so the real editor and browser can be
// opened with no engine behind them.
class QuietLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

TEST(ProductBrowser, ListsTheSixFactoryFoldersAndLoadsEveryFactoryPreset) {
  quillframe::editor::Editor ed = open_editor(std::make_unique<QuietLink>());
  auto& s = ed.state();
  auto browser = quillframe::editor::presets::browser_for(s);
  ASSERT_TRUE(browser);

  // FACTORY, the six folders in table order, USER, the root, "+ New Folder".
  std::vector<std::string> folders;
  // Consecutive equal folders collapse into one name, which assumes the table keeps each folder's
  // presets together; a folder split in two would show up twice and break the count of six.
  for (const auto& f : FACTORY)
    if (folders.empty() || folders.back() != f.folder) folders.emplace_back(f.folder);
  ASSERT_EQ(folders.size(), 6u);
  std::vector<std::string> expected{"FACTORY"};
  for (const auto& f : folders) expected.push_back("   " + f);
  // Each factory folder is indented by three spaces under the FACTORY heading, then come USER, its
  // root and the new-folder row.
  for (const char* l : {"USER", "   Uncategorised", "   + New Folder"}) expected.emplace_back(l);
  EXPECT_EQ(browser->place_labels(), expected);

  // Every factory preset loads from the browser under its table name.
  std::size_t loaded = 0;
  // Row 0 is the FACTORY heading, so rows 1 to 6 are the factory folders in table order, and
  // folders[row - 1] is the one expected after the click.
  for (std::size_t row = 1; row <= folders.size(); ++row) {
    // A press and release 9 points below the row's top selects that place; x 380 is a point the
    // test uses as inside the list.
    const float y = browser->place_row(row).y + 9;
    (void)browser->input({quillframe_core::input::raw::Press{{}, {380, y}, {}}, 0}, s);
    (void)browser->input({quillframe_core::input::raw::Release{{}, {380, y}, {}}, 0}, s);
    ASSERT_EQ(browser->place(), Place::factory(folders[row - 1]));
    // Every entry of the opened folder is loaded by index. No message means the load went through,
    // and the editor's preset name and place must then match the entry and the folder.
    for (std::size_t i = 0; i < browser->entries().size(); ++i) {
      const std::string name = browser->entries()[i].name;
      (void)browser->load(i, s);
      EXPECT_EQ(browser->message(), std::nullopt) << name;
      EXPECT_EQ(s.presets().name, name);
      EXPECT_EQ(s.presets().place, Place::factory(folders[row - 1]));
      ++loaded;
    }
  }
  // Together, the six folders must list as many presets as the table holds.
  EXPECT_EQ(loaded, FACTORY.size());
}

// Each zoom gets a fresh editor. A user preset in Basses and a current factory preset give the
// browser both sides to show.
TEST(ProductBrowser, DrawsOverTheFaceplateAtZoomOneAndTwo) {
  for (const float scale : {1.0f, 2.0f}) {
    quillframe::editor::Editor ed = open_editor(std::make_unique<QuietLink>());
    auto& s = ed.state();
    ASSERT_TRUE(s.write_user_preset("My Bass", std::optional<std::string_view>("Basses")));
    s.set_preset_place(Place::factory(FACTORY[3].folder));
    s.set_preset_name(std::string(FACTORY[3].name));
    ed.set_scale(scale);
    ed.open_panel(quillframe::editor::presets::browser_for(s));
    ed.tick(1);
    // The pixmap is the 1120 by 570 faceplate scaled, for example 2240 by 1140 at zoom 2, so
    // logical coordinates are multiplied by the scale before reading pixels.
    auto pm = *quillframe_core::paint::Pixmap::create(static_cast<std::uint32_t>(1120 * scale),
                                                       static_cast<std::uint32_t>(570 * scale));
    (void)ed.render(pm);
    quillframe::test::dump_png(pm, "product_browser_x" + std::to_string(static_cast<int>(scale)));
    // The browser's fill covers its middle.
    const auto mid = pm.pixel(static_cast<std::uint32_t>(560 * scale), static_cast<std::uint32_t>(380 * scale));
    // A green level below 60 at the scaled point (560, 380) shows the browser's dark fill over the
    // faceplate there.
    EXPECT_LT(mid.g, 60);
  }
}

}  // namespace
}  // namespace brontalune
