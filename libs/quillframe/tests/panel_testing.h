// Keys with modifiers, typed characters and reply texts for the text-field
// and dialog tests, beside the shared panel rendering helpers.
#pragma once

#include <sstream>
#include <string>

#include "panel_render.h"
#include "quillframe-core/input.h"
#include "quillframe/panel.h"

namespace quillframe::test {

namespace in = quillframe_core::input;

inline std::string text_of(const panel::Reply& r) {
  std::ostringstream os;
  os << r;
  return os.str();
}

inline in::Modifiers shift() { return {true, false, false, false}; }
inline in::Modifiers ctrl() { return {false, false, true, true}; }  // the Control key on this platform

inline in::RawEvent keyed(in::Key k, in::Modifiers m = {}, bool pressed = true) { return {in::raw::Key{k, m, pressed}}; }
inline in::RawEvent typed(char32_t ch, in::Modifiers m = {}) { return keyed(in::Key::character(ch), m); }

}  // namespace quillframe::test
