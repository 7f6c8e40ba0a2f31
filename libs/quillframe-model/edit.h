// A short-lived handle through which every change to the model passes,
// carrying who makes it. One user change is begin, any number of sets, end;
// the undo step is made at end.
#pragma once

#include <utility>

#include "quillframe-model/model.h"

namespace quillframe_model::model {

class Edit {
 public:
  Edit(Model& m, Origin o) : model(m), origin(o) {}

  // Opens a gesture on the parameter, remembering its value; nothing when
  // one is open already.
  void begin(ParamIndex p);
  // Stores the clamped value and logs it, unless it has the stored value's
  // bit pattern. A NaN is not a value and is ignored.
  void set(ParamIndex p, float value);
  void set_normalized(ParamIndex p, float position);
  float get_normalized(ParamIndex p) const;
  // Closes the gesture; a Ui gesture that changed the value leaves an undo
  // entry, in the open group when there is one.
  void end(ParamIndex p);
  // Begin (unless open), set to the default, end.
  void reset(ParamIndex p);
  void request(request::Request r);
  // Runs the action as one undo group. Groups do not nest: an inner group's
  // end closes the outer one.
  template <class Action>
  void group(Action&& action) {
    model.undo_.begin_group();
    std::forward<Action>(action)(*this);
    model.undo_.end_group();
  }

  Model& model;
  const Origin origin;
};

}  // namespace quillframe_model::model
