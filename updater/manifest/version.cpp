/*
 * Ranks version strings by semantic-version precedence for isNewerVersion. parseSemanticVersion
 * cuts a text at its first '+', then at its first '-', checks the core and suffix parts, and
 * returns views into the caller's string. compareVersions parses both sides, walks major, minor
 * and patch through compareNumbers, then hands the prerelease lists to comparePrerelease. The
 * views stay valid only while the strings given to compareVersions live, which isNewerVersion
 * ensures by holding its own copies.
 */
#include "version.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace keldran::manifest {
namespace {

struct SemanticVersion {
  std::string_view major, minor, patch;  // digit runs without leading zeros
  // Left empty when there is no '-' suffix; that empty list is what lets a release outrank its own
  // prereleases.
  std::vector<std::string_view> prerelease;
};

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rejects leading zeros, so '0' passes and '06' fails; compareNumbers relies on this to order by
// length first.
bool isNumber(std::string_view text) { return isDigits(text) && (text.size() == 1 || text.front() != '0'); }

bool isIdentifierChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-].
std::optional<std::vector<std::string_view>> identifiers(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    // A trailing or doubled dot leaves an empty part and rejects the whole list, so 'rc.' and
    // 'a..b' fail.
    if (part.empty() || !std::all_of(part.begin(), part.end(), isIdentifierChar)) {
      return std::nullopt;
    }
    parts.push_back(part);
    if (dot == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(dot + 1);
  }
}

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
  // Build metadata is split off first, so a '-' inside it, as in '1.0.0+a-b', is not read as a
  // prerelease marker.
  const auto plus = text.find('+');
  const bool hasBuild = plus != std::string_view::npos;
  if (hasBuild) {
    if (!identifiers(text.substr(plus + 1))) {
      return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view prerelease;
  // Later dashes stay inside the prerelease, so '1.0.0-rc-1' has the single identifier 'rc-1'.
  const auto dash = text.find('-');
  const bool hasPrerelease = dash != std::string_view::npos;
  if (hasPrerelease) {
    prerelease = text.substr(dash + 1);
    text = text.substr(0, dash);
  }
  std::vector<std::string_view> numbers;
  for (std::size_t start = 0;;) {
    const auto dot = text.find('.', start);
    numbers.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  // '0.6' gives two numbers and becomes 0.6.0, but '0.6-beta' and '0.6+b' are refused.
  const bool shortForm = numbers.size() < 3;
  if (numbers.size() > 3 || !std::all_of(numbers.begin(), numbers.end(), isNumber) ||
      (shortForm && (hasPrerelease || hasBuild))) {
    return std::nullopt;
  }
  SemanticVersion version{numbers[0], numbers.size() > 1 ? numbers[1] : "0", numbers.size() > 2 ? numbers[2] : "0", {}};
  if (hasPrerelease) {
    auto parts = identifiers(prerelease);
    if (!parts ||
        std::any_of(parts->begin(), parts->end(), [](std::string_view p) { return isDigits(p) && !isNumber(p); })) {
      return std::nullopt;
    }
    version.prerelease = std::move(*parts);
  }
  return version;
}

// Numbers of any length: a longer digit run is larger.
int compareNumbers(std::string_view a, std::string_view b) {
  // With no leading zeros, more digits means larger, so '10' beats '9' on length alone; equal
  // lengths compare character by character.
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compareIdentifiers(std::string_view a, std::string_view b) {
  const bool numericA = isDigits(a);
  const bool numericB = isDigits(b);
  if (numericA && numericB) {
    return compareNumbers(a, b);
  }
  // A numeric identifier ranks below an alphanumeric one, so 'rc.1' < 'rc.beta'.
  if (numericA != numericB) {
    return numericA ? -1 : 1;
  }
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int comparePrerelease(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  // No prerelease ranks above any prerelease: 0.5.1 beats 0.5.1-rc.1.
  if (a.empty() || b.empty()) {
    return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  }
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (const int order = compareIdentifiers(a[i], b[i]); order != 0) {
      return order;
    }
  }
  // When one list is a prefix of the other, the longer ranks higher: 'alpha' < 'alpha.1'.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareVersions(std::string_view a, std::string_view b) {
  const auto left = parseSemanticVersion(a);
  const auto right = parseSemanticVersion(b);
  if (!left || !right) {
    // Two unparsable texts compare equal, so neither counts as newer than the other.
    return left ? 1 : (right ? -1 : 0);
  }
  for (const auto field : {&SemanticVersion::major, &SemanticVersion::minor, &SemanticVersion::patch}) {
    if (const int order = compareNumbers((*left).*field, (*right).*field); order != 0) {
      return order;
    }
  }
  return comparePrerelease(left->prerelease, right->prerelease);
}

}  // namespace

std::string canonicalVersion(std::string_view version) {
  if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) {
    version.remove_prefix(1);
  }
  return std::string(version);
}

bool isNewerVersion(std::string_view offered, std::string_view running) {
  const auto offer = canonicalVersion(offered);
  const auto current = canonicalVersion(running);
  if (offer.empty()) {
    return false;
  }
  // This return comes before any parsing, so even an unparsable offer beats an empty running
  // version.
  if (current.empty()) {
    return true;
  }
  return compareVersions(offer, current) > 0;
}

}  // namespace keldran::manifest
