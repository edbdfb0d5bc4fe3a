/*
 * Converts environment locale names to web language tags. It drops codesets, modifiers and the C
 * and POSIX locales, and keeps the first occurrence of each tag in order.
 */
#include "shell/languages.h"

#include <algorithm>

namespace keldran::shell {

namespace {

// "de_DE.UTF-8@euro" → "de-DE"; "C" and "POSIX" name no language.
std::string toWebTag(std::string name) {
  // Cuts at the first '.' or '@'; a name with neither is kept whole.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::ranges::replace(name, '_', '-');
  return name;
}

}  // namespace

std::vector<std::string> webLanguageTags(const std::vector<std::string>& localeNames) {
  std::vector<std::string> tags;
  for (const auto& name : localeNames) {
    auto tag = toWebTag(name);
    if (!tag.empty() && std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace keldran::shell
