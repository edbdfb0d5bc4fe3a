#pragma once

#include <string>
#include <vector>

#include "domain/field_error.h"

namespace keldran {

enum class InputErrorKind {
  WrongType,  // a value of the wrong JSON type: the body is malformed (400)
  Invalid,    // well-formed but breaking a rule (422)
  NotFound    // names something that is not there or not the caller's (404)
};

struct InputError {
  InputErrorKind kind = InputErrorKind::Invalid;
  std::vector<FieldError> errors;

  // "legs[1].price must be a number greater than 0."
  std::string detail() const;
};

// Collects the problems of one request body, in the order they are found.
class Problems {
 public:
  void wrongType(std::string field, std::string message);
  void invalid(std::string field, std::string message);
  void notFound(std::string field, std::string message);
  bool any() const { return !errors_.empty(); }
  InputError take();

 private:
  std::vector<FieldError> errors_;
  bool wrongType_ = false;
  bool notFound_ = false;
};

}  // namespace keldran
