#pragma once

#include <string>
#include <vector>

namespace keldran::shell {

// Turns the locale names of the environment, most preferred first ("tr_TR.UTF-8",
// "tr_TR", "tr", "C"), into web language tags ("tr-TR", "tr") without repeats.
std::vector<std::string> webLanguageTags(const std::vector<std::string>& localeNames);

}  // namespace keldran::shell
