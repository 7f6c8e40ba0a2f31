/*
 * Implements a single-line text field that stores its text as UTF-8, while the caret, the
 * selection anchor and the character limit count Unicode scalar values; byte offsets are used only
 * to edit or measure the string. Edits go through insert, erase and delete_selection, which keep
 * len_ equal to the character count. Keys, pointer presses and drags, pastes and host prompt
 * answers move caret_ and anchor_, and most of them then pull the caret into view by adjusting
 * scroll_. Widths come from the shared lettering at the last drawn scale, so draw refreshes scale_
 * before painting fill, selection, clipped text, caret and outline in the current theme.
 */
#include "quillframe/text_field.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "quillframe-base/numeric.h"
#include "quillframe-base/utf8.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/paint.h"
#include "quillframe-core/widget.h"
#include "quillframe/editor_state.h"
#include "quillframe/panel_paint.h"
#include "quillframe/theme.h"

namespace quillframe::textfield {

namespace num = quillframe_base::num;
namespace paint = quillframe_core::paint;
namespace input = quillframe_core::input;

namespace {

// --- Unicode text --------------------------------------------------------
// Decoding and encoding of scalar values, kept together so that the field
// takes all of its UTF-8 handling from one place.

// The scalar values of the text; a malformed byte gives U+FFFD.
std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  // Each scalar takes at least one byte, so the byte count bounds the result.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(quillframe_base::utf8::next(text, i));
  return out;
}

// Excludes the UTF-16 surrogate range and anything beyond U+10FFFF, neither of which can be
// encoded as UTF-8.
bool is_scalar(char32_t ch) { return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

void append(std::string& out, char32_t ch) { quillframe_base::utf8::encode(ch, out); }

// Characters in valid UTF-8 text.
std::size_t count(std::string_view valid) { return quillframe_base::utf8::count(valid); }

// Byte offset of the boundary before character i of valid UTF-8 text; the
// end of the text for an index past its last character.
std::size_t boundary(std::string_view valid, std::size_t i) { return quillframe_base::utf8::offset_of(valid, i); }

// C0, DEL and C1.
bool is_control(char32_t ch) { return ch < 32 || (ch >= 127 && ch <= 159); }

// The Unicode White_Space property.
bool is_white_space(char32_t ch) {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
         ch == 0x3000;
}


}  // namespace

// Every control character becomes a space, so stored text never holds tabs, newlines or other C0
// or C1 codes; each scalar is decoded and re-encoded rather than copied byte for byte.
std::string detail::field_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = quillframe_base::utf8::next(text, i);
    append(out, is_control(ch) ? U' ' : ch);
  }
  return out;
}

// Caret at the end and anchor at 0 start with the whole initial text selected; len_ and caret_
// read members set earlier in this list, which holds only while the class declares text_, len_ and
// caret_ in that order.
TextField::TextField(Rect rect, std::string_view initial, OnEnter on_enter)
    : text_(detail::field_text(initial)),
      len_(count(text_)),
      caret_(len_),
      anchor_(0),
      rect_(rect),
      lettering_(tooltip::Lettering::shared()),
      on_enter_(std::move(on_enter)) {}

// Callable only on an rvalue, so a field can be built and titled in one expression; the title is
// what ask passes to the host prompt.
TextField TextField::with_title(std::string title) && {
  title_ = std::move(title);
  return std::move(*this);
}

// Character indices, ordered so that the first is at most the second whichever way the selection
// was made.
std::pair<std::size_t, std::size_t> TextField::selection() const {
  return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
}

std::size_t TextField::byte_of(std::size_t i) const { return boundary(text_, i); }

float TextField::measure(std::string_view text) const {
  return lettering_.text->borrow_mut()->width(*lettering_.face, text, kTextSize, scale_);
}

float TextField::x_of(std::size_t i) const { return measure(std::string_view(text_).substr(0, byte_of(i))); }

std::size_t TextField::index_at(float x) const {
  // One pass over the text: the offset of each boundary is the width of the
  // text before it, summed the way the text renderer measures (advances at
  // the device size plus the kerning of each pair, over the scale), so each
  // equals x_of of its index.
  const float px = kTextSize * scale_;
  auto renderer = lettering_.text->borrow_mut();
  const quillframe_text::Face& face = *lettering_.face;
  std::size_t best = 0;
  // Index 0 is the boundary at x 0, so a negative x or an empty text gives 0; the strict
  // comparison below keeps the earlier boundary on a tie.
  float best_distance = std::abs(x);
  float sum = 0;
  char32_t previous = 0;
  std::size_t index = 0;
  for (std::size_t b = 0; b < text_.size();) {
    const bool first = b == 0;
    const char32_t ch = quillframe_base::utf8::next(text_, b);
    if (!first) sum += face.kerning(previous, ch, px);
    sum += renderer->glyph(face, ch, px).advance;
    previous = ch;
    ++index;
    // sum is in device pixels, and dividing by scale_ compares in x's logical units. Example: at
    // scale 2 with advances of 12 and 14 device pixels, the boundaries sit at 6 and 13, so x 9
    // gives index 1 (distance 3 against 4).
    const float distance = std::abs(x - sum / scale_);
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

// Takes character indices and converts both to bytes before erasing; callers move caret_ and
// anchor_ themselves.
void TextField::erase(std::size_t from, std::size_t to) {
  const std::size_t b0 = byte_of(from), b1 = byte_of(to);
  text_.erase(b0, b1 - b0);
  len_ = count(text_);
}

void TextField::insert(char32_t ch) {
  if (is_control(ch) || !is_scalar(ch)) return;
  // A full field refuses a new character only when nothing is selected, because a selection is
  // deleted first and the character replaces it.
  if (caret_ == anchor_ && len_ >= max_chars_) return;
  delete_selection();
  std::string bytes;
  append(bytes, ch);
  text_.insert(byte_of(caret_), bytes);
  len_ = count(text_);
  // The new character sits just before the caret, and the selection collapses onto that point.
  caret_ = anchor_ = std::min(caret_ + 1, len_);
}

bool TextField::delete_selection() {
  const auto [from, to] = selection();
  if (from == to) return false;
  erase(from, to);
  // The caret lands where the removed span started.
  caret_ = anchor_ = std::min(from, len_);
  return true;
}

void TextField::paste(std::string_view text) {
  delete_selection();
  const std::vector<char32_t> chars = scalars(text);
  // Only whitespace at the two ends of the pasted text is trimmed; inner whitespace stays.
  std::size_t first = 0, last = chars.size();
  while (first < last && is_white_space(chars[first])) ++first;
  while (last > first && is_white_space(chars[last - 1])) --last;
  // Control characters become spaces here because insert would drop them; the loop stops at the
  // character limit, so an overlong paste is cut short.
  for (std::size_t i = first; i < last && len_ < max_chars_; ++i) insert(is_control(chars[i]) ? U' ' : chars[i]);
  caret_into_view();
}

void TextField::set_text(std::string_view text) {
  text_ = detail::field_text(text);
  // Cuts at a character boundary so the limit counts characters; boundary gives the end when the
  // text is already short enough.
  text_.resize(boundary(text_, max_chars_));
  len_ = count(text_);
  // Selects all of the new text and scrolls back to its start.
  caret_ = len_;
  anchor_ = 0;
  scroll_ = 0;
}

// Scrolls only as far as needed to show the caret, then clamps so the view never starts before the
// text or past its last visible stretch. Example: visible width 100, caret at 150 and scroll 0
// give scroll 50; a text 180 wide clamps at 80, so 50 stays.
void TextField::caret_into_view() {
  const float visible = rect_.w - 2 * kPadding;
  const float c = x_of(caret_);
  if (scroll_ > c) {
    scroll_ = c;
  } else if (c > scroll_ + visible) {
    scroll_ = c - visible;
  }
  scroll_ = num::max(0.0f, num::min(scroll_, num::max(x_of(len_) - visible, 0.0f)));
}

// Returns false only when the editor has no prompt host; a prompt already open is kept rather than
// asked again.
bool TextField::ask(editor::EditorState& state) {
  const auto& host = state.presets().prompt;
  if (!host) return false;
  asked_ = true;
  if (!prompt_) prompt_.emplace(host->prompt(title_, text_));
  return true;
}

// Hands back the answer once it arrives; an answer holding a string replaces the text through
// set_text, and any other answer leaves the text unchanged.
std::optional<prompt::Answer> TextField::answered() {
  if (!prompt_) return std::nullopt;
  std::optional<prompt::Answer> answer = prompt_->answer();
  if (!answer) return std::nullopt;
  prompt_.reset();
  if (const auto* text = std::get_if<std::string>(&*answer)) set_text(*text);
  return answer;
}

// Starts the host prompt if needed, then waits: a non-string answer closes, and a string answer is
// stored and submitted through on_enter_. Only a reply that changes the stack is passed on; any
// other becomes handled.
Reply TextField::poll(editor::EditorState& state) {
  if (!ask(state) || !prompt_) return Reply::ignored();
  std::optional<prompt::Answer> answer = prompt_->answer();
  if (!answer) return Reply::ignored();
  prompt_.reset();
  const auto* text = std::get_if<std::string>(&*answer);
  if (!text) return Reply::close();
  set_text(*text);
  // A copy is passed, so the callback's argument does not alias text_.
  const std::string submitted = text_;
  Reply reply = on_enter_(submitted, state);
  return reply.changes_stack() ? std::move(reply) : Reply::handled();
}

quillframe_core::cursor::CursorShape TextField::cursor(float, float) const {
  return quillframe_core::cursor::CursorShape::Text;
}

Reply TextField::input(const input::RawEvent& event, editor::EditorState& state) {
  if (const auto* k = std::get_if<input::raw::Key>(&event.kind)) return key(*k, state);
  if (const auto* press = std::get_if<input::raw::Press>(&event.kind)) {
    // The press position becomes a text coordinate: relative to the start of the padded text area
    // and shifted by the scroll.
    caret_ = index_at(press->pos.x - (rect_.x + kPadding) + scroll_);
    // A shift-press keeps the anchor, which extends the selection.
    if (!press->mods.shift) anchor_ = caret_;
    dragging_ = true;
    return Reply::handled();
  }
  if (const auto* move = std::get_if<input::raw::Move>(&event.kind)) {
    // Moves matter only between a press and a release.
    if (!dragging_) return Reply::ignored();
    caret_ = index_at(move->pos.x - (rect_.x + kPadding) + scroll_);
    caret_into_view();
    return Reply::repaint({rect_});
  }
  // A release only ends the drag and still reports the event as ignored.
  if (std::holds_alternative<input::raw::Release>(event.kind)) dragging_ = false;
  return Reply::ignored();
}

Reply TextField::key(const input::raw::Key& k, editor::EditorState& state) {
  // Only key presses act; releases are ignored.
  if (!k.pressed) return Reply::ignored();
  const bool shift = k.mods.shift;
  const auto [from, to] = selection();
  switch (k.key.code) {
    // Enter returns the callback's reply directly and skips caret_into_view.
    case input::Key::Enter: {
      const std::string submitted = text_;
      return on_enter_(submitted, state);
    }
    case input::Key::Backspace:
      // Backspace and Delete remove the selection if there is one, otherwise the one character on
      // their side of the caret.
      if (!delete_selection() && caret_ > 0) {
        erase(caret_ - 1, caret_);
        caret_ = anchor_ = caret_ - 1;
      }
      break;
    case input::Key::Delete:
      if (!delete_selection() && caret_ < len_) {
        erase(caret_, caret_ + 1);
        anchor_ = caret_;
      }
      break;
    case input::Key::Home:
    // The field has one line, so up and down act like Home and End; with shift the anchor stays,
    // selecting to that end.
    case input::Key::ArrowUp:
      caret_ = 0;
      if (!shift) anchor_ = 0;
      break;
    case input::Key::End:
    case input::Key::ArrowDown:
      caret_ = len_;
      if (!shift) anchor_ = len_;
      break;
    case input::Key::ArrowLeft:
      // Without shift an existing selection collapses to its edge instead of moving the caret one
      // step.
      if (shift || from == to) {
        caret_ = std::min(caret_ > 0 ? caret_ - 1 : 0, len_);
        if (!shift) anchor_ = caret_;
      } else {
        caret_ = anchor_ = from;
      }
      break;
    case input::Key::ArrowRight:
      if (shift || from == to) {
        caret_ = std::min(caret_ + 1, len_);
        if (!shift) anchor_ = caret_;
      } else {
        caret_ = anchor_ = to;
      }
      break;
    case input::Key::Char: {
      const char32_t ch = k.key.ch;
      // Command-A selects everything.
      if (k.mods.command && (ch == U'a' || ch == U'A')) {
        anchor_ = 0;
        caret_ = len_;
      } else if (k.mods.ctrl || k.mods.command) {
        if (ch != U'v' && ch != U'V') return Reply::ignored();
        // Pasting needs both a clipboard holder in the editor state and a callable inside it, and
        // the read itself may yield nothing.
        if (!state.clipboard() || !*state.clipboard()) return Reply::ignored();
        const std::optional<std::string> pasted = (*state.clipboard())();
        if (!pasted) return Reply::ignored();
        paste(*pasted);
      } else {
        insert(ch);
      }
      break;
    }
    // Unhandled keys leave the scroll untouched.
    default:
      return Reply::ignored();
  }
  caret_into_view();
  return Reply::handled();
}

void TextField::draw(paint::Pixmap& target, const paint::Transform& transform) {
  const float s = transform.scale();
  // Widths depend on scale_, so a new scale re-runs the scroll clamp with fresh measurements.
  if (std::abs(s - scale_) > std::numeric_limits<float>::epsilon()) {
    scale_ = s;
    caret_into_view();
  }
  const float d = 1 / s;  // one device pixel
  const theme::Theme t = theme::current();
  const Rect& r = rect_;
  // The box is inset by half a device pixel so the one-device-pixel outline falls on whole pixels;
  // if no path can be built, both the fill and the outline are skipped.
  const auto box = quillframe_core::widget::rounded_rect({r.x + d / 2, r.y + d / 2, r.w - d, r.h - d}, 3);
  if (box) paint::fill_path(target, *box, paint::Paint::solid(paint_colour(t, theme::kFill)), paint::FillRule::Winding, transform);

  const quillframe_text::LineMetrics m = lettering_.face->line_metrics(kTextSize);
  const float text_h = m.ascent - m.descent;
  // Text is centred vertically in the field, and origin is where the scrolled text starts.
  const float top = r.y + r.h / 2 - text_h / 2;
  const float origin = r.x + kPadding - scroll_;
  const float left = r.x + kClipInset, right = r.x + r.w - kClipInset;

  const auto [from, to] = selection();
  if (from != to) {
    // The selection highlight is clipped to the same inset bounds as the text.
    const float x0 = num::max(origin + x_of(from), left);
    const float x1 = num::min(origin + x_of(to), right);
    if (x1 > x0)
      paint::fill_rect(target, {x0, top, x1 - x0, text_h}, paint::Paint::solid(paint_colour(t, theme::kSelection)), transform);
  }

  lettering_.text->borrow_mut()->draw_clipped(target, text_, {*lettering_.face, paint_colour(t, theme::kText), kTextSize},
                                              transform, origin, top + m.ascent,
                                              quillframe_text::ClipBox{left, r.y, right, r.y + r.h});

  // Snaps the caret to a device pixel: at scale 2, x 10.3 becomes round(20.6) / 2 = 10.5; it is
  // drawn only inside the clip.
  const float cx = num::round(s * (origin + x_of(caret_))) / s;
  if (left <= cx && cx <= right)
    paint::fill_rect(target, {cx, top, d, text_h}, paint::Paint::solid(paint_colour(t, theme::kText)), transform);

  // The outline is stroked last so it sits over the fill, the selection and the text.
  if (box) {
    paint::Stroke outline;
    outline.width = d;
    outline.miter_limit = 4;
    outline.cap = paint::LineCap::Butt;
    paint::stroke_path(target, *box, paint::Paint::solid(paint_colour(t, theme::kOutline)), outline, transform);
  }
}

std::ostream& operator<<(std::ostream& os, const TextField& field) {
  return os << "TextField { text: \"" << field.text() << "\", caret: " << field.caret()
            << ", anchor: " << field.anchor() << ", .. }";
}

}  // namespace quillframe::textfield
