#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace keldran::common {

// An error as a value: its text starts with the unit that raised it, and the error it
// wraps stays reachable through `cause`.
struct Error {
  explicit Error(std::string text, std::shared_ptr<const Error> wrapped = nullptr)
      : message(std::move(text)), cause(std::move(wrapped)) {}

  static Error wrap(std::string context, Error inner) {
    auto text = std::move(context) + ": " + inner.message;
    return Error(std::move(text), std::make_shared<const Error>(std::move(inner)));
  }

  std::string message;
  std::shared_ptr<const Error> cause;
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

// The outcome of an operation that yields no value: success, or an Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace keldran::common
