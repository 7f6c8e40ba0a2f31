// A preset browser over a small factory table and a user store, on the
// 1120 x 570 test faceplate, with a panel stack that applies replies the way
// the editor view does (Open pushes, Replace swaps the top, Close pops).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "panel_testing.h"
#include "quillframe-base/utf8.h"
#include "quillframe/browser.h"
#include "quillframe/presets.h"
#include "quillframe/store_memory.h"

namespace quillframe::test {

using browser::Entry;
using panel::Rect;
using browser::Place;
using browser::PresetBrowser;
using quillframe::presets::PresetPath;
using quillframe_model::preset::FactoryPreset;

inline constexpr std::array<FactoryPreset, 4> kBrowserFactory = {{
    {"Bass", "Sub", "# quillframe preset\nname = Sub\np0 = 0.1\n"},
    {"Bass", "Growl", "# quillframe preset\nname = Growl\np0 = 0.2\n"},
    {"Keys", "Bell", "# quillframe preset\nname = Bell\np0 = 0.3\n"},
    {"Pads", "Glass Pad", "# quillframe preset\nname = Glass Pad\np0 = 0.4\n"},
}};

inline std::string preset_text(std::string_view name, float cutoff) {
  return "# quillframe preset\nname = " + std::string(name) + "\np0 = " + std::to_string(cutoff) + "\n";
}

// Root: "Mine"; "Leads": "Lead 1", "Lead 2"; "Pads": "PADDED", "Soft", "Warm Pad".
inline void fill_store(quillframe::presets::PresetStore& store) {
  ASSERT_TRUE(store.write(PresetPath::root("Mine"), preset_text("Mine", 0.6f)));
  for (const char* n : {"Lead 1", "Lead 2"}) ASSERT_TRUE(store.write(PresetPath::create("Leads", n), preset_text(n, 0.7f)));
  for (const char* n : {"Warm Pad", "PADDED", "Soft"})
    ASSERT_TRUE(store.write(PresetPath::create("Pads", n), preset_text(n, 0.8f)));
}

// Rows of the places column for that store:
// 0 FACTORY, 1 Bass, 2 Keys, 3 Pads, 4 USER, 5 Uncategorised, 6 Leads, 7 Pads, 8 + New Folder.
inline constexpr std::size_t kRowBass = 1, kRowUserRoot = 5, kRowLeads = 6, kRowUserPads = 7, kRowNewFolder = 8;

struct Stack {
  editor::EditorState& state;
  std::vector<std::unique_ptr<panel::Panel>> panels;

  panel::Panel& top() { return *panels.back(); }
  template <class T>
  T* top_as() {
    return panels.empty() ? nullptr : dynamic_cast<T*>(panels.back().get());
  }
  PresetBrowser& browser() { return *dynamic_cast<PresetBrowser*>(panels.front().get()); }

  // Applies the reply to the stack; gives its text.
  std::string apply(panel::Reply reply) {
    const std::string text = text_of(reply);
    if (auto* o = std::get_if<panel::Reply::Open>(&reply.kind)) {
      panels.push_back(std::move(o->panel));
    } else if (auto* r = std::get_if<panel::Reply::Replace>(&reply.kind)) {
      panels.pop_back();
      panels.push_back(std::move(r->panel));
    } else if (std::holds_alternative<panel::Reply::Close>(reply.kind)) {
      panels.pop_back();
    }
    return text;
  }
  std::string send(const RawEvent& event) { return apply(top().input(event, state)); }
  std::string click(float x, float y) {
    send(press(x, y));
    return send(release(x, y));
  }
  std::string right_click(float x, float y) {
    return apply(top().input({raw::Press{{}, {x, y}, quillframe_core::input::PointerButton::Right}, 0}, state));
  }
  void type(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) send(typed(quillframe_base::utf8::next(text, i)));
  }
  // The view's sync: every panel's update, bottom first.
  void refresh() {
    for (auto& p : panels) (void)p->update(state);
  }
};

struct BrowserFixture : ::testing::Test {
  Editor e;
  Stack stack{e.state, {}};

  void SetUp() override {
    auto store = std::make_unique<quillframe::presets::MemoryStore>();
    fill_store(*store);
    e.state.set_presets(std::move(store), kBrowserFactory);
  }
  PresetBrowser& open() {
    stack.panels.clear();
    stack.panels.push_back(editor::presets::browser_for(e.state));
    return stack.browser();
  }
  quillframe::presets::PresetStore& store() { return **e.state.presets().store->borrow_mut(); }
  std::vector<quillframe::presets::Folder> tree() { return (*e.state.presets().store->borrow())->tree(); }

  // Centre of a row of either column.
  static float row_y(std::size_t i) { return 155 + 18 * static_cast<float>(i) + 9; }
  static constexpr float kPlaceX = 360, kPresetX = 600;
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& en : stack.browser().entries()) out.push_back(en.name);
    return out;
  }
};

}  // namespace quillframe::test
