/*
 * Checks how Translator turns shell events into the editor's raw input kinds. Positions are
 * divided by the scale, and the last pointer position is kept for button events. Wheel pixels
 * become lines, the free functions modifiers() and button() map modifiers and buttons, and events
 * the editor has no use for give an empty optional.
 */
#include "quillframe-host-native/input_translate.h"

#include <gtest/gtest.h>

namespace quillframe_host_native::translate {
namespace {

namespace raw = quillframe_core::input::raw;
using quillframe_core::input::Key;
using quillframe_core::input::PointerButton;

// Unwraps a translated event as kind T; on an empty result or another kind it records a failure
// and returns a default T, so the test carries on instead of std::get throwing.
template <class T>
T as(const std::optional<RawKind>& k) {
  EXPECT_TRUE(k.has_value());
  EXPECT_TRUE(k && std::holds_alternative<T>(*k));
  return k && std::holds_alternative<T>(*k) ? std::get<T>(*k) : T{};
}

TEST(Translator, PointerPositionsAreLogicalAndForgottenOnScaleChange) {
  // Both coordinates are divided by the first scale here: the move to (300, 150) becomes (200,
  // 100) and the drop at (30, 60) becomes (20, 40).
  Translator t(1.5, 1.0);
  // A press before any move has no known pointer and reports (-1, -1).
  auto press = as<raw::Press>(t.translate(shell::ev::ButtonPressed{{shell::MouseButton::Left}, {}, {}}));
  EXPECT_EQ(press.pos, (Point{-1, -1}));

  auto move = as<raw::Move>(t.translate(shell::ev::PointerMoved{{300, 150}, {}}));
  EXPECT_EQ(move.pos, (Point{200, 100}));
  // Button events carry no position of their own and report the last moved-to pointer position.
  auto release = as<raw::Release>(t.translate(shell::ev::ButtonReleased{{shell::MouseButton::Right}, {}, {}}));
  EXPECT_EQ(release.pos, (Point{200, 100}));
  EXPECT_EQ(release.button, PointerButton::Right);

  // A drop has its own position and leaves the stored pointer alone.
  auto drop = as<raw::Drop>(
      t.translate(shell::ev::DragDropped{{30, 60}, {}, shell::DropData{std::vector<std::string>{"/a.preset", "/b"}}}));
  EXPECT_EQ(drop.pos, (Point{20, 40}));
  EXPECT_EQ(std::get<quillframe_core::input::DroppedFiles>(drop.payload).paths,
            (std::vector<std::string>{"/a.preset", "/b"}));
  EXPECT_EQ(t.pointer(), (Point{200, 100}));

  // A new scale forgets the stored pointer, which was kept in the old logical units.
  t.set_scale(2.0, 2.0);
  EXPECT_EQ(t.pointer(), (Point{-1, -1}));
}

TEST(Translator, WheelPixelsBecomeLinesAtTheHostScale) {
  Translator t(1.5, 1.5);
  // With both scales at 1.5, 24 pixels make one line: -24 becomes -1 and 48 becomes 2, while line
  // deltas pass through unchanged.
  auto px = as<raw::Wheel>(t.translate(shell::ev::WheelScrolled{{shell::WheelDelta::Pixels, -24, 48}, {}}));
  EXPECT_EQ(px.delta.x, -1.0f);
  EXPECT_EQ(px.delta.y, 2.0f);
  auto lines = as<raw::Wheel>(t.translate(shell::ev::WheelScrolled{{shell::WheelDelta::Lines, 0, 3}, {}}));
  EXPECT_EQ(lines.delta.y, 3.0f);
}

TEST(Translator, ModifiersAndButtons) {
  shell::Modifiers all{.shift = true, .control = true, .alt = true, .meta = true, .super = true,
                       .alt_graph = true, .caps_lock = true, .num_lock = true};
  // Control alone sets the last two fields, command among them as the key test shows, while meta,
  // super, alt_graph and caps_lock together set none.
  EXPECT_EQ(modifiers(all), (quillframe_core::input::Modifiers{true, true, true, true}));
  EXPECT_EQ(modifiers({.control = true}), (quillframe_core::input::Modifiers{false, false, true, true}));
  EXPECT_EQ(modifiers({.meta = true, .super = true, .alt_graph = true, .caps_lock = true}),
            quillframe_core::input::Modifiers{});

  const struct {
    shell::MouseButton in;
    PointerButton out;
  } cases[] = {{{shell::MouseButton::Left}, PointerButton::Left},
               {{shell::MouseButton::Middle}, PointerButton::Middle},
               {{shell::MouseButton::Back}, PointerButton::other(3)},
               {{shell::MouseButton::Forward}, PointerButton::other(4)},
               {{shell::MouseButton::Other, 11}, PointerButton::other(11)}};
  // Back and Forward have no named button and map to other(3) and other(4); Other keeps its own
  // number.
  for (const auto& c : cases) EXPECT_EQ(button(c.in), c.out);
}

TEST(Translator, KeysByNameModifierKeysDropped) {
  Translator t(1.0, 1.0);
  // A key that is itself a modifier gives no event.
  EXPECT_FALSE(t.translate(shell::ev::Keyboard{"Shift", false, true, {.shift = true}}));
  auto down = as<raw::Key>(t.translate(shell::ev::Keyboard{"Enter", false, true, {}}));
  EXPECT_EQ(down.key, Key::Enter);
  EXPECT_TRUE(down.pressed);
  auto up = as<raw::Key>(t.translate(shell::ev::Keyboard{"Enter", false, false, {}}));
  EXPECT_FALSE(up.pressed);
  // Control held with a character key sets the command modifier.
  auto ch = as<raw::Key>(t.translate(shell::ev::Keyboard{"z", true, true, {.control = true}}));
  EXPECT_EQ(ch.key, Key::character(U'z'));
  EXPECT_TRUE(ch.mods.command);
}

TEST(Translator, EventsTheEditorDoesNotUseGiveNothing) {
  Translator t(1.0, 1.0);
  // Leaving the window and losing focus are the only ones kept; the rest below give nothing,
  // including a drop without files, unlike the drop with paths in the first test.
  EXPECT_TRUE(std::holds_alternative<raw::Leave>(*t.translate(shell::ev::PointerLeft{})));
  EXPECT_TRUE(std::holds_alternative<raw::FocusLost>(*t.translate(shell::ev::FocusLost{})));
  const shell::Event unused[] = {shell::ev::PointerEntered{},
                                 shell::ev::DragEntered{{1, 1}, {}, {std::vector<std::string>{"/x"}}},
                                 shell::ev::DragMoved{},
                                 shell::ev::DragLeft{},
                                 shell::ev::DragDropped{{1, 1}, {}, {}},  // no files
                                 shell::ev::Focused{},
                                 shell::ev::Resized{},
                                 shell::ev::WillClose{}};
  // The variant index names the event that failed.
  for (const auto& e : unused) EXPECT_FALSE(t.translate(e)) << e.index();
}

}  // namespace
}  // namespace quillframe_host_native::translate
