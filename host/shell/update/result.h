#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace shell::update {

// An error as a value: a message that starts with the unit that raised it, and the
// error it wraps (if any), which stays reachable for callers that need the cause.
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    // "prefix" followed by the cause's text; the cause is kept.
    static Error wrap(std::string prefix, Error cause) {
        Error error(std::move(prefix) + cause.message());
        error.cause_ = std::make_shared<const Error>(std::move(cause));
        return error;
    }

    const std::string& message() const { return message_; }
    const Error* cause() const { return cause_.get(); }

    // The innermost error of the chain (the error itself when it wraps nothing).
    const Error& root() const { return cause_ ? cause_->root() : *this; }

private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
};

// Either a value or an Error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace shell::update
