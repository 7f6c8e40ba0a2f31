// Where changes enter the model from outside it: gestures on faceplate
// controls, handed to the control's binding with an edit of origin Ui, and
// changes from the host, applied as edits of origin Host.
#pragma once

#include <iosfwd>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-core/control_event.h"
#include "quillframe-core/control_id.h"
#include "quillframe-model/binding.h"
#include "quillframe-model/model.h"

namespace quillframe_model::controller {

using model::Model;
using model::ParamIndex;

struct HostChange {
  // The host changed one parameter.
  struct Value {
    ParamIndex param;
    float value;
  };
  // The host loaded a whole state; parameters without a pair return to their
  // defaults.
  struct State {
    std::vector<std::pair<ParamIndex, float>> pairs;
  };
  std::variant<Value, State> change;
};

class Controller {
 public:
  explicit Controller(std::vector<std::unique_ptr<binding::Binding>> b) : bindings(std::move(b)) {}

  // Hands the gesture to the binding at the control's position; stops on an
  // id past the bindings.
  void handle_control(Model& model, quillframe_core::layout::ControlId control,
                      const quillframe_core::gesture::ControlEvent& event);
  // Applies the change as origin Host: no undo step, nothing sent back. A
  // whole state also clears the undo history and re-bases open gestures.
  void handle_host(Model& model, HostChange change);

  // One per faceplate control, indexed by ControlId.
  std::vector<std::unique_ptr<binding::Binding>> bindings;
};

std::ostream& operator<<(std::ostream& os, const Controller& c);

}  // namespace quillframe_model::controller
