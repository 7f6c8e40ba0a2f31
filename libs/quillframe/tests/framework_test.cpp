/*
 * Checks small framework pieces on their own: how Reply values combine, theme::with putting back
 * the previous theme even when the callable throws, Place keys and equality, which file names
 * count as imports, and how ScriptedPrompt tracks answers and dismissals. Replies are compared
 * through their streamed text, which abbreviates any payload as "(..)".
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "quillframe/panel.h"
#include "quillframe/place.h"
#include "quillframe/preset_io.h"
#include "quillframe/prompt.h"
#include "quillframe/theme.h"

namespace quillframe {
namespace {

using panel::Reply;
using quillframe_core::geom::Rect;

// Streams a Reply with its operator<< to get its short text form.
std::string text(const Reply& r) {
  std::ostringstream os;
  os << r;
  return os.str();
}

// A minimal panel that only gives Open and Replace replies something to carry.
class Dummy final : public panel::Panel {
 public:
  Rect rect() const override { return {}; }
  void draw(quillframe_core::paint::Pixmap&, const quillframe_core::paint::Transform&) override {}
  quillframe_core::cursor::CursorShape cursor(float, float) const override {
    return quillframe_core::cursor::CursorShape::Arrow;
  }
  Reply input(const quillframe_core::input::RawEvent&, editor::EditorState&) override { return Reply::ignored(); }
};

TEST(Reply, CombiningKeepsStackChangesAndJoinsRepaints) {
  const Rect a{1, 1, 1, 1}, b{2, 2, 2, 2};
  // Two repaints join their rectangles in order, a first.
  auto both = Reply::repaint({a}).and_then(Reply::repaint({b}));
  ASSERT_EQ(text(both), "Repaint(..)");
  EXPECT_EQ(std::get<Reply::Repaint>(both.kind).rects, (std::vector{a, b}));
  // Handled absorbs a repaint on either side.
  EXPECT_EQ(text(Reply::handled().and_then(Reply::repaint({a}))), "Handled");
  EXPECT_EQ(text(Reply::repaint({a}).and_then(Reply::handled())), "Handled");
  // A stack change wins over Ignored, and an Open followed by a Close stays an Open.
  EXPECT_EQ(text(Reply::ignored().and_then(Reply::close())), "Close");
  EXPECT_EQ(text(Reply::open(std::make_unique<Dummy>()).and_then(Reply::close())), "Open(..)");
  EXPECT_EQ(text(Reply::handled().and_then(Reply::replace(std::make_unique<Dummy>()))), "Replace(..)");
  // Ignored after a repaint keeps the repaint's rectangles.
  auto kept = Reply::repaint({a}).and_then(Reply::ignored());
  EXPECT_EQ(std::get<Reply::Repaint>(kept.kind).rects, std::vector{a});
  // A repaint with no rectangles reads as Ignored.
  EXPECT_EQ(text(Reply::repaint({})), "Ignored");
}

TEST(Theme, WithRestoresThePreviousThemeAlsoOnUnwind) {
  const theme::Theme defaults;
  EXPECT_EQ(theme::current(), defaults);
  EXPECT_EQ(defaults[theme::kHover], (theme::Colour{255, 255, 255, 18}));
  theme::Theme red;
  red[theme::kFill] = {255, 0, 0, 255};
  // with runs the callable under the given theme and returns its result.
  EXPECT_EQ(theme::with(red, [] { return theme::current()[theme::kFill]; }), (theme::Colour{255, 0, 0, 255}));
  EXPECT_EQ(theme::current(), defaults);
  // The default theme is back even after the callable throws.
  EXPECT_THROW(theme::with(red, []() -> int { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(theme::current(), defaults);
}

TEST(Place, KeysAndEquality) {
  EXPECT_EQ(browser::Place::user().key(), "user:");
  EXPECT_EQ(browser::Place::user("Pads").key(), "user:Pads");
  EXPECT_EQ(browser::Place::factory("Bass").key(), "factory:Bass");
  // user() and user(std::nullopt) are the same place, whose key is "user:".
  EXPECT_EQ(browser::Place::user(), browser::Place::user(std::nullopt));
  EXPECT_NE(browser::Place::user("Bass"), browser::Place::factory("Bass"));
}

TEST(PresetIo, ImportFileNamesIgnoreCase) {
  for (const char* yes : {"a.preset", "A.PRESET", "x.PresetBank", "y.presetban\xE2\x84\xAA", ".preset"})
    EXPECT_TRUE(presets::is_import_file(yes)) << yes;
  // Only the final extension counts, so "a.preset.txt" is rejected; an empty name is rejected too.
  for (const char* no : {"a.txt", "preset", "a.preset.txt", "a.presets", ""})
    EXPECT_FALSE(presets::is_import_file(no)) << no;
}

TEST(Prompt, TheFirstAnswerWinsUntilTaken) {
  auto p = prompt::ScriptedPrompt::create();
  auto q = p->prompt("Name", "old");
  EXPECT_FALSE(q.answer());
  p->answer("one");
  p->answer("two");
  auto a = q.answer();
  ASSERT_TRUE(a);
  // The first answer is kept and "two" is dropped, and taking the answer closes the question.
  EXPECT_EQ(std::get<std::string>(*a), "one");
  EXPECT_FALSE(q.open());
  p->answer(std::nullopt);  // stored again while the question lives
  EXPECT_TRUE(std::holds_alternative<prompt::Dismissed>(*q.answer()));
  // An answered question is never counted as dismissed.
  EXPECT_EQ(p->dismissed(), 0u);
}

TEST(Prompt, DroppingAnOpenQuestionCountsAsDismissedAndLateRepliesAreDropped) {
  auto p = prompt::ScriptedPrompt::create();
  {
    auto first = p->prompt("Name", "a");
    auto second = p->prompt("Save Preset As", "b");
    p->answer("only the latest");
    // The answer went to the newest question, so the first one is still waiting.
    EXPECT_FALSE(first.answer());
  }  // both dropped unread: both count
  EXPECT_EQ(p->dismissed(), 2u);
  p->answer("late");
  // An answer arriving after every question is gone changes no count.
  EXPECT_EQ(p->dismissed(), 2u);
  EXPECT_EQ(p->asked(), (std::vector<std::pair<std::string, std::string>>{{"Name", "a"}, {"Save Preset As", "b"}}));
  auto empty = prompt::ScriptedPrompt::create();
  // A prompt that never asked anything aborts on an answer.
  EXPECT_DEATH(empty->answer("x"), "a prompt is open");
}

}  // namespace
}  // namespace quillframe
