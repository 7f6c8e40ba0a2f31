/*
 * Holds the parameter values, open gestures, event log, undo stack and request queue that Edit
 * writes into, and adds the read side: checked getters, undo, redo and history control. Undo and
 * redo move whole groups between the done and undone stacks and replay them as Undo-origin edits.
 * These reach the log like any other change, but add no undo step, since end records entries only
 * for Ui gestures.
 */
#include "quillframe-model/model.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "quillframe-base/check.h"
#include "quillframe-model/edit.h"

namespace quillframe_model::model {

Model::Model(std::span<const ParamSpec> specs)
    : specs_(specs), values_(specs.size()), gestures_(specs.size()) {
  // Defaults are clamped so every stored value starts inside its range, the invariant Edit::set
  // keeps from then on.
  for (std::size_t i = 0; i < specs.size(); ++i) values_[i] = specs[i].clamp(specs[i].default_value);
}

void Model::check_index(ParamIndex p) const {
  quillframe_base::check(p < specs_.size(), "param index " + std::to_string(p) + " out of range for a table of " +
                                                std::to_string(specs_.size()));
}

const ParamSpec& Model::spec(ParamIndex p) const {
  check_index(p);
  return specs_[p];
}

float Model::value(ParamIndex p) const {
  check_index(p);
  return values_[p];
}

std::optional<Gesture> Model::gesture(ParamIndex p) const {
  check_index(p);
  return gestures_[p];
}

bool Model::any_gesture_open() const {
  return std::any_of(gestures_.begin(), gestures_.end(), [](const auto& g) { return g.has_value(); });
}

std::vector<request::Request> Model::take_requests() { return std::exchange(requests_, {}); }

bool Model::undo() {
  // Undo is refused while any gesture is open, because replay's begin would find that gesture
  // already open and its end would close it.
  if (any_gesture_open() || undo_.done.empty()) return false;
  undo::Group g = std::move(undo_.done.back());
  undo_.done.pop_back();
  undo_.undone.push_back(g);
  // Entries are replayed last to first, so when a group touches one parameter twice, the earliest
  // before value is the one left standing.
  for (auto it = g.rbegin(); it != g.rend(); ++it) replay(it->param, it->before);
  return true;
}

bool Model::redo() {
  if (any_gesture_open() || undo_.undone.empty()) return false;
  undo::Group g = std::move(undo_.undone.back());
  undo_.undone.pop_back();
  undo_.done.push_back(g);  // no depth limit here
  for (const undo::UndoEntry& e : g) replay(e.param, e.after);
  return true;
}

void Model::replay(ParamIndex p, float value) {
  Edit e(*this, Origin::Undo);
  e.begin(p);
  e.set(p, value);
  e.end(p);
}

void Model::clear_history() {
  undo_.done.clear();
  undo_.undone.clear();
  for (std::size_t i = 0; i < gestures_.size(); ++i)
    if (gestures_[i]) gestures_[i]->before = values_[i];
}

void Model::set_undo_depth(std::size_t depth) {
  undo_.depth = depth;
  while (undo_.done.size() > depth) undo_.done.pop_front();
}

float Model::get_normalized(ParamIndex p) const {
  check_index(p);
  return specs_[p].normalize(values_[p]);
}

std::ostream& operator<<(std::ostream& os, const Model& m) {
  os << "Model { specs: [" << m.size() << " params], values: [";
  for (std::size_t i = 0; i < m.size(); ++i) os << (i ? ", " : "") << m.values()[i];
  os << "], gestures: [";
  for (std::size_t i = 0; i < m.size(); ++i) {
    os << (i ? ", " : "");
    if (const auto g = m.gesture(static_cast<ParamIndex>(i)))
      os << "Some(Gesture { origin: " << g->origin << ", before: " << g->before << " })";
    else
      os << "None";
  }
  os << "], log: " << m.log() << ", undo: " << m.undo_stack() << ", requests: [";
  for (std::size_t i = 0; i < m.requests().size(); ++i) os << (i ? ", " : "") << m.requests()[i];
  return os << "] }";
}

}  // namespace quillframe_model::model
