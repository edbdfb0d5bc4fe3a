#pragma once

#include <string>
#include <vector>

#include "domain/field_error.h"

namespace keldran {

enum class InputErrorKind {
  WrongType,  // a value of the wrong JSON type: the body is malformed
  Invalid,    // well-formed but breaking a rule
  NotFound    // names something that is not there or not the caller's
};

// Refused input: the problems of its kind, in the order they were found.
struct InputError {
  InputErrorKind kind = InputErrorKind::Invalid;
  std::vector<FieldError> errors;

  // The first problem as one sentence: "legs[1].price must be a number greater than 0".
  std::string detail() const;
};

// Collects the problems of one request body, in the order they are found.
class Problems {
 public:
  void wrongType(std::string field, std::string message);
  void invalid(std::string field, std::string message);
  void notFound(std::string field, std::string message);
  bool any() const { return !found_.empty(); }
  // The problems of the kind that outranks the others (a wrong type, then something
  // missing, then broken rules); leaves this empty.
  InputError take();
  // Every problem, in the order found, as Invalid: for replies that list them all.
  InputError takeEvery();

 private:
  struct Found {
    InputErrorKind kind;
    FieldError error;
  };
  std::vector<Found> found_;
};

}  // namespace keldran
