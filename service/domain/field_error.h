#pragma once

#include <string>
#include <vector>

namespace keldran {

// One refused input value: `field` names it as the client sent it ("email",
// "legs[1].price"), `message` says what it must be.
struct FieldError {
  std::string field;
  std::string message;
};

using FieldErrors = std::vector<FieldError>;

}  // namespace keldran
