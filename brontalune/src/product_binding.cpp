/*
 * Reads the shown oscillator from the editor view, stopping on any value but 0 or 1, and picks one
 * of two parameter ids by it.
 */
#include "brontalune/src/product_binding.h"

#include "quillframe-base/check.h"

namespace brontalune::controls {

std::uint32_t shown(const SharedView& view) {
  const std::uint32_t osc = view->borrow()->osc;
  quillframe_base::check(osc < 2, "shown oscillator out of range");
  return osc;
}

ParamIndex of_shown(const SharedView& view, ParamIndex osc1, ParamIndex osc2) {
  return shown(view) == 0 ? osc1 : osc2;
}

}  // namespace brontalune::controls
