#pragma once

#include <optional>
#include <utility>

#include "shell/result.h"

namespace shell::update {

using shell::Error;
using shell::Result;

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

}  // namespace shell::update
