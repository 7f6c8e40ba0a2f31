/*
 * Binds an edit key: a click stores the key's side in the shared View's side byte, and describe
 * names the curve that key edits.
 */
#include "brontalune/src/edit_key.h"

namespace brontalune::controls {

void EditKey::on_event(const ControlEvent& event, Edit&) {
  if (std::holds_alternative<quillframe_core::gesture::Click>(event))
    view->borrow_mut()->side = static_cast<std::uint8_t>(side);
}

std::optional<std::string> EditKey::describe(const Model&) const {
  return side == Side::B ? "Edit curve B" : "Edit curve A";
}

}  // namespace brontalune::controls
