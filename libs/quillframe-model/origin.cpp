/*
 * Writes an Origin as its enumerator name; any other underlying value prints as Origin(n) with its
 * number.
 */
#include "quillframe-model/origin.h"

#include <ostream>

namespace quillframe_model::model {

std::ostream& operator<<(std::ostream& os, Origin o) {
  switch (o) {
    case Origin::Ui: return os << "Ui";
    case Origin::Host: return os << "Host";
    case Origin::Undo: return os << "Undo";
  }
  return os << "Origin(" << static_cast<int>(o) << ")";
}

}  // namespace quillframe_model::model
