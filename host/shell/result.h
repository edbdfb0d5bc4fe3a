#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace shell {

// An error as a value: its text starts with the unit that raised it, and the error it
// wraps stays reachable through `cause`.
struct Error {
  std::string message;
  std::shared_ptr<const Error> cause;

  static Error wrap(std::string context, Error inner) {
    auto text = std::move(context) + ": " + inner.message;
    return {std::move(text), std::make_shared<const Error>(std::move(inner))};
  }
};

// Either a value or an Error.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace shell
