// Modal panels stacked over the faceplate (browser, dialogs, lists, menus,
// text fields), and the replies with which they answer input and polls.
// Only the top panel receives input; every stacked panel is drawn.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-base/cell.h"
#include "quillframe-base/check.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/geometry.h"
#include "quillframe-core/input.h"
#include "quillframe-core/overlay.h"
#include "quillframe/paint_fwd.h"

namespace quillframe::editor {
class EditorState;
}

namespace quillframe::panel {

using quillframe_core::geom::Rect;

class Panel;

template <class Signature>
class Action;

// An owned, move-only function object: a panel's pick, submit or confirm
// action, whatever kind of callable its caller gives (one capturing a
// unique_ptr included). Calling an empty action stops.
template <class R, class... Args>
class Action<R(Args...)> {
 public:
  Action() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Action> && std::is_invocable_r_v<R, F&, Args...>)
  Action(F f) : impl_(std::make_unique<Impl<F>>(std::move(f))) {}  // NOLINT: any callable converts

  explicit operator bool() const { return static_cast<bool>(impl_); }
  R operator()(Args... args) {
    quillframe_base::check(static_cast<bool>(impl_), "an empty panel action was called");
    return impl_->call(std::forward<Args>(args)...);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R call(Args... args) = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : f(std::move(f)) {}
    R call(Args... args) override { return f(std::forward<Args>(args)...); }
    F f;
  };
  std::unique_ptr<Base> impl_;
};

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
  // The mouse cursor at a logical point.
  virtual quillframe_core::cursor::CursorShape cursor(float x, float y) const = 0;
  virtual Reply input(const quillframe_core::input::RawEvent& event, editor::EditorState& state) = 0;
  // The area the panel covers completely, if any.
  virtual std::optional<Rect> opaque() const { return std::nullopt; }
  // Keyboard text goes to this panel.
  virtual bool takes_text() const { return false; }
  virtual Reply poll(editor::EditorState&) { return Reply::ignored(); }
  virtual Refresh update(const editor::EditorState&) { return {Refresh::Nothing{}}; }
};

// One stacked panel, shared by the view's stack and the compositor's
// overlay of it.
using PanelCell = quillframe_base::Shared<std::unique_ptr<Panel>>;

// The compositor overlay of a stacked panel. It reports the panel's opaque
// area only when the theme's fill was fully opaque as it was made; a
// translucent fill lets the faceplate under the panel show through, so the
// faceplate there must keep being redrawn.
//
// The cell is held only for the one call. A cell found busy (a panel reaching
// back into itself) draws nothing and reports an empty rectangle and no
// opaque area instead of stopping the editor.
class Drawn final : public quillframe_core::compositor::Overlay {
 public:
  Drawn(PanelCell panel, bool opaque_fill) : panel_(std::move(panel)), opaque_fill_(opaque_fill) {}

  Rect rect() const override;
  void draw(quillframe_core::paint::Pixmap& target, const quillframe_core::paint::Transform& transform) override;
  std::optional<Rect> opaque() const override;

  const PanelCell& panel() const { return panel_; }
  bool opaque_fill() const { return opaque_fill_; }

 private:
  PanelCell panel_;
  bool opaque_fill_;
};

}  // namespace quillframe::panel
