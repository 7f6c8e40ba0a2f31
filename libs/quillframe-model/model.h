// The editor's record of every parameter value: the parameter table, the
// current plain values, the gesture open on each parameter, the change log,
// the undo history and the requests bindings leave for the editor. Every
// change goes through an Edit (edit.h). Main thread only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "quillframe-model/event_log.h"
#include "quillframe-model/origin.h"
#include "quillframe-model/param.h"
#include "quillframe-model/request.h"
#include "quillframe-model/undo.h"

namespace quillframe_model::model {

using param::ParamSpec;

struct Gesture {
  Origin origin;  // who began it
  float before;   // the value when it began
};

class Model {
 public:
  // Every value at its clamped default; empty log, history and requests.
  explicit Model(std::span<const ParamSpec> specs);

  std::span<const ParamSpec> specs() const { return specs_; }
  std::size_t size() const { return specs_.size(); }
  // Stops on an index past the table.
  const ParamSpec& spec(ParamIndex p) const;
  // Each value always equals its own clamped value. Stops on an index past the table.
  float value(ParamIndex p) const;
  std::span<const float> values() const { return values_; }
  std::optional<Gesture> gesture(ParamIndex p) const;
  bool any_gesture_open() const;

  log::EventLog& log() { return log_; }
  const log::EventLog& log() const { return log_; }
  undo::UndoStack& undo_stack() { return undo_; }
  const undo::UndoStack& undo_stack() const { return undo_; }
  const std::vector<request::Request>& requests() const { return requests_; }
  // The queued requests in the order made, leaving none.
  std::vector<request::Request> take_requests();

  // Undo or redo the newest group as edits of origin Undo; false while a
  // gesture is open or when there is nothing to do.
  bool undo();
  bool redo();
  // Begin (unless open), set and end as origin Undo: logged like a user
  // gesture, never an undo step.
  void replay(ParamIndex p, float value);
  // Forgets done and undone groups (an open group stays open) and re-bases
  // open gestures on the current values.
  void clear_history();
  void set_undo_depth(std::size_t depth);
  float get_normalized(ParamIndex p) const;

 private:
  friend class Edit;
  void check_index(ParamIndex p) const;

  std::span<const ParamSpec> specs_;
  std::vector<float> values_;
  std::vector<std::optional<Gesture>> gestures_;
  log::EventLog log_;
  undo::UndoStack undo_;
  std::vector<request::Request> requests_;
};

std::ostream& operator<<(std::ostream& os, const Model& m);

}  // namespace quillframe_model::model
