// The editor's one-line text entry: a panel holding a text, a caret and a
// selection anchor counted in Unicode scalar values, a horizontal scroll and
// a submit action run on Enter. Owners that embed a field (the save-as
// dialog) forward input and drawing to it. With a host text prompt installed
// in the editor state, the field hands its question to the host instead of
// being edited in place.
//
// Whatever reaches the text (the initial text, typing, paste, set_text, the
// host's answer) is made valid UTF-8 first, and control characters never
// enter it, so every byte offset the field takes is one of valid text.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillframe/lettering.h"
#include "quillframe/panel.h"
#include "quillframe/prompt.h"

namespace quillframe::textfield {

using panel::Rect;
using panel::Reply;

// The submit action: a copy of the text and the editor state.
using OnEnter = panel::Action<Reply(std::string_view, editor::EditorState&)>;

class TextField final : public panel::Panel {
 public:
  static constexpr std::size_t kMaxChars = 64;
  static constexpr float kPadding = 6;  // text origin right of the left edge
  static constexpr float kClipInset = 5;  // text, selection and caret stay this far inside

  // The whole initial text is kept, even past kMaxChars, and selected, so
  // the first typed character replaces it.
  TextField(Rect rect, std::string_view initial, OnEnter on_enter);
  TextField(TextField&&) = default;
  TextField& operator=(TextField&&) = default;

  // The title a host text prompt shows; "Name" unless replaced.
  TextField with_title(std::string title) &&;

  const std::string& text() const { return text_; }
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  float scroll() const { return scroll_; }
  const std::string& title() const { return title_; }
  bool asked() const { return asked_; }
  bool has_prompt() const { return prompt_.has_value(); }

  // The character count.
  std::size_t len() const { return len_; }
  // (smaller, larger) of caret and anchor: the half-open selected range.
  std::pair<std::size_t, std::size_t> selection() const;
  // Logical width of the first i characters at size 11 and the last drawn
  // scale; an index past the end measures the whole text.
  float x_of(std::size_t i) const;

  // Types one character in place of the selection. Control characters, and
  // values that are not Unicode scalars, are ignored; with an empty selection
  // a full field takes nothing.
  void insert(char32_t ch);
  bool delete_selection();
  // Inserts the text trimmed of white space at both ends, control
  // characters as spaces, up to the field's limit.
  void paste(std::string_view text);
  // The first kMaxChars characters of the text, all selected, scrolled home.
  void set_text(std::string_view text);

  // Puts the field's question to the state's text prompt, unless one is
  // pending; whether the state holds a text prompt.
  bool ask(editor::EditorState& state);
  // The host's answer once it came (a text is set into the field first).
  std::optional<prompt::Answer> answered();

  // Panel.
  Rect rect() const override { return rect_; }
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::paint::Transform& transform) override;
  quillframe_core::cursor::CursorShape cursor(float x, float y) const override;
  Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) override;
  bool takes_text() const override { return !asked_; }
  Reply poll(editor::EditorState& state) override;

 private:
  Reply key(const quillframe_core::input::raw::Key& key, editor::EditorState& state);
  // Byte offset of the boundary before character i (the end past the last).
  std::size_t byte_of(std::size_t i) const;
  void erase(std::size_t from, std::size_t to);
  // The boundary nearest to a pointer x, ties to the smaller index.
  std::size_t index_at(float x) const;
  void caret_into_view();
  float measure(std::string_view text) const;

  std::string text_;
  std::size_t len_ = 0;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::string title_ = "Name";
  std::size_t max_chars_ = kMaxChars;
  float scroll_ = 0;
  float scale_ = 1;
  Rect rect_;
  tooltip::Lettering lettering_;
  OnEnter on_enter_;
  std::optional<prompt::Prompt> prompt_;
  bool dragging_ = false;
  bool asked_ = false;
};

// "TextField { text: .., caret: .., anchor: .., .. }".
std::ostream& operator<<(std::ostream& os, const TextField& field);

namespace detail {
// Text as a field may hold it: valid UTF-8 (a malformed byte becomes U+FFFD)
// with every control character (C0, DEL, C1) a space.
std::string field_text(std::string_view text);
}  // namespace detail

}  // namespace quillframe::textfield
