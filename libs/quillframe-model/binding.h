// The behaviour of one faceplate control: it turns the control's gestures
// into parameter edits and editor requests, tells the widget what to draw,
// names the parameters the control shows, gives its tooltip, and checks once,
// when the editor state is built, that it sits on a suitable control over
// suitable parameters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-core/control_event.h"
#include "quillframe-core/cursor.h"
#include "quillframe-core/layout.h"
#include "quillframe-core/widget_state.h"
#include "quillframe-model/edit.h"
#include "quillframe-model/model.h"
#include "quillframe-model/param.h"

namespace quillframe_model::binding {

using model::Edit;
using model::Model;
using model::ParamIndex;
using param::ParamSpec;
using quillframe_base::Result;
using quillframe_base::Status;
using quillframe_core::cursor::CursorShape;
using quillframe_core::gesture::ControlEvent;
using quillframe_core::layout::Control;
using quillframe_core::layout::ControlId;
using quillframe_core::layout::ControlKind;
using quillframe_core::layout::Layout;
using quillframe_core::widget::WidgetState;

class Binding {
 public:
  virtual ~Binding() = default;

  // One gesture on the control; edits and requests go through `edit` (origin Ui).
  virtual void on_event(const ControlEvent& event, Edit& edit) = 0;
  // Value, origin and steps for the widget; the flags are left clear.
  virtual WidgetState display(const Model& model) const = 0;
  // The parameters the control shows or edits, in the binding's order.
  virtual std::vector<ParamIndex> params() const = 0;
  // Tooltip text; none lets the editor name the first parameter and its value.
  virtual std::optional<std::string> describe(const Model&) const { return std::nullopt; }
  // None: no preference, the control's kind decides.
  virtual std::optional<CursorShape> cursor() const { return std::nullopt; }
  // Called once with the bound control; an error says how to fix the binding.
  virtual Status attach(const Control&, std::span<const ParamSpec>, const Layout&) { return {}; }
};

// The name of a control kind as the error texts write it ("knob", "radio", ...).
std::string_view kind_name(const ControlKind& kind);

// Success when the control is of the kind (radio and tab: same group and
// position too); otherwise a text naming both kinds and the binding.
Status control_is(std::string_view binding, const Control& control, const ControlKind& kind);

// The specification of a parameter, or a text saying the table is shorter.
Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, ParamIndex index);

// --- Pieces the bindings share -------------------------------------------

// A drag under way and the normalized value it has reached.
struct DragState {
  bool active = false;
  float value = 0;
};

// A jump to a normalized value, pending from a press until its click.
struct PendingJump {
  bool active = false;
  float value = 0;
};

// begin, set, end: one undo step and one change sent on.
void set_as_gesture(Edit& edit, ParamIndex p, float value);
void set_normalized_as_gesture(Edit& edit, ParamIndex p, float position);

// The wheel's vertical movement, when it has a direction: +1 or -1.
std::optional<float> wheel_sign(const ControlEvent& event);

// `fine` while shift is held, else 1.
inline float fine_factor(const quillframe_core::input::Modifiers& mods, float fine) { return mods.shift ? fine : 1.0f; }

}  // namespace quillframe_model::binding
