// A faceplate with one control of every kind and a parameter table for the
// binding tests.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "quillframe-core/layout.h"
#include "quillframe-model/binding.h"
#include "quillframe-model/edit.h"
#include "quillframe-model/model.h"
#include "test_table.h"

namespace quillframe_model::testing {

using quillframe_core::geom::Rect;
using quillframe_core::layout::Control;
using quillframe_core::layout::ControlKind;
using quillframe_core::raster::EmbeddedPngs;
using quillframe_core::raster::Skin;

// Straight, triplet (T) and dotted (D) divisions from 1/1 to 1/32; every length array in the tests
// follows this order.
inline constexpr std::array<std::string_view, 18> kDivisions{
    "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/1T", "1/2T", "1/4T",
    "1/8T", "1/16T", "1/32T", "1/1D", "1/2D", "1/4D", "1/8D", "1/16D", "1/32D",
};
// Three positions for the three-frame lever, foot first.
inline constexpr std::array<std::string_view, 3> kThree{"Down", "Middle", "Up"};
// Two positions, matching the two buttons of radio group g.
inline constexpr std::array<std::string_view, 2> kTwo{"X", "Y"};

// Indices into kBindingTable. bCount, 10, sizes the table and is the entry count quoted by
// out-of-range attach messages.
enum : std::uint32_t { bLevel, bMode, bOn, bPan, bRate, bDivision, bSync, bThree, bTwo, bDb, bCount };

// Each kind of param the bindings check appears here. Level and Rate are continuous and Pan is
// bipolar. Mode, Division, Three and Two are stepped, and On and Sync are toggles. Trim runs below
// zero, so it is not a linear gain.
inline const std::array<param::ParamSpec, bCount> kBindingTable{
    continuous("Level", 0, 1, 0.5f),
    param::ParamSpec::stepped("Mode", kModes, 2),
    param::ParamSpec::toggle("On", false),
    continuous("Pan", -1, 1, 0, param::Taper::bipolar()),
    continuous("Rate", 0.01f, 20, 1),
    param::ParamSpec::stepped("Division", kDivisions, 2),
    param::ParamSpec::toggle("Sync", false),
    param::ParamSpec::stepped("Three", kThree, 0),
    param::ParamSpec::stepped("Two", kTwo, 0),
    continuous("Trim", -24, 24, 0),
};

// The frame images are empty; the tests rely only on how many frames a skin has.
inline const std::array<EmbeddedPngs, 3> kFrames{};
inline const Skin kSkin3{"lever3", std::span(kFrames).first(3), 270, 0};
inline const Skin kSkin2{"lamp2", std::span(kFrames).first(2), 270, 0};

// Each id equals its control's index in kControls, and every row repeats its own id.
enum : quillframe_core::layout::ControlId {
  cKnob, cFader, cSelector, cToggle, cButton, cDropdown, cPreset, cAction, cScope, cMeter, cCanvas,
  cRadio0, cRadio1, cTab, cToggle3, cButton2, cPresetWide, cControls
};

// Fader and selector are 18 by 62 so press heights map onto their travel. The two radios share
// group g, toggle3 and button2 carry the 3- and 2-frame skins, and preset_wide is 100 wide for the
// wider preset zones.
inline const std::vector<Control> kControls{
    {Rect{0, 0, 40, 40}, "knob", nullptr, ControlKind::Knob, cKnob, {}},
    {Rect{100, 20, 18, 62}, "fader", nullptr, ControlKind::Fader, cFader, {}},
    {Rect{200, 20, 18, 62}, "selector", nullptr, ControlKind::Selector, cSelector, {}},
    {Rect{0, 100, 20, 20}, "toggle", nullptr, ControlKind::Toggle, cToggle, {}},
    {Rect{0, 130, 20, 20}, "button", nullptr, ControlKind::Button, cButton, {}},
    {Rect{0, 160, 80, 20}, "dropdown", nullptr, ControlKind::Dropdown, cDropdown, {}},
    {Rect{300, 0, 40, 20}, "preset", nullptr, ControlKind::Preset, cPreset, {}},
    {Rect{0, 190, 20, 20}, "action", nullptr, ControlKind::Action, cAction, {}},
    {Rect{0, 220, 20, 20}, "scope", nullptr, ControlKind::Scope, cScope, {}},
    {Rect{0, 250, 20, 20}, "meter", nullptr, ControlKind::Meter, cMeter, {}},
    {Rect{0, 280, 20, 20}, "canvas", nullptr, ControlKind::Canvas, cCanvas, {}},
    {Rect{50, 300, 10, 10}, "radio.g.0", nullptr, ControlKind::radio("g", 0), cRadio0, {}},
    {Rect{60, 300, 10, 10}, "radio.g.1", nullptr, ControlKind::radio("g", 1), cRadio1, {}},
    {Rect{70, 300, 10, 10}, "tab", nullptr, ControlKind::tab("pages", 1), cTab, {}},
    {Rect{80, 300, 10, 10}, "toggle3", &kSkin3, ControlKind::Toggle, cToggle3, {}},
    {Rect{90, 300, 10, 10}, "button2", &kSkin2, ControlKind::Button, cButton2, {}},
    {Rect{400, 0, 100, 20}, "preset_wide", nullptr, ControlKind::Preset, cPresetWide, {}},
};

inline const quillframe_core::layout::Layout kLayout{kControls, {}, {1120, 570}};

// A model over the binding table and helpers to drive one binding.
class BindingHarness {
 public:
  // The model uses the same table the bindings are attached against, so the param indices agree.
  model::Model model{kBindingTable};

  // Attaches the binding to the named control and expects success. It keeps ownership in owned_,
  // so the returned reference stays valid for the whole test.
  template <class B>
  B& attach(std::unique_ptr<B> b, quillframe_core::layout::ControlId control) {
    auto ok = b->attach(kLayout.control(control), kBindingTable, kLayout);
    EXPECT_TRUE(ok) << (ok ? "" : ok.error());
    // The reference is taken before the move; the object stays on the heap while the pointer moves
    // into owned_.
    B& ref = *b;
    owned_.push_back(std::move(b));
    return ref;
  }
  void send(binding::Binding& b, const quillframe_core::gesture::ControlEvent& ev) {
    // Each event gets its own Edit tagged as coming from the user interface, as a real gesture
    // would.
    model::Edit edit(model, model::Origin::Ui);
    b.on_event(ev, edit);
  }
  void set(model::ParamIndex p, float v) {
    // Host-origin edits set up starting values from outside the bindings.
    model::Edit edit(model, model::Origin::Host);
    edit.set(p, v);
  }

 private:
  std::vector<std::unique_ptr<binding::Binding>> owned_;
};

}  // namespace quillframe_model::testing
