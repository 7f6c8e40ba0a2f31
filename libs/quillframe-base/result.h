// The one result type of fallible operations: a value, or an error carrying a
// message (shown verbatim where it is meant for users).
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "quillframe-base/check.h"

namespace quillframe_base {

struct Error {
  std::string message;
};

inline Error err(std::string message) { return Error{std::move(message)}; }

// The value sits at variant index 0 and the Error at index 1, and both constructors are implicit,
// so a function returning Result<T> can simply return a T or err(...).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Each accessor checks ok() first, so reading the value of an error stops the program with this
  // message instead of throwing from std::get; the rvalue overload moves the value out.
  T& value() & {
    check(ok(), "Result::value on an error");
    return std::get<0>(v_);
  }
  const T& value() const& {
    check(ok(), "Result::value on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    check(ok(), "Result::value on an error");
    return std::get<0>(std::move(v_));
  }
  // These go through value(), so they stop on an error just as value() does.
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const {
    check(!ok(), "Result::error on a value");
    return std::get<1>(v_).message;
  }

 private:
  std::variant<T, Error> v_;
};

// Status keeps only the message and a flag: a default-constructed one is a success, and only
// construction from an Error marks it failed.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : error_(std::move(e.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    check(failed_, "Result::error on a value");
    return error_;
  }

 private:
  std::string error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace quillframe_base
