/*
 * Renders a place as a store key and as a debug string; anything not a factory place is read as a
 * user place, where no folder stands for the root.
 */
#include "quillframe/place.h"

#include <ostream>

namespace quillframe::browser {

std::string Place::key() const {
  if (const auto* f = factory_place()) return "factory:" + std::string(f->folder);
  return "user:" + user_place()->folder.value_or("");
}

std::ostream& operator<<(std::ostream& os, const Place& place) {
  if (const auto* f = place.factory_place()) return os << "Factory(\"" << f->folder << "\")";
  const auto& folder = place.user_place()->folder;
  if (!folder) return os << "User(None)";
  return os << "User(Some(\"" << *folder << "\"))";
}

}  // namespace quillframe::browser
