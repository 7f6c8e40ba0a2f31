// Where a preset lives: a factory folder, or a folder of the user store (no
// folder is the user root, shown as "Uncategorised").
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillframe::browser {

struct FactoryPlace {
  // The factory table's own folder text.
  std::string_view folder;
  friend bool operator==(const FactoryPlace&, const FactoryPlace&) = default;
};

struct UserPlace {
  std::optional<std::string> folder;  // none: the root folder
  friend bool operator==(const UserPlace&, const UserPlace&) = default;
};

struct Place {
  std::variant<FactoryPlace, UserPlace> where;

  static Place factory(std::string_view folder) { return {FactoryPlace{folder}}; }
  static Place user() { return {UserPlace{}}; }
  static Place user(std::optional<std::string> folder) {
    Place p{UserPlace{}};
    std::get<UserPlace>(p.where).folder = std::move(folder);
    return p;
  }
  static Place user(const char* folder) { return user(std::optional<std::string>(folder)); }

  bool is_user() const { return std::holds_alternative<UserPlace>(where); }
  const UserPlace* user_place() const { return std::get_if<UserPlace>(&where); }
  const FactoryPlace* factory_place() const { return std::get_if<FactoryPlace>(&where); }

  // "factory:{folder}", "user:{folder}", or "user:" for the root.
  std::string key() const;

  friend bool operator==(const Place&, const Place&) = default;
};

// `Factory("Bass")`, `User(None)`, `User(Some("Pads"))`.
std::ostream& operator<<(std::ostream& os, const Place& place);

}  // namespace quillframe::browser
