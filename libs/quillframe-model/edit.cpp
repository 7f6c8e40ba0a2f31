/*
 * Implements Edit, which writes straight into the model's values, open gestures, event log, undo
 * stack and request queue. Every call checks the index first. Begin and end bracket a gesture, and
 * end compares the current value with the one begin saved to decide whether an undo entry is due.
 */
#include "quillframe-model/edit.h"

#include <cmath>

#include "quillframe-base/numeric.h"

namespace quillframe_model::model {

namespace num = quillframe_base::num;

void Edit::begin(ParamIndex p) {
  model.check_index(p);
  if (model.gestures_[p]) return;
  model.gestures_[p] = Gesture{origin, model.values_[p]};
  model.log_.push(log::LogEvent::begin(p, origin));
}

void Edit::set(ParamIndex p, float value) {
  model.check_index(p);
  const float v = model.specs_[p].clamp(value);
  // A NaN would break the invariant that every stored value is a value of
  // its range; the old value stays.
  if (std::isnan(v)) return;
  // Comparing bits rather than using == means -0 replacing +0 counts as a change and is logged,
  // while repeating the same value logs nothing.
  if (num::bits(v) == num::bits(model.values_[p])) return;
  model.values_[p] = v;
  model.log_.push(log::LogEvent::changed(p, v, origin));
}

void Edit::set_normalized(ParamIndex p, float position) {
  model.check_index(p);
  set(p, model.specs_[p].denormalize(position));
}

float Edit::get_normalized(ParamIndex p) const { return model.get_normalized(p); }

void Edit::end(ParamIndex p) {
  model.check_index(p);
  const std::optional<Gesture> g = std::exchange(model.gestures_[p], std::nullopt);
  if (!g) return;
  model.log_.push(log::LogEvent::end(p, origin));
  if (g->origin != Origin::Ui) return;
  const float now = model.values_[p];
  if (num::bits(g->before) == num::bits(now)) return;
  const undo::UndoEntry entry{p, g->before, now};
  // Inside Edit::group the entry joins the open group; otherwise it forms a one-entry group of its
  // own.
  if (model.undo_.group)
    model.undo_.group->push_back(entry);
  else
    model.undo_.push({entry});
}

void Edit::reset(ParamIndex p) {
  model.check_index(p);
  begin(p);
  set(p, model.specs_[p].default_value);
  end(p);
}

void Edit::request(request::Request r) { model.requests_.push_back(std::move(r)); }

}  // namespace quillframe_model::model
