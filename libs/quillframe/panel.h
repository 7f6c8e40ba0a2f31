// Modal panels stacked over the faceplate (browser, dialogs, lists, menus,
// text fields), and the replies with which they answer input and polls.
// Only the top panel receives input; every stacked panel is drawn.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "quillframe-core/geometry.h"
#include "quillframe-core/input.h"
#include "quillframe/paint_fwd.h"

namespace quillframe::editor {
class EditorState;
}

namespace quillframe::panel {

using quillframe_core::geom::Rect;

class Panel;

// A panel's answer to an event or a poll.
struct Reply {
  struct Ignored {};
  struct Handled {};                  // redraw the whole panel
  struct Repaint { std::vector<Rect> rects; };  // redraw only these
  struct Close {};                    // close the top panel
  struct Open { std::unique_ptr<Panel> panel; };     // open above the current one
  struct Replace { std::unique_ptr<Panel> panel; };  // close the top one, open this instead

  std::variant<Ignored, Handled, Repaint, Close, Open, Replace> kind;

  static Reply ignored() { return {Ignored{}}; }
  static Reply handled() { return {Handled{}}; }
  static Reply close() { return {Close{}}; }
  static Reply open(std::unique_ptr<Panel> p) { return {Open{std::move(p)}}; }
  static Reply replace(std::unique_ptr<Panel> p) { return {Replace{std::move(p)}}; }
  // Repaint of the rectangles, or Ignored when there are none.
  static Reply repaint(std::vector<Rect> rects);

  // Combines two replies of parts of one panel: a Close, Open or Replace
  // wins (the left one first); Ignored yields to the other; two repaints
  // join their rectangles; anything else is Handled.
  Reply and_then(Reply other) &&;

  bool is_ignored() const { return std::holds_alternative<Ignored>(kind); }
  // Close, Open or Replace.
  bool changes_stack() const;
};

// "Ignored", "Handled", "Repaint(..)", "Close", "Open(..)", "Replace(..)".
std::ostream& operator<<(std::ostream& os, const Reply& reply);

// What a panel's update asks to redraw.
struct Refresh {
  struct Nothing {};
  struct Rects { std::vector<Rect> rects; };
  struct Whole {};
  std::variant<Nothing, Rects, Whole> kind;
};

class Panel {
 public:
  virtual ~Panel() = default;

  virtual Rect rect() const = 0;
  virtual void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::paint::Transform& transform) = 0;
  // Cursor code at a logical point (0: the arrow).
  virtual int cursor(float x, float y) const = 0;
  virtual Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) = 0;
  // The area the panel covers completely, if any.
  virtual std::optional<Rect> opaque() const { return std::nullopt; }
  // Keyboard text goes to this panel.
  virtual bool takes_text() const { return false; }
  virtual Reply poll(editor::EditorState&) { return Reply::ignored(); }
  virtual Refresh update(const editor::EditorState&) { return {Refresh::Nothing{}}; }
};

}  // namespace quillframe::panel
