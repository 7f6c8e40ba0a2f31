// The product's editor state (which installs the displays), and helpers to
// build its widgets, set values and draw them into a pixel map.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "brontalune/src/curve_editor.h"
#include "brontalune/src/displays.h"
#include "brontalune/src/state.h"
#include "quillframe-core/paint.h"
#include "quillframe/editor_state.h"

namespace brontalune::testing {

// An engine link whose send, poll_host and load all do nothing, so a state built on it can be
// edited and drawn with no engine behind it.
class QuietLink final : public quillframe_bridge::link::EngineLink {
 public:
  void send(const quillframe_bridge::event::EngineEvent&) override {}
  void poll_host(quillframe_bridge::link::HostSink) override {}
  void load(std::span<const float>) override {}
};

// Each instance owns one fresh editor state; widgets come from that state's own registered
// factories, so a test gets exactly what the product installs.
struct Displays {
  // Members initialise in declaration order, and view's initialiser dereferences the binding at
  // index 20 of this state, so state must stay declared above view.
  quillframe::editor::EditorState state = brontalune::state(std::make_unique<QuietLink>());
  // The state's own view, reached through the curve editor's binding.
  editor::SharedView view = dynamic_cast<editor::EditorBinding&>(*state.controller().bindings[20]).view;

  // Returns the widget of the first factory registered for id; with no match it records a
  // non-fatal failure and returns null.
  std::unique_ptr<quillframe::widget::EditorWidget> build(quillframe_core::layout::ControlId id) {
    for (auto& [control, make] : state.widgets())
      if (control == id) return make(state);
    ADD_FAILURE() << "no widget for control " << id;
    return nullptr;
  }
  // The returned pointer owns the widget; a widget of another type makes the EXPECT_NE record a
  // failure and the result null.
  template <class W>
  std::unique_ptr<W> build_as(quillframe_core::layout::ControlId id) {
    auto w = build(id);
    auto* typed = dynamic_cast<W*>(w.get());
    EXPECT_NE(typed, nullptr) << "control " << id;
    w.release();
    return std::unique_ptr<W>(typed);
  }
  // Applies one plain edit to a parameter by id, through the same state the widgets read.
  void put(std::uint32_t id, float v) { state.edit_once_plain(id, v); }
  const quillframe_core::layout::Control& control(quillframe_core::layout::ControlId id) const {
    return state.layout().controls[id];
  }
};

// Makes a w by h pixmap filled with one premultiplied colour, dark by default, and moves it out of
// the pointer create returns.
inline quillframe_core::paint::Pixmap canvas(std::uint32_t w, std::uint32_t h,
                                             quillframe_core::paint::PremultipliedRgba8 fill = {22, 24, 28, 255}) {
  auto p = quillframe_core::paint::Pixmap::create(w, h);
  p->fill(fill);
  return std::move(*p);
}

}  // namespace brontalune::testing
