#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/field_error.h"

namespace keldran {

inline constexpr std::size_t kMaxEmailLength = 254;
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 1024;
inline constexpr std::size_t kMaxDisplayNameLength = 80;

// The form an email is stored and compared in: trimmed and lower-cased.
std::string normaliseEmail(std::string_view email);

// Each returns the message for a refused value, or nothing when it is acceptable.
// emailProblem expects a normalised email; displayNameProblem a trimmed name;
// passwordProblem the password exactly as typed.
std::optional<std::string> emailProblem(std::string_view email);
std::optional<std::string> passwordProblem(std::string_view password);
std::optional<std::string> displayNameProblem(std::string_view displayName);

}  // namespace keldran
