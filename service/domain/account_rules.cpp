/*
 * Checks account inputs and returns a message for a refused value or nothing when it is
 * acceptable. The email check splits at the single '@' and hands the halves to the local-part and
 * domain tests. The password and display-name checks count characters, and display names also go
 * through the shared single-line text check.
 */
#include "domain/account_rules.h"

#include "common/text.h"
#include "domain/text.h"

namespace keldran {
namespace {

constexpr std::size_t kMaxLocalPartLength = 64;

bool isDomainLabelCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // ASCII letters must already be lower case because emails arrive normalised; any byte of 0x80 or
  // above passes, so UTF-8 labels are accepted byte by byte.
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || byte >= 0x80;
}

// A domain of at least two dot-separated labels, none empty or edged by '-'.
bool isValidDomain(std::string_view domain) {
  // Trace "a.b": label "a" ends at 1 and start becomes 2; label "b" ends at size 3 and start
  // becomes 4, which ends the loop. With "a." start reaches size, the last label is empty and the
  // domain is refused.
  if (domain.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= domain.size()) {
    const std::size_t end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!isDomainLabelCharacter(c)) return false;
    start = end + 1;
  }
  return true;
}

bool isValidLocalPart(std::string_view local) {
  // The limit counts bytes, not characters.
  if (local.empty() || local.size() > kMaxLocalPartLength) return false;
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
  for (char c : local)
    if (c == ' ' || c == '"' || c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '<' || c == '>' ||
        c == '[' || c == ']' || c == '\\')
      return false;
  return true;
}

}  // namespace

std::string normaliseEmail(std::string_view email) { return caseFoldKey(common::trimSpace(email)); }

std::optional<std::string> emailProblem(std::string_view email) {
  if (email.empty()) return "is required";
  if (characterCount(email) > kMaxEmailLength) return "must be at most 254 characters";
  const std::size_t at = email.find('@');
  // Short-circuiting means the substr calls run only once a single '@' has been found.
  const bool valid = at != std::string_view::npos && email.find('@', at + 1) == std::string_view::npos &&
                     !hasControlCharacter(email) && isValidLocalPart(email.substr(0, at)) &&
                     isValidDomain(email.substr(at + 1));
  if (!valid) return "must be a valid email address";
  return std::nullopt;
}

std::optional<std::string> passwordProblem(std::string_view password) {
  const std::size_t length = characterCount(password);
  if (length < kMinPasswordLength || length > kMaxPasswordLength) return "must be 8 to 1024 characters";
  return std::nullopt;
}

std::optional<std::string> displayNameProblem(std::string_view displayName) {
  const std::size_t length = characterCount(displayName);
  if (length < 1 || length > kMaxDisplayNameLength) return "must be 1 to 80 characters";
  return singleLineTextProblem(displayName);
}

}  // namespace keldran
