#include "domain/input_error.h"

namespace keldran {

std::string InputError::detail() const {
  if (errors.empty()) return "The request is invalid.";
  const FieldError& first = errors.front();
  return first.field + " " + first.message + ".";
}

void Problems::wrongType(std::string field, std::string message) {
  wrongType_ = true;
  errors_.push_back({std::move(field), std::move(message)});
}

void Problems::invalid(std::string field, std::string message) {
  errors_.push_back({std::move(field), std::move(message)});
}

void Problems::notFound(std::string field, std::string message) {
  notFound_ = true;
  errors_.push_back({std::move(field), std::move(message)});
}

// A wrong type outranks everything, then something missing, then broken rules.
InputError Problems::take() {
  const InputErrorKind kind = wrongType_  ? InputErrorKind::WrongType
                              : notFound_ ? InputErrorKind::NotFound
                                          : InputErrorKind::Invalid;
  InputError error{kind, std::move(errors_)};
  errors_.clear();
  wrongType_ = notFound_ = false;
  return error;
}

}  // namespace keldran
