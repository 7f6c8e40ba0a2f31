/*
 * Exercises TextField, a single-line editor whose text stays valid UTF-8 free of control
 * characters, with caret, anchor and length counted in characters rather than bytes. Keys, typed
 * characters, pastes and pointer presses or drags edit the text and selection and return a Reply;
 * Enter hands the text to the field's submit action and returns that action's reply. Typing,
 * pasting and set_text stop at kMaxChars (64 here), though the initial text is kept whole. When
 * the editor state holds a text prompt, poll() asks the host instead of editing in place and takes
 * its answer. Drawing measures the text at the current scale, which sets the scroll that keeps the
 * caret in view.
 */
#include "quillframe/text_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "panel_testing.h"
#include "quillframe-core/paint.h"
#include "quillframe/prompt.h"
#include "quillframe/theme.h"

namespace quillframe::textfield {
namespace {

using panel::Reply;
using quillframe_core::paint::Transform;
using test::keyed;
using test::text_of;
using test::typed;
using quillframe_core::cursor::CursorShape;
namespace in = quillframe_core::input;

// Default field rectangle; the hostile-text test presses inside it and then moves 50 pixels past
// its right edge.
constexpr Rect kRect{10, 10, 200, 20};

// Submits record what they were given.
struct Submits {
  // Texts handed to the submit action, in call order.
  std::vector<std::string> texts;
  // action() returns a callback that captures this, so the Submits must outlive every field it is
  // given to. reply chooses what the callback returns, Handled by default.
  OnEnter action(Reply (*reply)() = &Reply::handled) {
    return [this, reply](std::string_view t, editor::EditorState&) {
      texts.emplace_back(t);
      return reply();
    };
  }
};

// A field whose submit action ignores everything, for tests where Enter's outcome does not matter.
TextField field(std::string_view text, Rect r = kRect) {
  return TextField(r, text, [](std::string_view, editor::EditorState&) { return Reply::ignored(); });
}

// Strict check, independent of the field's own decoder.
bool valid_utf8_without_controls(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: below 0x80 one byte, 110xxxxx two,
    // 1110xxxx three, 11110xxx four. A continuation byte, or 0xF8 and above, gives 0 and fails.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // 0x7F >> n masks the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For "é" (0xC3 0xA9): 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t ch = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      ch = (ch << 6) | (c & 0x3F);
    }
    // The smallest code point each length may encode; anything below is overlong. For example,
    // 0xC0 0xAF decodes to 0x2F, under 0x80, and is refused.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kMin[n] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
    // C0 controls, DEL and the C1 range 0x80..0x9F all fail.
    if (ch < 32 || (ch >= 127 && ch <= 159)) return false;
    i += n;
  }
  return true;
}

class TextFieldTest : public ::testing::Test {
 protected:
  test::Editor editor;
  // state refers into editor, so editor must be declared first for the reference to be bound to a
  // constructed object.
  editor::EditorState& state = editor.state;
};

TEST_F(TextFieldTest, StartsWithItsWholeTextSelectedAndTypingReplacesIt) {
  // A new field selects its whole text, 0..8, so the first typed character replaces everything.
  // The default title is "Name".
  TextField f = field("Warm Pad");
  EXPECT_EQ(f.selection(), (std::pair<std::size_t, std::size_t>{0, 8}));
  EXPECT_EQ(f.title(), "Name");
  EXPECT_TRUE(f.takes_text());
  EXPECT_EQ(text_of(f.input(typed(U'x'), state)), "Handled");
  EXPECT_EQ(f.text(), "x");
  EXPECT_EQ(f.caret(), 1u);
  EXPECT_EQ(f.anchor(), 1u);
  EXPECT_EQ(std::move(f).with_title("Preset Name").title(), "Preset Name");
}

// The limit applies to changes, not to construction. A 70-character initial text stays 70 long,
// but typing at its end is swallowed (still Handled), and set_text cuts to 64 and selects the
// result.
TEST_F(TextFieldTest, TheLimitCutsTypingPasteAndSetTextButNotTheInitialText) {
  const std::string seventy(70, 'n');
  TextField f = field(seventy);
  EXPECT_EQ(f.len(), 70u) << "the initial text is kept whole";
  f.input(keyed(in::Key::End), state);
  EXPECT_EQ(text_of(f.input(typed(U'x'), state)), "Handled");
  EXPECT_EQ(f.text(), seventy);
  f.set_text(seventy);
  EXPECT_EQ(f.len(), 64u);
  EXPECT_EQ(f.selection(), (std::pair<std::size_t, std::size_t>{0, 64}));

  TextField sixty = field(std::string(60, 'a'));
  sixty.input(keyed(in::Key::End), state);
  // A paste fills only the room left: 64 - 60 = 4 of the 100 characters.
  sixty.paste(std::string(100, 'b'));
  EXPECT_EQ(sixty.text(), std::string(60, 'a') + "bbbb");

  // A multi-byte character is one position for the limit, caret and selection.
  TextField wide = field("");
  // Each 'é' is two bytes, so 64 characters take 128 bytes, while caret and len both count 64.
  for (int i = 0; i < 70; ++i) wide.insert(U'é');
  EXPECT_EQ(wide.len(), 64u);
  EXPECT_EQ(wide.text().size(), 128u);
  EXPECT_EQ(wide.caret(), 64u);
  // Shift+Left selects the last character and Backspace removes it, leaving 63.
  wide.input(keyed(in::Key::ArrowLeft, test::shift()), state);
  wide.input(keyed(in::Key::Backspace), state);
  EXPECT_EQ(wide.len(), 63u);
  EXPECT_EQ(wide.caret(), 63u);
}

// One key case: the field starts with text and the given caret and anchor, receives event, and
// must then give reply (as spelled by text_of), the text after, and the new caret and anchor.
struct KeyCase {
  const char* what;
  const char* text;
  std::size_t caret, anchor;
  in::RawEvent event;
  const char* reply;
  const char* after;
  std::size_t caret_after, anchor_after;
};

TEST_F(TextFieldTest, KeysEditAndMoveAsTheTableSays) {
  // The rows cover deletion with and without a selection (both Backspace and Delete take only the
  // selection); cursor keys that collapse a selection to its start or end; shift, which keeps the
  // anchor; select-all combinations; refused characters, which are Handled no-ops; and keys left
  // to the parent as Ignored.
  const KeyCase cases[] = {
      {"backspace deletes before the caret", "abcd", 2, 2, keyed(in::Key::Backspace), "Handled", "acd", 1, 1},
      {"backspace at 0 changes nothing", "abcd", 0, 0, keyed(in::Key::Backspace), "Handled", "abcd", 0, 0},
      {"backspace takes the selection only", "abcd", 1, 3, keyed(in::Key::Backspace), "Handled", "ad", 1, 1},
      {"delete deletes after the caret", "abcd", 1, 1, keyed(in::Key::Delete), "Handled", "acd", 1, 1},
      {"delete at the end changes nothing", "abcd", 4, 4, keyed(in::Key::Delete), "Handled", "abcd", 4, 4},
      {"delete takes the selection", "abcd", 3, 1, keyed(in::Key::Delete), "Handled", "ad", 1, 1},
      {"home", "abcd", 2, 2, keyed(in::Key::Home), "Handled", "abcd", 0, 0},
      {"shift home extends", "abcd", 2, 3, keyed(in::Key::Home, test::shift()), "Handled", "abcd", 0, 3},
      {"arrow up acts as home", "abcd", 2, 2, keyed(in::Key::ArrowUp), "Handled", "abcd", 0, 0},
      {"end", "abcd", 2, 2, keyed(in::Key::End), "Handled", "abcd", 4, 4},
      {"shift arrow down extends", "abcd", 1, 1, keyed(in::Key::ArrowDown, test::shift()), "Handled", "abcd", 4, 1},
      {"left moves", "abcd", 2, 2, keyed(in::Key::ArrowLeft), "Handled", "abcd", 1, 1},
      {"left at 0 stays", "abcd", 0, 0, keyed(in::Key::ArrowLeft), "Handled", "abcd", 0, 0},
      {"left collapses to the start", "abcd", 3, 1, keyed(in::Key::ArrowLeft), "Handled", "abcd", 1, 1},
      {"shift left extends", "abcd", 3, 1, keyed(in::Key::ArrowLeft, test::shift()), "Handled", "abcd", 2, 1},
      {"right moves", "abcd", 2, 2, keyed(in::Key::ArrowRight), "Handled", "abcd", 3, 3},
      {"right at the end stays", "abcd", 4, 4, keyed(in::Key::ArrowRight), "Handled", "abcd", 4, 4},
      {"right collapses to the end", "abcd", 1, 3, keyed(in::Key::ArrowRight), "Handled", "abcd", 3, 3},
      {"shift right extends", "abcd", 1, 3, keyed(in::Key::ArrowRight, test::shift()), "Handled", "abcd", 2, 3},
      {"ctrl+a selects all", "abcd", 2, 2, typed(U'a', test::ctrl()), "Handled", "abcd", 4, 0},
      {"command+A selects all", "abcd", 2, 2, typed(U'A', {false, false, false, true}), "Handled", "abcd", 4, 0},
      {"ctrl-only a is not select all", "abcd", 2, 2, typed(U'a', {false, false, true, false}), "Ignored", "abcd", 2,
       2},
      {"other ctrl characters do nothing", "abcd", 2, 2, typed(U'z', test::ctrl()), "Ignored", "abcd", 2, 2},
      {"alt does not block typing", "abcd", 2, 2, typed(U'x', {false, true, false, false}), "Handled", "abxcd", 3, 3},
      {"typing replaces the selection", "abcd", 1, 3, typed(U'x'), "Handled", "axd", 2, 2},
      {"a control character is ignored", "abcd", 2, 2, typed(U'\t'), "Handled", "abcd", 2, 2},
      {"a C1 control is ignored", "abcd", 2, 2, typed(U'\u0085'), "Handled", "abcd", 2, 2},
      {"a surrogate is ignored", "abcd", 2, 2, typed(char32_t{0xD800}), "Handled", "abcd", 2, 2},
      {"past U+10FFFF is ignored", "abcd", 2, 2, typed(char32_t{0x110000}), "Handled", "abcd", 2, 2},
      {"a release is ignored", "abcd", 2, 2, keyed(in::Key::Backspace, {}, false), "Ignored", "abcd", 2, 2},
      {"escape", "abcd", 2, 2, keyed(in::Key::Escape), "Ignored", "abcd", 2, 2},
      {"tab", "abcd", 2, 2, keyed(in::Key::Tab), "Ignored", "abcd", 2, 2},
      {"page up", "abcd", 2, 2, keyed(in::Key::PageUp), "Ignored", "abcd", 2, 2},
      {"page down", "abcd", 2, 2, keyed(in::Key::PageDown), "Ignored", "abcd", 2, 2},
      {"modifier", "abcd", 2, 2, keyed(in::Key::Modifier), "Ignored", "abcd", 2, 2},
      {"unidentified", "abcd", 2, 2, keyed(in::Key::Unidentified), "Ignored", "abcd", 2, 2},
      {"multi-byte backspace", "aéü", 2, 2, keyed(in::Key::Backspace), "Handled", "aü", 1, 1},
      {"multi-byte typing", "aü", 1, 1, typed(U'€'), "Handled", "a€ü", 2, 2},
  };
  // Each case first reaches its caret and anchor by Home, then plain Right anchor times, then
  // shift+Left or shift+Right toward the caret. For caret 1 and anchor 3 that is three Rights,
  // then two shift+Lefts. The ASSERTs stop a case whose setup failed, since its results would
  // describe the wrong state.
  for (const KeyCase& c : cases) {
    TextField f = field(c.text);
    f.input(keyed(in::Key::Home), state);
    for (std::size_t i = 0; i < c.anchor; ++i) f.input(keyed(in::Key::ArrowRight), state);
    const bool back = c.caret < c.anchor;
    const std::size_t steps = back ? c.anchor - c.caret : c.caret - c.anchor;
    for (std::size_t i = 0; i < steps; ++i)
      f.input(keyed(back ? in::Key::ArrowLeft : in::Key::ArrowRight, test::shift()), state);
    ASSERT_EQ(f.caret(), c.caret) << c.what;
    ASSERT_EQ(f.anchor(), c.anchor) << c.what;

    EXPECT_EQ(text_of(f.input(c.event, state)), c.reply) << c.what;
    EXPECT_EQ(f.text(), c.after) << c.what;
    EXPECT_EQ(f.caret(), c.caret_after) << c.what;
    EXPECT_EQ(f.anchor(), c.anchor_after) << c.what;
  }
}

TEST_F(TextFieldTest, EnterRunsTheSubmitActionWithTheTextAndReturnsItsReply) {
  Submits submits;
  TextField f(kRect, "Bass", submits.action(&Reply::close));
  // Enter submits even with shift held, and input returns the action's own reply, Close.
  EXPECT_EQ(text_of(f.input(keyed(in::Key::Enter, test::shift()), state)), "Close");
  EXPECT_EQ(submits.texts, std::vector<std::string>{"Bass"});
  // A released Enter is ignored and does not submit again.
  EXPECT_EQ(text_of(f.input(keyed(in::Key::Enter, {}, false), state)), "Ignored");
  EXPECT_EQ(submits.texts.size(), 1u);

  // The field owns move-only actions.
  auto owned = std::make_unique<int>(7);
  // The callable holds a unique_ptr, so the field must not require its action to be copyable.
  TextField g(kRect, "", [p = std::move(owned)](std::string_view, editor::EditorState&) {
    return *p == 7 ? Reply::handled() : Reply::ignored();
  });
  EXPECT_EQ(text_of(g.input(keyed(in::Key::Enter), state)), "Handled");
}

TEST_F(TextFieldTest, PasteTrimsTurnsControlsIntoSpacesAndNeedsAClipboard) {
  TextField f = field("");
  // Paste maps every control character to one space and then trims both ends: " \t a\r\nb  \n"
  // becomes "   a  b   ", then "a  b". The CR-LF pair leaves two spaces.
  f.paste(" \t a\r\nb  \n");
  EXPECT_EQ(f.text(), "a  b") << "each control character, CR and LF alike, becomes one space";
  f.set_text("");
  f.paste("  x\ny  ");
  EXPECT_EQ(f.text(), "x y");

  // Ctrl+V reads the state's clipboard. With no clipboard, a clipboard yielding nullopt, or a
  // default-constructed one, the key is ignored and the text is unchanged.
  EXPECT_EQ(text_of(f.input(typed(U'v', test::ctrl()), state)), "Ignored") << "no clipboard source";
  state.set_clipboard(std::make_shared<editor::Clipboard>([] { return std::optional<std::string>{}; }));
  EXPECT_EQ(text_of(f.input(typed(U'v', test::ctrl()), state)), "Ignored") << "no clipboard text";
  state.set_clipboard(std::make_shared<editor::Clipboard>());
  EXPECT_EQ(text_of(f.input(typed(U'V', test::ctrl()), state)), "Ignored") << "an empty hook";
  EXPECT_EQ(f.text(), "x y");

  // With a clipboard answering " Lead\n", the cleaned "Lead" is inserted at the caret (the end),
  // leaving the caret after it at 7.
  state.set_clipboard(std::make_shared<editor::Clipboard>([] { return std::optional<std::string>{" Lead\n"}; }));
  f.input(keyed(in::Key::End), state);
  EXPECT_EQ(text_of(f.input(typed(U'V', test::ctrl()), state)), "Handled");
  EXPECT_EQ(f.text(), "x yLead");
  EXPECT_EQ(f.caret(), 7u);
}

TEST_F(TextFieldTest, HostileTextNeverBreaksTheField) {
  // Each hostile string goes through five routes: the constructor, set_text, paste, a prompt
  // answer, and typing its first 200 bytes one at a time, each byte as a code point 0..255. Every
  // resulting field must hold valid UTF-8 without controls, with caret and anchor inside it, both
  // before and after a round of edits and pointer input.
  const std::string hostile[] = {
      std::string("a\xff\xfe" "b"),                    // bytes that never start UTF-8
      std::string("\xc3"),                             // a cut-off sequence
      std::string("\xe2\x82"),                         // another
      std::string("\xc0\xaf" "x"),                     // an overlong slash
      std::string("\xed\xa0\x80"),                     // an encoded surrogate
      std::string("\xf4\x90\x80\x80"),                 // past U+10FFFF
      std::string("n\0ul\0l", 6),                      // NUL
      std::string("\x1b[31mred\x7f\xc2\x85\xc2\x9f"),  // escape, DEL, C1
      std::string("\u202eevil\u202c\u200b\u200d\ufeff\u2066x\u2069"),  // bidi and zero-width
      std::string(10000, 'w'),
      std::string(5000, '\n') + "z" + std::string(5000, '\0'),
  };
  for (const std::string& h : hostile) {
    TextField made = field(h);
    TextField set = field("");
    set.set_text(h);
    TextField pasted = field("start");
    pasted.paste(h);
    TextField answered = field("");
    // A scripted host: the first poll asks it, the answer is queued, and the second poll takes it.
    // The prompt is cleared afterwards so later fields edit in place.
    auto host = prompt::ScriptedPrompt::create();
    state.set_text_prompt(host);
    answered.poll(state);
    host->answer(h);
    answered.poll(state);
    state.set_text_prompt(nullptr);
    TextField typed_in = field("");
    for (const char c : h.substr(0, 200)) typed_in.input(typed(static_cast<unsigned char>(c)), state);

    for (TextField* f : {&made, &set, &pasted, &answered, &typed_in}) {
      EXPECT_TRUE(valid_utf8_without_controls(f->text())) << testing::PrintToString(h);
      EXPECT_LE(f->caret(), f->len());
      EXPECT_LE(f->anchor(), f->len());
      // Editing at every position stays within the text.
      f->input(keyed(in::Key::End), state);
      f->input(keyed(in::Key::ArrowLeft, test::shift()), state);
      f->input(keyed(in::Key::Backspace), state);
      // The press sets caret and anchor, and the move 50 pixels past the right edge drags from
      // that press, so the typed 'é' replaces what the drag selected.
      f->input(test::press(kRect.x + 100, 20), state);
      f->input(test::move(kRect.x + kRect.w + 50, 20), state);
      f->input(typed(U'é'), state);
      EXPECT_TRUE(valid_utf8_without_controls(f->text()));
      EXPECT_LE(f->caret(), f->len());
      EXPECT_LE(f->anchor(), f->len());
    }
    // And every one draws, at a fractional zoom too.
    quillframe_core::paint::Pixmap pm = *quillframe_core::paint::Pixmap::create(330, 60);
    // Drawing at 1.5 re-measures the text; the scroll must never exceed the width of the whole
    // text.
    made.draw(pm, Transform::from_scale(1.5f, 1.5f));
    pasted.draw(pm, Transform::from_scale(1.5f, 1.5f));
    EXPECT_LE(made.scroll(), made.x_of(made.len()));
    // Only the constructed field may exceed kMaxChars, since its initial text is kept whole.
    EXPECT_LE(set.len(), TextField::kMaxChars);
    EXPECT_LE(pasted.len(), TextField::kMaxChars);
    EXPECT_LE(answered.len(), TextField::kMaxChars);
  }

  TextField f = field("");
  // NUL pastes as a space, like the other control characters.
  f.paste(std::string("n\0ul", 4));
  EXPECT_EQ(f.text(), "n ul") << "NUL pastes as a space";
  // set_text replaces the malformed byte with one U+FFFD, so len counts a, U+FFFD and b as 3.
  f.set_text("a\xff" "b");
  EXPECT_EQ(f.text(), "a\uFFFDb") << "a malformed byte becomes U+FFFD, one character";
  EXPECT_EQ(f.len(), 3u);
  // Format characters are not controls, so this four-character text keeps all four.
  f.set_text("\u202eab\u200b");
  EXPECT_EQ(f.len(), 4u) << "format characters are kept and count as characters";
  test::dump_png(test::render(f, 2, 220, 40), "text_field_format_characters");
}

TEST_F(TextFieldTest, APressPlacesTheCaretAtTheNearestBoundaryAndShiftExtends) {
  TextField f = field("abcdef");
  // Presses snap to the nearest character boundary. origin is the rect's x plus kPadding, and
  // x_of(i) is the offset of boundary i from it.
  const float origin = kRect.x + TextField::kPadding;
  // Just right of the middle of "c" goes after it; just left, before it.
  const float mid_c = origin + (f.x_of(2) + f.x_of(3)) / 2;
  EXPECT_EQ(text_of(f.input(test::press(mid_c + 0.2f, 15), state)), "Handled");
  EXPECT_EQ(f.caret(), 3u);
  EXPECT_EQ(f.anchor(), 3u);
  f.input(test::release(mid_c, 15), state);
  f.input(test::press(mid_c - 0.2f, 15), state);
  EXPECT_EQ(f.caret(), 2u);
  f.input(test::release(0, 0), state);

  // Shift+press moves only the caret, extending the selection from the anchor at 2 to 5.
  f.input(test::press(origin + f.x_of(5), 15, test::shift()), state);
  EXPECT_EQ(f.selection(), (std::pair<std::size_t, std::size_t>{2, 5}));
  f.input(test::release(0, 0), state);
  // Far left and far right land on the ends; the press is not tested
  // against the rectangle.
  f.input(test::press(-500, 300), state);
  EXPECT_EQ(f.caret(), 0u);
  // Dragging after that press keeps the anchor at 0 and carries the caret to the end, 6, replying
  // with a repaint of the whole field rectangle.
  const auto r = f.input(test::move(1000, 15), state);
  EXPECT_EQ(text_of(r), "Repaint(..)");
  EXPECT_EQ(std::get<Reply::Repaint>(r.kind).rects, std::vector<Rect>{kRect});
  EXPECT_EQ(f.selection(), (std::pair<std::size_t, std::size_t>{0, 6})) << "dragging keeps the anchor";
  // The release ends the drag and is itself ignored; a later move changes nothing.
  EXPECT_EQ(text_of(f.input(test::release(0, 0), state)), "Ignored");
  EXPECT_EQ(text_of(f.input(test::move(20, 15), state)), "Ignored") << "no drag after the release";
  // The text cursor is shown at any point, even outside the rectangle.
  EXPECT_EQ(f.cursor(0, 0), CursorShape::Text);
  EXPECT_EQ(text_of(f.input({in::raw::Leave{}}, state)), "Ignored");
}

TEST_F(TextFieldTest, BoundaryOffsetsMatchTheMeasuredWidthOfEachPrefix) {
  // Kerned pairs and a scale change: the pointer's one-pass offsets must
  // agree with x_of, or a press lands next to where the caret is drawn.
  TextField f = field("AVAWAY To. Ty,");
  quillframe_core::paint::Pixmap pm = *quillframe_core::paint::Pixmap::create(500, 100);
  for (const float s : {1.0f, 1.25f, 2.0f}) {
    f.draw(pm, Transform::from_scale(s, s));
    for (std::size_t i = 0; i <= f.len(); ++i) {
      // Each draw re-measures at scale s. x_of(i) minus the scroll is where boundary i sits on
      // screen, so a press there must give caret i for every boundary, including the end.
      f.input(test::press(kRect.x + TextField::kPadding + f.x_of(i) - f.scroll(), 15), state);
      EXPECT_EQ(f.caret(), i) << "scale " << s;
      f.input(test::release(0, 0), state);
    }
  }
}

TEST_F(TextFieldTest, TheCaretStaysInViewAndScrollNeverPassesTheText) {
  // A 60-wide field leaves 60 - 12 = 48 pixels for text. Thirty 'm's are wider than that, so
  // moving to the end scrolls.
  TextField f = field("", {0, 0, 60, 20});
  for (int i = 0; i < 30; ++i) f.insert(U'm');
  f.input(keyed(in::Key::End), state);
  const float visible = 60 - 12;
  EXPECT_GT(f.scroll(), 0);
  EXPECT_FLOAT_EQ(f.scroll(), f.x_of(30) - visible) << "the caret at the end sits at the right edge";
  f.input(keyed(in::Key::Home), state);
  // Home brings the caret to 0 and the scroll back to 0.
  EXPECT_EQ(f.scroll(), 0);
  f.input(keyed(in::Key::End), state);
  // Twenty-seven backspaces from the end leave "mmm", which fits, so the scroll clamps back to 0.
  for (int i = 0; i < 27; ++i) f.input(keyed(in::Key::Backspace), state);
  EXPECT_EQ(f.scroll(), 0) << "a short text scrolls back home";

  // Drawing at a new scale re-measures and re-clamps.
  TextField g = field(std::string(40, 'W'), {0, 0, 120, 20});
  g.input(keyed(in::Key::End), state);
  const float at1 = g.scroll();
  quillframe_core::paint::Pixmap pm = *quillframe_core::paint::Pixmap::create(300, 60);
  g.draw(pm, Transform::from_scale(1.5f, 1.5f));
  EXPECT_NE(g.scroll(), at1);
  EXPECT_FLOAT_EQ(g.scroll(), g.x_of(40) - (120 - 12));
}

TEST_F(TextFieldTest, AHostPromptTakesTheQuestionAndItsAnswerSubmits) {
  Submits submits;
  TextField f = TextField(kRect, "Old", submits.action()).with_title("Preset Name");
  // Without a text prompt in the state, poll() does nothing and the field keeps taking keys.
  EXPECT_EQ(text_of(f.poll(state)), "Ignored") << "no text prompt: edited in place";
  EXPECT_TRUE(f.takes_text());

  auto host = prompt::ScriptedPrompt::create();
  // Once a prompt is set, the first poll asks it with the field's title and current text, and the
  // field stops taking keys. Further polls wait without asking again.
  state.set_text_prompt(host);
  EXPECT_EQ(text_of(f.poll(state)), "Ignored");
  EXPECT_FALSE(f.takes_text()) << "keys go to the window once the host was asked";
  EXPECT_EQ(host->asked(), (std::vector<std::pair<std::string, std::string>>{{"Preset Name", "Old"}}));
  EXPECT_EQ(text_of(f.poll(state)), "Ignored") << "no second question while one is pending";
  EXPECT_EQ(host->asked().size(), 1u);

  // Two answers are queued, but one poll takes only the first. It cleans that answer as a paste
  // would (the newline becomes a space), stores and selects it, and submits it, returning the
  // action's Handled.
  host->answer("New\nName");
  host->answer("second");
  EXPECT_EQ(text_of(f.poll(state)), "Handled") << "the submit's Handled stays Handled";
  EXPECT_EQ(f.text(), "New Name") << "the first answer, cleaned";
  EXPECT_EQ(submits.texts, std::vector<std::string>{"New Name"});
  EXPECT_EQ(f.selection(), (std::pair<std::size_t, std::size_t>{0, 8}));

  // A poll after an answer that left the field open asks the host again. A dismissal (nullopt)
  // then closes the field without submitting.
  f.poll(state);
  EXPECT_EQ(host->asked().size(), 2u) << "asks again after an answer that left it open";
  host->answer(std::nullopt);
  EXPECT_EQ(text_of(f.poll(state)), "Close") << "a dismissal closes a plain field";
  EXPECT_EQ(submits.texts.size(), 1u);

  // A submit that changes the stack passes through; answered() takes an
  // answer without submitting.
  TextField g(kRect, "", submits.action(&Reply::close));
  g.poll(state);
  host->answer("x");
  // The submit's Close reply passes out of poll unchanged.
  EXPECT_EQ(text_of(g.poll(state)), "Close");
  TextField h = field("");
  // answered() is empty both before ask() and while the question is unanswered. Afterwards it
  // returns the answer as the string alternative, stores it as the text and drops the prompt.
  EXPECT_FALSE(h.answered());
  h.ask(state);
  EXPECT_FALSE(h.answered());
  host->answer("taken");
  const auto answer = h.answered();
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::get<std::string>(*answer), "taken");
  EXPECT_EQ(h.text(), "taken");
  EXPECT_FALSE(h.has_prompt());

  // Dropping a field with a pending question dismisses it.
  const std::size_t before = host->dismissed();
  {
    // k asks and then goes out of scope with the question still pending. Its destruction must tell
    // the host, raising the dismissal count by one.
    TextField k = field("");
    k.ask(state);
  }
  EXPECT_EQ(host->dismissed(), before + 1);
}

// Where the field puts its colours, at zoom 1 and 2: fill inside, selection
// band over the selected characters, text, caret and the outline on the
// edge, all in the current theme.
TEST_F(TextFieldTest, DrawsFillSelectionTextCaretAndOutlineInTheTheme) {
  using quillframe_core::paint::Pixmap;
  using quillframe_core::paint::PremultipliedRgba8;
  // A theme with four distinct opaque colours, so exact pixel equality can tell fill, outline,
  // text and selection apart. theme::with applies it only during the draw.
  theme::Theme t;
  t[theme::kFill] = {10, 20, 30, 255};
  t[theme::kOutline] = {250, 200, 0, 255};
  t[theme::kText] = {0, 255, 0, 255};
  t[theme::kSelection] = {0, 0, 255, 255};
  const PremultipliedRgba8 page{255, 255, 255, 255};
  const Rect r{20, 10, 160, 20};
  for (const float s : {1.0f, 2.0f}) {
    TextField f(r, "Keys Hello", [](std::string_view, editor::EditorState&) { return Reply::ignored(); });
    f.input(keyed(in::Key::Home), state);
    // Four shift+Rights from the start select "Keys", with anchor 0 and caret 4.
    for (int i = 0; i < 4; ++i) f.input(keyed(in::Key::ArrowRight, test::shift()), state);  // "Keys"
    Pixmap pm = *Pixmap::create(static_cast<std::uint32_t>(200 * s), static_cast<std::uint32_t>(40 * s));
    pm.fill(page);
    theme::with(t, [&] { f.draw(pm, Transform::from_scale(s, s)); });
    test::dump_png(pm, "text_field_zoom" + std::to_string(static_cast<int>(s)));
    // px maps a layout point to the device pixel containing it at scale s.
    const auto px = [&](float x, float y) {
      return pm.pixel(static_cast<std::uint32_t>(std::floor(x * s)), static_cast<std::uint32_t>(std::floor(y * s)));
    };
    const float origin = r.x + TextField::kPadding;
    const float mid = r.y + r.h / 2;
    // Pixels left of the rect keep the white page.
    EXPECT_EQ(px(r.x - 2, mid), page) << "nothing outside";
    EXPECT_EQ(px(r.x + 2, r.y + 2), (PremultipliedRgba8{10, 20, 30, 255})) << "fill, zoom " << s;
    EXPECT_EQ(px(r.x + r.w / 2, r.y), (PremultipliedRgba8{250, 200, 0, 255})) << "outline on the top edge";
    EXPECT_EQ(px(r.x, mid), (PremultipliedRgba8{250, 200, 0, 255})) << "outline on the left edge";
    // The right outline is sampled one device pixel (1/s) inside the edge.
    EXPECT_EQ(px(r.x + r.w - 1 / s, mid), (PremultipliedRgba8{250, 200, 0, 255})) << "outline on the right edge";

    // The selection band spans X(0)..X(4) and holds the text colour where
    // glyphs are; past it no selection colour.
    int selection = 0, text_in_band = 0, selection_past = 0, text_past = 0;
    // Samples stay one device pixel inside the band's ends to skip its edge pixels. Text past the
    // band must show the text colour but never the selection colour.
    const float band_end = origin + f.x_of(4);
    for (float y = r.y + 2; y < r.y + r.h - 2; y += 1 / s) {
      for (float x = origin + 1 / s; x < band_end - 1 / s; x += 1 / s) {
        selection += px(x, y) == PremultipliedRgba8{0, 0, 255, 255};
        text_in_band += px(x, y) == PremultipliedRgba8{0, 255, 0, 255};
      }
      for (float x = band_end + 1 / s; x < origin + f.x_of(10); x += 1 / s) {
        selection_past += px(x, y) == PremultipliedRgba8{0, 0, 255, 255};
        text_past += px(x, y) == PremultipliedRgba8{0, 255, 0, 255};
      }
    }
    EXPECT_GT(selection, 0);
    EXPECT_GT(text_in_band, 0);
    EXPECT_EQ(selection_past, 0);
    EXPECT_GT(text_past, 0);

    // The caret: one device pixel of text colour at X(caret) = X(4), over the
    // text height; here it sits on the band's right edge.
    const auto m = tooltip::Lettering::shared().face->line_metrics(11);
    // The text is centred vertically: its height is ascent - descent at size 11, and its top is
    // half that height above the rect's middle.
    const float top = r.y + r.h / 2 - (m.ascent - m.descent) / 2;
    // The caret's x is snapped to a whole device pixel at the selection's end, X(4).
    const float cx = std::round(s * (origin + f.x_of(4))) / s;
    int caret = 0;
    for (float y = top + 1 / s; y < top + m.ascent - m.descent - 1 / s; y += 1 / s)
      caret += px(cx, y) == PremultipliedRgba8{0, 255, 0, 255};
    // The caret must cover nearly the full text height: at least (height - 2) times s device rows,
    // the 2 allowing for the skipped first and last rows.
    EXPECT_GE(caret, static_cast<int>((m.ascent - m.descent - 2) * s)) << "zoom " << s;
  }
}

}  // namespace
}  // namespace quillframe::textfield
