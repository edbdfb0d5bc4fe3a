#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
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

// Carries the error side of a Result, so that a T and an E of the same type stay apart.
template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

// Either a value or an error, an Error unless another type is named: the small stand-in
// for std::expected that GCC 12 lacks.
template <typename T, typename E = Error>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) requires(!std::is_same_v<T, E>) : state_(std::in_place_index<1>, std::move(error)) {}
  template <typename F>
  Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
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
