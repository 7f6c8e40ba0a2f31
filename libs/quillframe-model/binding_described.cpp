/*
 * Tooltip text comes from the text function when it is set and returns a value, else from the
 * inner binding.
 */
#include "quillframe-model/binding_described.h"

namespace quillframe_model::binding {

std::optional<std::string> Described::describe(const Model& model) const {
  if (text)
    if (auto t = text(model)) return t;
  return inner->describe(model);
}

}  // namespace quillframe_model::binding
