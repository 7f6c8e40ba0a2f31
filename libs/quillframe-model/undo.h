// The history of undoable changes, as groups of entries, with a redo list and
// a depth limit. The model appends to the open group and moves groups between
// `done` and `undone` itself.
#pragma once

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <vector>

#include "quillframe-model/origin.h"

namespace quillframe_model::undo {

using model::ParamIndex;

struct UndoEntry {
  ParamIndex param;
  float before;
  float after;
  friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
};

// Changes in the order they were made; undo and redo take whole groups.
using Group = std::vector<UndoEntry>;

inline constexpr std::size_t kDefaultDepth = 100;

struct UndoStack {
  std::deque<Group> done;     // oldest at the front
  std::vector<Group> undone;  // newest at the back
  std::size_t depth = kDefaultDepth;
  std::optional<Group> group;  // being collected

  // A new change: redo becomes impossible, and the oldest groups past the
  // depth are dropped.
  void push(Group g);
  // Opens an empty group unless one is open; groups do not nest.
  void begin_group();
  // Closes the open group, keeping it only when it holds entries.
  void end_group();
};

std::ostream& operator<<(std::ostream& os, const UndoEntry& e);
std::ostream& operator<<(std::ostream& os, const UndoStack& s);

}  // namespace quillframe_model::undo
