/*
 * Implements how panel replies combine and how a stacked panel is drawn as a compositor overlay;
 * each overlay call borrows the panel's shared cell for that call only and falls back to an empty
 * result when the cell is busy or holds no panel.
 */
#include "quillframe/panel.h"

#include <ostream>

namespace quillframe::panel {

Reply Reply::repaint(std::vector<Rect> rects) {
  if (rects.empty()) return ignored();
  return {Repaint{std::move(rects)}};
}

bool Reply::changes_stack() const {
  return std::holds_alternative<Close>(kind) || std::holds_alternative<Open>(kind) ||
         std::holds_alternative<Replace>(kind);
}

Reply Reply::and_then(Reply other) && {
  // A stack change on the left beats everything, so Close.and_then(Open) stays Close and the right
  // reply is discarded.
  if (changes_stack()) return std::move(*this);
  if (is_ignored() || other.changes_stack()) return other;
  if (other.is_ignored()) return std::move(*this);
  auto* left = std::get_if<Repaint>(&kind);
  auto* right = std::get_if<Repaint>(&other.kind);
  if (left && right) {
    left->rects.insert(left->rects.end(), right->rects.begin(), right->rects.end());
    return std::move(*this);
  }
  // Reached for Handled with Handled or Repaint, in either order.
  return handled();
}

std::ostream& operator<<(std::ostream& os, const Reply& reply) {
  static constexpr const char* kNames[] = {"Ignored", "Handled", "Repaint(..)", "Close", "Open(..)", "Replace(..)"};
  // The names follow the order of Reply::kind's alternatives, which index() returns.
  return os << kNames[reply.kind.index()];
}

Rect Drawn::rect() const {
  auto cell = panel_->try_borrow();
  if (!cell || !**cell) return {};
  return (**cell)->rect();
}

void Drawn::draw(quillframe_core::paint::Pixmap& target, const quillframe_core::paint::Transform& transform) {
  auto cell = panel_->try_borrow_mut();
  if (!cell || !**cell) return;
  (**cell)->draw(target, transform);
}

std::optional<Rect> Drawn::opaque() const {
  if (!opaque_fill_) return std::nullopt;
  auto cell = panel_->try_borrow();
  if (!cell || !**cell) return std::nullopt;
  return (**cell)->opaque();
}

}  // namespace quillframe::panel
