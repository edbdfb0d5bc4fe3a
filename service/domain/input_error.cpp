/*
 * Builds the refusal a request gets. Problems gathers each field problem with its kind as the
 * readers find it. take or takeEvery turns that collection into one InputError and empties it, so
 * the same Problems can be filled again. InputError::detail then gives the first problem as a
 * sentence.
 */
#include "domain/input_error.h"

#include <algorithm>

namespace keldran {

std::string InputError::detail() const {
  // An error with no field problems still gets a sentence.
  if (errors.empty()) return "The request is not valid";
  const FieldError& first = errors.front();
  return first.field + " " + first.message;
}

void Problems::wrongType(std::string field, std::string message) {
  found_.push_back({InputErrorKind::WrongType, {std::move(field), std::move(message)}});
}

void Problems::invalid(std::string field, std::string message) {
  found_.push_back({InputErrorKind::Invalid, {std::move(field), std::move(message)}});
}

void Problems::notFound(std::string field, std::string message) {
  found_.push_back({InputErrorKind::NotFound, {std::move(field), std::move(message)}});
}

InputError Problems::take() {
  const auto has = [this](InputErrorKind kind) {
    return std::any_of(found_.begin(), found_.end(), [kind](const Found& found) { return found.kind == kind; });
  };
  // Only one kind is reported. With one wrong type and two broken rules found, the reply holds
  // just the wrong type, and the clear below drops the broken rules.
  InputError error{has(InputErrorKind::WrongType)  ? InputErrorKind::WrongType
                   : has(InputErrorKind::NotFound) ? InputErrorKind::NotFound
                                                   : InputErrorKind::Invalid,
                   {}};
  for (Found& found : found_)
    if (found.kind == error.kind) error.errors.push_back(std::move(found.error));
  found_.clear();
  return error;
}

InputError Problems::takeEvery() {
  InputError error{InputErrorKind::Invalid, {}};
  for (Found& found : found_) error.errors.push_back(std::move(found.error));
  found_.clear();
  return error;
}

}  // namespace keldran
