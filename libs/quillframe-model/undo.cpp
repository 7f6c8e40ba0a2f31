/*
 * Implements `UndoStack`'s push, group handling and debug printing. Closing a non-empty group goes
 * through `push`, so it clears redo and enforces the depth limit like any other change.
 */
#include "quillframe-model/undo.h"

#include <ostream>
#include <utility>

namespace quillframe_model::undo {

// Redo is cleared before anything else, so even with depth 0 the push leaves both lists empty.
void UndoStack::push(Group g) {
  undone.clear();
  done.push_back(std::move(g));
  while (done.size() > depth) done.pop_front();
}

void UndoStack::begin_group() {
  if (!group) group.emplace();
}

void UndoStack::end_group() {
  if (!group) return;
  // Moving the group out and resetting first leaves no group open, even when an empty group is
  // discarded.
  Group g = std::move(*group);
  group.reset();
  if (!g.empty()) push(std::move(g));
}

std::ostream& operator<<(std::ostream& os, const UndoEntry& e) {
  return os << "UndoEntry { param: " << e.param << ", before: " << e.before << ", after: " << e.after << " }";
}

namespace {
std::ostream& print_group(std::ostream& os, const Group& g) {
  os << "[";
  for (std::size_t i = 0; i < g.size(); ++i) os << (i ? ", " : "") << g[i];
  return os << "]";
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const UndoStack& s) {
  os << "UndoStack { done: [";
  for (std::size_t i = 0; i < s.done.size(); ++i) print_group(os << (i ? ", " : ""), s.done[i]);
  os << "], undone: [";
  for (std::size_t i = 0; i < s.undone.size(); ++i) print_group(os << (i ? ", " : ""), s.undone[i]);
  os << "], depth: " << s.depth << ", group: ";
  // The open group is printed as Some([...]), or None when no group is open.
  if (s.group)
    print_group(os << "Some(", *s.group) << ")";
  else
    os << "None";
  return os << " }";
}

}  // namespace quillframe_model::undo
